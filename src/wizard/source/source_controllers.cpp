/*
 * Controllers of the wizard's source pages. Each one keeps options handed in through SetOptions
 * and drives a view built from a UI package. Part controllers (schema, table, query, items) load
 * their options into the view under TEventsSuspended and save the view back. Composite controllers
 * own parts, register them with AddSubController, give each the matching sub-options (or null),
 * initialise them on sub-packages and chain their OnChange handlers upward. Source item
 * controllers reread the sample before they report a change. The show-data controller fills its
 * grid from that sample. The N-item set reads the first ticked table's sample when its selection
 * is collected.
 */
#include "wizard/source/source_controllers.h"

#include <QComboBox>
#include <QTableWidget>

#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "session/source_part_options.h"
#include "session/source_set_options.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/area_parts.h"
#include "wizard/framework/page_events.h"
#include "wizard/framework/source_reading.h"

namespace tessaport {


TDBDictionary& SourceDictionary(const TWizardContext& context) {
    // Every view that lists schemas or tables goes through here, so a wizard without a source
    // factory fails with this error instead of dereferencing null.
    if (context.sourceFactory == nullptr) throw TError("The wizard has no source database");
    return context.sourceFactory->GetDictionary();
}

std::string InitialSourceSchema(const TWizardContext& context) {
    if (!context.chosenSourceSchema.empty()) return context.chosenSourceSchema;
    // A schema chosen in the main window wins. Otherwise the dictionary's current schema is used,
    // which also throws when there is no source factory.
    return SourceDictionary(context).GetCurrentSchema();
}

// ---- TSourceSchemaController

void TSourceSchemaController::CreateView() {
    auto& package = PackageAs<TSourceSchemaUIPackage>(*Package(), "TUIPackage", "TSourceSchemaUIPackage");
    SetView(std::make_unique<TSourceSchemaView>(package, SourceDictionary(context_), InitialSourceSchema(context_)));
}

void TSourceSchemaController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // OptionsAs can yield null, as the null checks in the composites show, so every use goes
    // through SchemaOptions() and Required.
    schemaOptions_ = OptionsAs<TSourceSchemaOptions>(options, "TSourceSchemaOptions");
}

TSourceSchemaOptions& TSourceSchemaController::SchemaOptions() const {
    return Required(schemaOptions_, "source schema");
}

TSourceSchemaView& TSourceSchemaController::SchemaView() const {
    // The static_cast holds only after CreateView has set a TSourceSchemaView.
    return static_cast<TSourceSchemaView&>(*View());
}

void TSourceSchemaController::LoadSessionOptions() {
    // Events stay suspended for the whole scope of the loading, so pushing the saved values into
    // the view does not come back as a user change.
    TEventsSuspended suspended(View());
    SchemaView().SelectSchema(SchemaOptions().Schema);
    SchemaView().SetShowViews(SchemaOptions().ShowViews);
}

void TSourceSchemaController::SaveSessionOptions() {
    SchemaOptions().Schema = SchemaView().Schema();
    SchemaOptions().ShowViews = SchemaView().ShowViews();
}

// ---- TSourceTableController

void TSourceTableController::CreateView() {
    auto& package = PackageAs<TSourceTableUIPackage>(*Package(), "TUIPackage", "TSourceTableUIPackage");
    SetView(std::make_unique<TSourceTableView>(package, SourceDictionary(context_), InitialSourceSchema(context_)));
}

void TSourceTableController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    tableOptions_ = OptionsAs<TSourceTableOptions>(options, "TSourceTableOptions");
}

TSourceTableView& TSourceTableController::TableView() const {
    return static_cast<TSourceTableView&>(*View());
}

void TSourceTableController::LoadSessionOptions() {
    TSourceTableOptions& options = Required(tableOptions_, "source table");
    TEventsSuspended suspended(View());
    // The schema and the views flag are set before the table is selected, so the name is looked up
    // in the list for the right schema.
    TableView().SetSchema(options.Schema);
    TableView().SetShowViews(options.ShowViews);
    TableView().SelectTable(options.TableName);
}

void TSourceTableController::SaveSessionOptions() {
    TSourceTableOptions& options = Required(tableOptions_, "source table");
    options.TableName = TableView().TableName();
    options.ShowViews = TableView().ShowViews();
    options.Schema = TableView().Schema();
}

// A table that is not in the new list any more is no longer the source: the
// sample follows the list.
void TSourceTableController::SchemaChanged(const TSourceSchemaOptions& schema) {
    TableView().SetSchema(schema.Schema);
    TableView().SetShowViews(schema.ShowViews);
    // Example: with the saved table "ORDERS" missing from the new schema's list, the view's name
    // no longer matches, so the change is reported and the sample follows. Without options nothing
    // is reported.
    if (tableOptions_ != nullptr && TableView().TableName() != tableOptions_->TableName)
        TableView().ReportTableChange();
}

// ---- TSourceItemController

TSourceOptions& TSourceItemController::SourceOptions() const {
    // The options are cast again on each call rather than kept, so they always match the current
    // Options().
    return Required(OptionsAs<TSourceOptions>(Options(), "TSourceOptions"), "source");
}

bool TSourceItemController::RefreshSample(QWidget* focus) {
    // The sample (a query runs whole, with its count) can take long.
    const bool read = RunShowingFailure(focus, [this, focus] {
        // AfterLoad runs inside ReadFromSource. RunShowingFailure returns false when the read
        // failed and shows that failure at focus.
        ReadFromSource(focus, Context(), "Reading the source sample", [this] { SourceOptions().AfterLoad(); });
    });
    // What a failed read left behind is no sample.
    if (!read) {
        // The emptied column list also tells TQuerySourceController::Validate that no sample is
        // shown, so the next validation reads again.
        SourceOptions().ColumnNames.clear();
        SourceOptions().PreviewRows.clear();
    }
    return read;
}

// As NotifyChanged, with the sample's failure shown on the page; the owner
// still hears of the change so the grid and the other areas follow.
void TSourceItemController::ReportSourceChange(QObject* sender, QWidget* focus) {
    // Without an owner listening, the sample is not read either.
    if (!OnChange) return;
    // The read's result is ignored: the owner is told of the change whether or not the sample was
    // read.
    RefreshSample(focus);
    OnChange(sender);
}

// ---- TTableSourceController

TTableSourceController::TTableSourceController(const TWizardContext& context)
    : TSourceItemController(context),
      schema_(std::make_unique<TSourceSchemaController>(context)),
      table_(std::make_unique<TSourceTableController>(context)) {
    AddSubController(*schema_);
    AddSubController(*table_);
}

TTableSourceController::~TTableSourceController() = default;

TTableSourceOptions& TTableSourceController::TableSource() const {
    return Required(OptionsAs<TTableSourceOptions>(Options(), "TTableSourceOptions"), "table source");
}

void TTableSourceController::SetOptions(TDataConvertModel* options) {
    TSourceItemController::SetOptions(options);
    auto* table = OptionsAs<TTableSourceOptions>(options, "TTableSourceOptions");
    // Null or mismatched options reach both parts as null.
    schema_->SetOptions(table != nullptr ? &table->SchemaOptions : nullptr);
    table_->SetOptions(table != nullptr ? &table->TableOptions : nullptr);
}

void TTableSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TTableSourceUIPackage>(*Package(), "TUIPackage", "TTableSourceUIPackage");
    schema_->Init(package.SchemaPackage);
    table_->Init(package.TablePackage);
    // The sender is ignored. The table part relists for whatever schema options the schema part
    // now holds.
    schema_->OnChange = [this](QObject*) { table_->SchemaChanged(schema_->SchemaOptions()); };
    table_->OnChange = [this, &package](QObject* sender) {
        // The schema shown beside the table is the table's schema.
        schema_->SaveSessionOptions();
        // The table source's schema and item name are set before ReportSourceChange, so the sample
        // read there is taken from the newly picked table.
        TableSource().SetSchema(table_->TableView().Schema());
        TableSource().SetItemName(table_->TableView().TableName());
        // A failed read sends the focus to the table combo box.
        ReportSourceChange(sender, package.TablePackage.cbbSourceTable);
    };
}

// ---- TSourceQueryController

void TSourceQueryController::CreateView() {
    auto& package = PackageAs<TSourceQueryUIPackage>(*Package(), "TUIPackage", "TSourceQueryUIPackage");
    SetView(std::make_unique<TSourceQueryView>(package));
}

void TSourceQueryController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    queryOptions_ = OptionsAs<TSourceQueryOptions>(options, "TSourceQueryOptions");
}

TSourceQueryView& TSourceQueryController::QueryView() const {
    return static_cast<TSourceQueryView&>(*View());
}

TSourceQueryOptions& TSourceQueryController::QueryOptions() const {
    return Required(queryOptions_, "source query");
}

void TSourceQueryController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    QueryView().SetSql(QueryOptions().Sql);
}

void TSourceQueryController::SaveSessionOptions() {
    QueryOptions().Sql = QueryView().Sql();
}

// ---- TQuerySourceController

TQuerySourceController::TQuerySourceController(const TWizardContext& context)
    : TSourceItemController(context), query_(std::make_unique<TSourceQueryController>()) {
    AddSubController(*query_);
}

TQuerySourceController::~TQuerySourceController() = default;

void TQuerySourceController::SetOptions(TDataConvertModel* options) {
    TSourceItemController::SetOptions(options);
    auto* query = OptionsAs<TQuerySourceOptions>(options, "TQuerySourceOptions");
    query_->SetOptions(query != nullptr ? &query->QueryOptions : nullptr);
}

void TQuerySourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TQuerySourceUIPackage>(*Package(), "TUIPackage", "TQuerySourceUIPackage");
    query_->Init(package.QueryPackage);
    // A failed read of a changed query puts the focus in the SQL editor.
    query_->OnChange = [this](QObject* sender) { ReportSourceChange(sender, query_->QueryView().Editor()); };
}

bool TQuerySourceController::Validate() {
    TSourceQueryView& view = query_->QueryView();
    if (!view.Validate()) return false;
    // A sample counts as shown when the edited text equals the saved SQL and the last read left
    // columns. Example: after a failed read, ColumnNames is empty, so the same text is read again.
    const bool shown = view.Sql() == query_->QueryOptions().Sql && !SourceOptions().ColumnNames.empty();
    if (shown) return true;
    // The text is saved before the read, so the sample is taken from the edited query.
    query_->SaveSessionOptions();
    if (!RefreshSample(view.Editor())) return false;
    // A fresh sample is announced with a null sender, so the owner and the other areas follow as
    // they do after an edit.
    if (OnChange) OnChange(nullptr);
    return true;
}

// ---- TShowDataSourceController

TShowDataSourceController::TShowDataSourceController(const TWizardContext& context)
    : origin_(NewSourcePartController(context, TConvertSessionObjectFactory::OriginName(SourceItemType(context)),
                               "SourceController")) {
    // The origin controller comes from the factory, keyed by the origin name for the context's
    // source item type.
    AddSubController(*origin_);
}

TShowDataSourceController::~TShowDataSourceController() = default;

void TShowDataSourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // The origin gets the same options object, not a part of it.
    origin_->SetOptions(options);
}

void TShowDataSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TShowDataSourceUIPackage>(*Package(), "TUIPackage", "TShowDataSourceUIPackage");
    // FillGrid does nothing until this pointer has been set.
    grid_ = package.grdData;
    origin_->Init(package.Origin());
    // The origin has read the sample already; it is not read again here.
    origin_->OnChange = [this](QObject* sender) {
        // The grid is filled, the options saved and only then is the owner told of the change.
        FillGrid();
        SaveSessionOptions();
        if (OnChange) OnChange(sender);
    };
}

// A loaded session has read its sample while it was loaded.
void TShowDataSourceController::LoadSessionOptions() {
    FillGrid();
}

void TShowDataSourceController::FillGrid() {
    if (grid_ == nullptr || Options() == nullptr) return;
    // The options must be source options. The grid is filled from the sample they hold.
    TSourceDataGridMapper::Fill(*grid_, Required(dynamic_cast<TSourceOptions*>(Options()), "source"));
}

// ---- T1ItemSourceSetController

T1ItemSourceSetController::T1ItemSourceSetController(const TWizardContext& context)
    : showData_(NewSourcePartController(context, SourceItemType(context), "SourceController")) {
    AddSubController(*showData_);
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TSourceAreaController::SetOptions(options);
    auto* set = OptionsAs<T1ItemSourceSetOptions>(options, "T1ItemSourceSetOptions");
    // The show-data part works on the set's single source options.
    showData_->SetOptions(set != nullptr ? &set->SourceOptions() : nullptr);
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    // The show-data part is given the set's whole package rather than a sub-package.
    showData_->Init(*Package());
    showData_->OnChange = [this](QObject* sender) { NotifyChanged(sender); };
}

// ---- TSourceItemsController

void TSourceItemsController::CreateView() {
    auto& package = PackageAs<TSourceItemsUIPackage>(*Package(), "TUIPackage", "TSourceItemsUIPackage");
    SetView(std::make_unique<TSourceItemsView>(package));
}

void TSourceItemsController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    itemsOptions_ = OptionsAs<TSourceItemsOptions>(options, "TSourceItemsOptions");
}

TSourceItemsView& TSourceItemsController::ItemsView() const {
    return static_cast<TSourceItemsView&>(*View());
}

void TSourceItemsController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    ItemsView().TickItems(Required(itemsOptions_, "source items").Items);
}

void TSourceItemsController::SaveSessionOptions() {
    // The ticked rows replace the saved item list.
    Required(itemsOptions_, "source items").Items = ItemsView().TickedItems();
}

void TSourceItemsController::FillItems(const std::vector<std::string>& names) {
    ItemsView().FillItems(names);
}

// ---- TSchemaChoiceController

TSchemaChoiceController::TSchemaChoiceController(const TWizardContext& context)
    : schema_(std::make_unique<TSourceSchemaController>(context)), items_(std::make_unique<TSourceItemsController>()) {
    AddSubController(*schema_);
    AddSubController(*items_);
}

TSchemaChoiceController::~TSchemaChoiceController() = default;

void TSchemaChoiceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    choiceOptions_ = OptionsAs<TSchemaChoiceOptions>(options, "TSchemaChoiceOptions");
    schema_->SetOptions(choiceOptions_ != nullptr ? &choiceOptions_->SchemaOptions : nullptr);
    items_->SetOptions(choiceOptions_ != nullptr ? &choiceOptions_->ItemsOptions : nullptr);
    // StartChoice is called from both SetOptions and InitUIForSubControllers. Only the later of
    // the two does the work, because it needs both the options and the page.
    StartChoice();
}

void TSchemaChoiceController::InitUIForSubControllers() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>(*Package(), "TUIPackage", "TSchemaChoiceUIPackage");
    schema_->Init(package.SchemaPackage);
    items_->Init(package.ItemsPackage);
    // A new schema or "Show Views" lists the tables anew, all ticked; the
    // choice reaches the session when the page is left.
    schema_->OnChange = [this](QObject*) {
        TSourceSchemaOptions& schema = schema_->SchemaOptions();
        schema.RefreshTableList();
        items_->FillItems(schema.TableList);
    };
    initialised_ = true;
    StartChoice();
}

// A choice not made yet starts on the page's schema, which may be the one
// chosen in the main window; a made (loaded) choice keeps its own.
void TSchemaChoiceController::StartChoice() {
    if (!initialised_ || choiceOptions_ == nullptr) return;
    if (choiceOptions_->ItemsOptions.Items.empty()) {
        // Saving the view's schema first means the refreshed list belongs to the schema the page
        // shows.
        schema_->SaveSessionOptions();
        choiceOptions_->SchemaOptions.RefreshTableList();
    }
    // A loaded choice keeps its saved table list, which is filled here unchanged.
    items_->FillItems(choiceOptions_->SchemaOptions.TableList);
}

// The grid lists the loaded schema's tables before the saved ones are ticked.
void TSchemaChoiceController::LoadSessionOptions() {
    // Suspending the items view keeps the refill from reporting a change.
    TEventsSuspended suspended(items_->View());
    items_->FillItems(Required(choiceOptions_, "schema choice").SchemaOptions.TableList);
}

// ---- TNItemSourceSetController

TNItemSourceSetController::TNItemSourceSetController(const TWizardContext& context)
    : context_(context), choice_(NewSourcePartController(context, SourceItemType(context), "SourceSetChoiceController")) {
    AddSubController(*choice_);
}

TNItemSourceSetController::~TNItemSourceSetController() = default;

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TSourceAreaController::SetOptions(options);
    auto* set = OptionsAs<TNItemSourceSetOptions>(options, "TNItemSourceSetOptions");
    choice_->SetOptions(set != nullptr ? &set->ChoiceOptions() : nullptr);
}

void TNItemSourceSetController::InitUIForSubControllers() {
    auto& package = PackageAs<TNItemSourceSetUIPackage>(*Package(), "TUIPackage", "TNItemSourceSetUIPackage");
    choice_->Init(package.Choice());
    choice_->OnChange = [this](QObject* sender) { NotifyChanged(sender); };
}

void TNItemSourceSetController::TakeTickedItems() {
    // Only a schema choice has ticked items to take. Any other choice controller takes nothing
    // here.
    if (auto* schemaChoice = dynamic_cast<TSchemaChoiceController*>(choice_.get()))
        schemaChoice->ItemsController().SaveSessionOptions();
}

// The set's current item is its first ticked table, so that the target's
// column map is built from that table's columns.
void TNItemSourceSetController::CollectSelection() {
    // The choice is saved first, so the ticked tables are in the options before they are counted.
    // Example: with three tables ticked, item 0 is selected and its sample read. With none ticked,
    // no read happens.
    choice_->SaveSessionOptions();
    if (auto* set = OptionsAs<TNItemSourceSetOptions>(Options(), "TNItemSourceSetOptions");
        set != nullptr && set->GetItemCount() > 0)
        ReadFromSource(nullptr, context_, "Reading the sample of the first table", [set] { set->SelectItem(0); });
    // The owner is notified with a null sender, even when nothing was read.
    NotifyChanged(nullptr);
}

}  // namespace tessaport
