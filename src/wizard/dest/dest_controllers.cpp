/*
 * Connects destination option objects to their views on the target pages. Leaf controllers
 * (schema, table, batch load type) create a view from their UI package and keep a typed pointer to
 * the options handed to SetOptions. They load those options into the view under TEventsSuspended
 * and save the view's values back. Composite controllers register sub-controllers, pass each its
 * part of their own options, init each with the matching sub-package and forward their OnChange.
 * Source options flow down from the set controllers to the table controller, which uses them for
 * create-table and for following the source item.
 */
#include "wizard/dest/dest_controllers.h"

#include <QAbstractButton>
#include <QComboBox>

#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "session/convert_type_options.h"
#include "session/dest_options.h"
#include "session/dest_part_options.h"
#include "session/dest_set_options.h"
#include "session/session_object_factory.h"
#include "session/source_set_options.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/area_parts.h"
#include "workspace/create_table/create_table_command.h"
#include "workspace/sql/sql_form.h"

namespace tessaport {

namespace {

std::unique_ptr<TTableDestController> TableDestController(const TWizardContext& context) {
    // The registry builds whatever class is registered under "DestController". Only a
    // TTableDestController is accepted, and on a failed check `made` still owns the object and
    // frees it as the exception unwinds.
    std::unique_ptr<TDataConvertController> made = NewDestPartController(context, "DestController");
    if (dynamic_cast<TTableDestController*>(made.get()) == nullptr)
        throw TError("Cast Error: TDataConvertController to TTableDestController, Real type: " + made->ClassName());
    return std::unique_ptr<TTableDestController>(static_cast<TTableDestController*>(made.release()));
}

}  // namespace

TDBDictionary& TargetDictionary(const TWizardContext& context) {
    // Each controller that needs the target dictionary goes through this check, so a wizard
    // without a target database throws here.
    if (context.targetFactory == nullptr) throw TError("The wizard has no target database");
    return context.targetFactory->GetDictionary();
}

// ---- TDestSchemaController

void TDestSchemaController::CreateView() {
    auto& package = PackageAs<TDestSchemaUIPackage>(*Package(), "TUIPackage", "TDestSchemaUIPackage");
    SetView(std::make_unique<TDestSchemaView>(package, TargetDictionary(context_)));
}

void TDestSchemaController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // The typed pointer follows whatever options were last set; SchemaOptions() then goes through
    // Required with the name "destination schema".
    schemaOptions_ = OptionsAs<TDestSchemaOptions>(options, "TDestSchemaOptions");
}

TDestSchemaOptions& TDestSchemaController::SchemaOptions() const {
    return Required(schemaOptions_, "destination schema");
}

TDestSchemaView& TDestSchemaController::SchemaView() const {
    return static_cast<TDestSchemaView&>(*View());
}

void TDestSchemaController::LoadSessionOptions() {
    // The guard object lives until the method returns, covering the schema selection.
    TEventsSuspended suspended(View());
    SchemaView().SelectSchema(SchemaOptions().Schema);
}

void TDestSchemaController::SaveSessionOptions() {
    // Saving only copies the view's schema back into the options.
    SchemaOptions().Schema = SchemaView().Schema();
}

// ---- TDestTableController

TDestTableController::TDestTableController(const TWizardContext& context) : context_(context) {}

TDestTableController::~TDestTableController() = default;

void TDestTableController::CreateView() {
    auto& package = PackageAs<TDestTableUIPackage>(*Package(), "TUIPackage", "TDestTableUIPackage");
    auto view = std::make_unique<TDestTableView>(package, TargetDictionary(context_));
    // The view's create-table action is served by this controller, which returns the new table's
    // name.
    view->CreateTable = [this] { return CreateTable(); };
    SetView(std::move(view));
}

void TDestTableController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    tableOptions_ = OptionsAs<TDestTableOptions>(options, "TDestTableOptions");
}

TDestTableView& TDestTableController::TableView() const {
    return static_cast<TDestTableView&>(*View());
}

void TDestTableController::LoadSessionOptions() {
    TDestTableOptions& options = Required(tableOptions_, "destination table");
    TEventsSuspended suspended(View());
    // The schema is set before the table is selected, followed by the load type and update key.
    TableView().SetSchema(options.Schema);
    TableView().SelectTable(options.TableName);
    TableView().SelectLoadType(options.LoadType);
    TableView().SelectUpdateKey(options.UpdateKey);
}

void TDestTableController::SaveSessionOptions() {
    TDestTableOptions& options = Required(tableOptions_, "destination table");
    // The schema is not saved here; it reaches these options through the schema controller's
    // OnChange in TTableDestController.
    options.TableName = TableView().TableName();
    options.LoadType = TableView().LoadType();
    options.UpdateKey = TableView().UpdateKey();
}

void TDestTableController::SchemaChanged(const TDestSchemaOptions& schema) {
    TableView().SetSchema(schema.Schema);
}

void TDestTableController::SetSource(TSourceOptions* source) {
    source_ = source;
    // An existing creator follows the new source as well; if none exists yet, CreateTable hands
    // over the source when it makes one.
    if (creator_) creator_->SetSource(source);
}

void TDestTableController::SourceItemChanged() {
    // Without a source there is nothing to follow.
    if (source_ != nullptr) TableView().SelectSourceItem(source_->GetItemName());
}

// The create-table dialog designs the table from the current source; it
// quotes every name it puts into the statement.
std::string TDestTableController::CreateTable() {
    // The source is required because the dialog designs the table from it. The creator is made on
    // first use and reused afterwards. When Execute returns false, an empty name is returned.
    if (source_ == nullptr) throw TError("Choose the source first.");
    if (context_.targetFactory == nullptr || context_.sourceFactory == nullptr)
        throw TError("The wizard has no target database");
    if (!creator_) creator_ = std::make_unique<TDestTableCreator>(*context_.targetFactory, *context_.sourceFactory);
    creator_->SetSchema(TableView().Schema());
    creator_->SetSource(source_);
    if (!creator_->Execute()) return {};
    return creator_->CreatedTableName();
}

// ---- TTableDestController

TTableDestController::TTableDestController(const TWizardContext& context)
    : context_(context),
      schema_(std::make_unique<TDestSchemaController>(context)),
      table_(std::make_unique<TDestTableController>(context)) {
    AddSubController(*schema_);
    // The schema controller is registered before the table controller.
    AddSubController(*table_);
}

TTableDestController::~TTableDestController() = default;

TTableDestOptions& TTableDestController::TableDest() const {
    return Required(OptionsAs<TTableDestOptions>(Options(), "TTableDestOptions"), "table destination");
}

void TTableDestController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto* dest = OptionsAs<TTableDestOptions>(options, "TTableDestOptions");
    // Null options are passed down as null to both sub-controllers.
    schema_->SetOptions(dest != nullptr ? &dest->SchemaOptions : nullptr);
    table_->SetOptions(dest != nullptr ? &dest->TableOptions : nullptr);
}

void TTableDestController::InitUIForSubControllers() {
    auto& package = PackageAs<TTableDestUIPackage>(*Package(), "TUIPackage", "TTableDestUIPackage");
    schema_->Init(package.SchemaPackage);
    table_->Init(package.TablePackage);
    // A schema change writes the schema into the destination options and into the table view's
    // schema. Unlike a table change, it is not forwarded to ViewChanged.
    schema_->OnChange = [this](QObject*) {
        TableDest().SetSchema(schema_->SchemaOptions().Schema);
        table_->SchemaChanged(schema_->SchemaOptions());
    };
    table_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    // A source given before the views existed was only stored, and it reaches the table controller
    // here.
    table_->SetSource(source_);
}

void TTableDestController::SetSource(TSourceOptions* source) {
    source_ = source;
    // Before InitUIForSubControllers the table has no view, so the source is only stored.
    if (table_->View() != nullptr) table_->SetSource(source);
}

void TTableDestController::SourcesChanged() {
    if (table_->View() != nullptr) table_->SourceItemChanged();
}

void TTableDestController::ViewResult() {
    TTableDestOptions& dest = TableDest();
    // Names are trimmed, and a blank table name or a missing target returns without opening
    // anything. For example, schema " hr " and table "emp " become "hr" and "emp" before the
    // dictionary qualifies them.
    const std::string table = Trim(dest.TableOptions.TableName);
    if (table.empty() || context_.targetFactory == nullptr) return;
    const std::string sql =
        "select * from " + TargetDictionary(context_).QualifiedTableName(Trim(dest.SchemaOptions.Schema), table);
    auto form = std::make_unique<TSqlForm>(*context_.targetFactory);
    form->SetSqlText(sql);
    form->RunModal();
}

// ---- T1ItemDestSetController

T1ItemDestSetController::T1ItemDestSetController(const TWizardContext& context)
    : tableDest_(TableDestController(context)) {
    AddSubController(*tableDest_);
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestAreaController::SetOptions(options);
    auto* set = OptionsAs<T1ItemDestSetOptions>(options, "T1ItemDestSetOptions");
    tableDest_->SetOptions(set != nullptr ? &set->DestOptions() : nullptr);
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions* sources) {
    TDestAreaController::SetSourceSetOptions(sources);
    // The single table destination follows the set's one source item, or null when there is no
    // set.
    tableDest_->SetSource(sources != nullptr ? &sources->SourceOptions() : nullptr);
}

void T1ItemDestSetController::InitUIForSubControllers() {
    // The table destination is initialised with the whole package, not with a sub-package.
    tableDest_->Init(*Package());
    tableDest_->OnChange = [this](QObject* sender) { NotifyChanged(sender); };
}

void T1ItemDestSetController::SourcesChanged() {
    tableDest_->SourcesChanged();
}

void T1ItemDestSetController::ViewResult() {
    tableDest_->ViewResult();
}

// ---- TDestBatchDBController

void TDestBatchDBController::CreateView() {
    auto& package = PackageAs<TDestBatchDBUIPackage>(*Package(), "TUIPackage", "TDestBatchDBUIPackage");
    SetView(std::make_unique<TDestBatchDBView>(package));
}

void TDestBatchDBController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    batchOptions_ = OptionsAs<TDestBatchDBOptions>(options, "TDestBatchDBOptions");
}

TDestBatchDBView& TDestBatchDBController::BatchDBView() const {
    return static_cast<TDestBatchDBView&>(*View());
}

void TDestBatchDBController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    // Required names "import type" when the options are missing; the same holds when saving.
    BatchDBView().SelectConvertType(Required(batchOptions_, "import type").LoadType);
}

void TDestBatchDBController::SaveSessionOptions() {
    Required(batchOptions_, "import type").LoadType = BatchDBView().SelectedConvertType();
}

// ---- TSchemaContainController

TSchemaContainController::TSchemaContainController(const TWizardContext& context)
    : schema_(std::make_unique<TDestSchemaController>(context)),
      batchDB_(std::make_unique<TDestBatchDBController>()) {
    AddSubController(*schema_);
    AddSubController(*batchDB_);
}

TSchemaContainController::~TSchemaContainController() = default;

void TSchemaContainController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    containOptions_ = OptionsAs<TSchemaContainOptions>(options, "TSchemaContainOptions");
    // Both sub-controllers get null when the options are not a TSchemaContainOptions.
    schema_->SetOptions(containOptions_ != nullptr ? &containOptions_->SchemaOptions : nullptr);
    batchDB_->SetOptions(containOptions_ != nullptr ? &containOptions_->LoadTypeOptions : nullptr);
}

void TSchemaContainController::InitUIForSubControllers() {
    auto& package = PackageAs<TSchemaContainUIPackage>(*Package(), "TUIPackage", "TSchemaContainUIPackage");
    schema_->Init(package.SchemaPackage);
    batchDB_->Init(package.BatchDBPackage);
    // The container's table list belongs to its schema.
    schema_->OnChange = [this](QObject* sender) {
        // The table list is refreshed before the change is passed on, so listeners see the new
        // schema's tables.
        Required(containOptions_, "schema container").RefreshTableList();
        NotifyChanged(sender);
    };
    batchDB_->OnChange = [this](QObject* sender) { NotifyChanged(sender); };
}

// ---- TNItemDestSetController

TNItemDestSetController::TNItemDestSetController(const TWizardContext& context)
    : container_(NewDestPartController(context, "DestSetContainController")), currentTable_(TableDestController(context)) {
    AddSubController(*container_);
}

TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestAreaController::SetOptions(options);
    auto* set = OptionsAs<TNItemDestSetOptions>(options, "TNItemDestSetOptions");
    container_->SetOptions(set != nullptr ? &set->ContainOptions() : nullptr);
    currentTable_->SetOptions(set != nullptr ? &set->DestOptions() : nullptr);
}

void TNItemDestSetController::InitUIForSubControllers() {
    auto& package = PackageAs<TNItemDestSetUIPackage>(*Package(), "TUIPackage", "TNItemDestSetUIPackage");
    container_->Init(package.Container());
    container_->OnChange = [this](QObject* sender) { NotifyChanged(sender); };
}

void TNItemDestSetController::SourcesChanged() {
    // Only a schema container follows source changes; any other container class is left untouched.
    if (auto* contain = dynamic_cast<TSchemaContainController*>(container_.get())) contain->SourcesChanged();
}

void TNItemDestSetController::ViewResult() {
    currentTable_->ViewResult();
}

}  // namespace tessaport
