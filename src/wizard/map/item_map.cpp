/*
 * Drives the table map grid, one row per source table, through three column controllers: source
 * names with a rows button, a destination table picked from a list, and a Fields cell that edits
 * each row's column map. Each column controller wraps the shared grdTables widget in its own
 * TItemMapGrid. TNToNItemMapController builds the three, gives them the same options and forwards
 * change events in the order source, destinations, column maps, because each step reads what the
 * one before wrote. The destination column saves the rows as MapOptions().Items, and the fields
 * column stores one column-map text per source table through a TFieldsMapper.
 */
#include "wizard/map/item_map.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/session_object_factory.h"
#include "session/source_set_options.h"
#include "wizard/framework/source_reading.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/map/fields_mapper.h"
#include "workspace/qt_text.h"
#include "workspace/tree/view_data_form.h"

namespace tessaport {

namespace {

// The destination cell's editor: a list of the destination choices.
class TChoiceDelegate : public QStyledItemDelegate {
public:
    TChoiceDelegate(QObject* parent, const std::vector<std::string>& choices)
        : QStyledItemDelegate(parent), choices_(choices) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbbDestItem"));
        for (const std::string& choice : choices_) box->addItem(ToQt(choice));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A cell text that is not among the choices leaves the box with no current item, since
        // findText gives -1.
        box->setCurrentIndex(box->findText(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    // A reference to the view's own list, so choices set or added after the delegate is made still
    // show in every new editor; the view must outlive the delegate.
    const std::vector<std::string>& choices_;
};

QTableWidgetItem* ReadOnlyItem(const QString& text = QString()) {
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable, the AllEditTriggers that the destination view sets on the grid open
    // no editor in these cells.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// ---- TItemMapUIPackage

void TItemMapUIPackage::InitByForm(QWidget& form) {
    grdTables = FindControl<QTableWidget>(form, "grdTables");
    btnSelectAll = FindControl<QPushButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QPushButton>(form, "btnSelectNone");
}

// ---- TItemMapGrid

int TItemMapGrid::RowCount() const {
    return grid_->rowCount();
}

bool TItemMapGrid::Included(int row) const {
    return grid_->item(row, colInclude)->checkState() == Qt::Checked;
}

void TItemMapGrid::SetIncluded(int row, bool included) {
    // Blocking the grid's signals keeps a tick set by code from reaching the destination view's
    // itemChanged handler, so it fires no DoChange.
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colInclude)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

std::string TItemMapGrid::Source(int row) const {
    return FromQt(grid_->item(row, colSource)->text());
}

std::string TItemMapGrid::Dest(int row) const {
    return FromQt(grid_->item(row, colDest)->text());
}

void TItemMapGrid::SetDest(int row, const std::string& name) {
    // Blocked like SetIncluded, so only edits made by the user count as changes.
    const QSignalBlocker blocker(grid_);
    grid_->item(row, colDest)->setText(ToQt(name));
}

bool TItemMapGrid::HasExistingDest(int row) const {
    // A blank name or the to-be-created marker (letter case ignored) means no table exists yet, so
    // there are no columns to map into.
    const std::string dest = Trim(Dest(row));
    return !dest.empty() && !SameText(dest, kToBeCreated);
}

void TItemMapGrid::FocusRow(int row) {
    grid_->setCurrentCell(row, colDest);
}

// ---- TItemMapColumnController

void TItemMapColumnController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // A null options pointer is accepted and leaves mapOptions_ null, which MapOptions then
    // rejects; a non-null pointer of another class throws here at once.
    mapOptions_ = dynamic_cast<TNToNItemMapOptions*>(options);
    if (options != nullptr && mapOptions_ == nullptr)
        throw TError("Cast Error: TItemMapOptions to TNToNItemMapOptions, Real type: " + options->ClassName());
}

void TItemMapColumnController::CreateView() {
    // Each column controller makes its own wrapper over the same grid widget, so rows written
    // through one are read through the others.
    rows_ = std::make_unique<TItemMapGrid>(*MapPackage().grdTables);
}

TNToNItemMapOptions& TItemMapColumnController::MapOptions() const {
    if (mapOptions_ == nullptr) throw TError("The table map has no options.");
    return *mapOptions_;
}

TNItemSourceSetOptions& TItemMapColumnController::SourceSet() const {
    auto* set = dynamic_cast<TNItemSourceSetOptions*>(MapOptions().SourceSet());
    if (set == nullptr) throw TError("The table map has no set of source tables.");
    return *set;
}

TItemMapUIPackage& TItemMapColumnController::MapPackage() const {
    return PackageAs<TItemMapUIPackage>(*Package(), "TUIPackage", "TItemMapUIPackage");
}

// ---- source column

TTableItemMapSourceColumnView::TTableItemMapSourceColumnView(TItemMapUIPackage& package, TItemMapGrid& rows)
    : rows_(rows) {
    RegisterEvent(rows.Grid(), "OnChange");
    // The tick column and the Select buttons are hidden; rows get their ticks from the loaded
    // options and from ChooseDestinations.
    rows.Grid().setColumnHidden(TItemMapGrid::colInclude, true);
    package.btnSelectAll->hide();
    package.btnSelectNone->hide();
}

void TTableItemMapSourceColumnView::FillSources(const std::vector<std::string>& names) {
    QTableWidget& grid = rows_.Grid();
    // Blocked so the rebuild raises no itemChanged for each cell it sets.
    const QSignalBlocker blocker(&grid);
    grid.clearContents();
    grid.setRowCount(static_cast<int>(names.size()));
    const QIcon fieldsIcon = grid.style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString name = ToQt(names[static_cast<size_t>(row)]);
        auto* include = ReadOnlyItem();
        include->setFlags(include->flags() | Qt::ItemIsUserCheckable);
        include->setCheckState(Qt::Checked);
        grid.setItem(row, TItemMapGrid::colInclude, include);
        grid.setItem(row, TItemMapGrid::colSource, ReadOnlyItem(name));
        auto* dest = new QTableWidgetItem;
        // Only the destination cell is editable, and the TChoiceDelegate installed by the
        // destination view turns its editor into the table list.
        dest->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grid.setItem(row, TItemMapGrid::colDest, dest);
        auto* fields = ReadOnlyItem();
        fields->setIcon(fieldsIcon);
        fields->setToolTip(QStringLiteral("Fields"));
        grid.setItem(row, TItemMapGrid::colFields, fields);
        grid.setItem(row, TItemMapGrid::colResult, ReadOnlyItem());
        grid.setItem(row, TItemMapGrid::colRows, ReadOnlyItem());

        // The name with a "..." button that shows the table's rows.
        auto* cell = new QWidget(&grid);
        // The widget covers the source item, whose text is still what Source(row) reads.
        cell->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->setSpacing(2);
        auto* label = new QLabel(name, cell);
        auto* button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("btnShowData"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(label, 1);
        layout->addWidget(button);
        grid.setCellWidget(row, TItemMapGrid::colSource, cell);
        // The row is captured by value, so a refill builds these buttons again with their new
        // indexes.
        QObject::connect(button, &QToolButton::clicked, &Context(), [this, row] {
            if (OnShowData) OnShowData(row);
        });
    }
}

void TTableItemMapSourceColumnController::CreateView() {
    TItemMapColumnController::CreateView();
    auto view = std::make_unique<TTableItemMapSourceColumnView>(MapPackage(), Rows());
    view->OnShowData = [this](int row) { ShowData(row); };
    SetView(std::move(view));
}

void TTableItemMapSourceColumnController::FillSources(const std::vector<std::string>& names) {
    static_cast<TTableItemMapSourceColumnView*>(View())->FillSources(names);
}

void TTableItemMapSourceColumnController::SourcesChanged() {
    FillSources(SourceSet().ChoiceOptions().SelectedItems());
}

void TTableItemMapSourceColumnController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    const std::vector<std::string>& names = SourceSet().ChoiceOptions().SelectedItems();
    // An empty grid is filled from the selection; a filled grid keeps its rows and ticks only
    // those whose source is still selected, letter case ignored.
    if (Rows().RowCount() == 0) {
        FillSources(names);
        return;
    }
    for (int row = 0; row < Rows().RowCount(); ++row) {
        const std::string source = Rows().Source(row);
        Rows().SetIncluded(row, std::any_of(names.begin(), names.end(),
                                            [&](const std::string& name) { return SameText(name, source); }));
    }
}

// The rows and their ticks are stored with the destinations, which the
// destination column saves as whole rows.
void TTableItemMapSourceColumnController::SaveSessionOptions() {}

// One ticked row is enough here; the destination column checks the target of each ticked row.
bool TTableItemMapSourceColumnController::Validate() {
    for (int row = 0; row < Rows().RowCount(); ++row)
        if (Rows().Included(row)) return true;
    TDataConvertView::ShowCheckMessage(&Rows().Grid(), "Please select items.");
    return false;
}

// The tables come from the schema chosen on the source page, which is not
// necessarily the connection's own schema, so the name is qualified by it.
void TTableItemMapSourceColumnController::ShowData(int row) {
    // Without a source factory the button does nothing.
    if (Context().sourceFactory == nullptr) return;
    TDBObjectFactory& factory = *Context().sourceFactory;
    const std::string sql = "select * from " + factory.GetDictionary().QualifiedTableName(
                                                   SourceSet().ChoiceOptions().Schema(), Rows().Source(row));
    TViewDataForm form(Context().mainWindow);
    form.SetFactory(factory);
    form.ShowData(sql);
}

// ---- destination column

TTableItemMapDestColumnView::TTableItemMapDestColumnView(TItemMapUIPackage& package, TItemMapGrid& rows)
    : rows_(rows) {
    (void)package;
    QTableWidget& grid = rows.Grid();
    RegisterEvent(grid, "OnChange");
    grid.setItemDelegateForColumn(TItemMapGrid::colDest, new TChoiceDelegate(&grid, choices_));
    grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Only edits to the destination and tick columns count as changes, and since SetDest and
    // SetIncluded block signals, only the user's edits reach DoChange.
    QObject::connect(&grid, &QTableWidget::itemChanged, &Context(), [this](QTableWidgetItem* item) {
        if (item->column() == TItemMapGrid::colDest || item->column() == TItemMapGrid::colInclude)
            DoChange(&rows_.Grid());
    });
}

void TTableItemMapDestColumnView::SetChoices(const std::vector<std::string>& tables) {
    choices_ = tables;
    // The marker is always kept last. AddChoice inserts before it and relies on SetChoices having
    // run, so that the last slot exists.
    choices_.emplace_back(TItemMapGrid::kToBeCreated);
}

std::string TTableItemMapDestColumnView::FindChoice(const std::string& name) const {
    // Returns the choice's own spelling, so "orders" finds "ORDERS"; returns empty when nothing
    // matches.
    for (const std::string& choice : choices_)
        if (SameText(choice, name)) return choice;
    return {};
}

void TTableItemMapDestColumnView::AddChoice(const std::string& name) {
    if (FindChoice(name).empty()) choices_.insert(choices_.end() - 1, name);
}

TTableItemMapDestColumnView& TTableItemMapDestColumnController::DestView() const {
    return *static_cast<TTableItemMapDestColumnView*>(View());
}

void TTableItemMapDestColumnController::CreateView() {
    TItemMapColumnController::CreateView();
    SetView(std::make_unique<TTableItemMapDestColumnView>(MapPackage(), Rows()));
    std::vector<std::string> tables;
    if (Context().targetFactory != nullptr) {
        TDBDictionary& dictionary = Context().targetFactory->GetDictionary();
        // Tables of the target's current schema; DestsChanged later swaps in the table list of the
        // destination set.
        tables = dictionary.GetTables(dictionary.GetCurrentSchema());
    }
    DestView().SetChoices(tables);
    ChooseDestinations();
}

void TTableItemMapDestColumnController::DestsChanged() {
    auto* destSet = dynamic_cast<TNItemDestSetOptions*>(MapOptions().DestSet());
    if (destSet != nullptr) {
        TDestSetContainOptions& container = destSet->ContainOptions();
        // Only a schema container supplies a new table list; otherwise the old choices stay and
        // destinations are chosen again from them.
        container.RefreshTableList();
        if (auto* schema = dynamic_cast<TSchemaContainOptions*>(&container)) DestView().SetChoices(schema->TableList);
    }
    ChooseDestinations();
}

void TTableItemMapDestColumnController::ChooseDestinations() {
    std::unique_ptr<TTableCreator> creator;
    if (Context().targetFactory != nullptr) creator = CreateTableCreator(Context().targetFactory->GetDBType());
    for (int row = 0; row < Rows().RowCount(); ++row) {
        // Sources are tables, not files: a table named ORDERS.2024 is
        // never taken for ORDERS, which a Replace load would empty.
        const std::string name = Rows().Source(row);
        std::string found = DestView().FindChoice(name);
        // A source named like the marker must not match the marker itself, so that hit is dropped.
        if (SameText(found, TItemMapGrid::kToBeCreated)) found.clear();
        // The target's table creator may rewrite the name into the form it would create, and that
        // form is looked up too; a miss on both leaves the row to be created.
        if (found.empty() && creator) found = DestView().FindChoice(creator->NormalizeTableName(name));
        if (SameText(found, TItemMapGrid::kToBeCreated)) found.clear();
        // Every row is ticked again, so earlier unticks are lost here.
        Rows().SetIncluded(row, true);
        Rows().SetDest(row, found.empty() ? TItemMapGrid::kToBeCreated : found);
    }
}

void TTableItemMapDestColumnController::LoadSessionOptions() {
    TEventsSuspended suspended(View());
    const std::vector<TItemMapItem>& items = MapOptions().Items;
    for (int row = 0; row < Rows().RowCount(); ++row) {
        const std::string source = Rows().Source(row);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const TItemMapItem& each) { return SameText(each.SourceName, source); });
        // A source with no stored item stays in the grid, unticked.
        if (item == items.end()) {
            Rows().SetIncluded(row, false);
            continue;
        }
        Rows().SetIncluded(row, item->Selected);
        std::string dest = item->DestName;
        // A row stored as to be created takes a same-named table that exists now, e.g. CUSTOMERS
        // once an earlier run has created it.
        if (SameText(dest, TItemMapGrid::kToBeCreated) && !DestView().FindChoice(source).empty())
            dest = DestView().FindChoice(source);
        // The name is then resolved to a current choice's spelling, and a table no longer listed
        // falls back to the marker.
        dest = DestView().FindChoice(dest);
        Rows().SetDest(row, dest.empty() ? TItemMapGrid::kToBeCreated : dest);
    }
}

void TTableItemMapDestColumnController::SaveSessionOptions() {
    std::vector<TItemMapItem>& items = MapOptions().Items;
    // Items are rewritten whole from the grid in row order, unticked rows included.
    items.clear();
    for (int row = 0; row < Rows().RowCount(); ++row)
        items.push_back({Rows().Included(row), Rows().Source(row), Rows().Dest(row)});
}

bool TTableItemMapDestColumnController::Validate() {
    bool anyIncluded = false;
    for (int row = 0; row < Rows().RowCount(); ++row) {
        if (!Rows().Included(row)) continue;
        anyIncluded = true;
        // Only a name that is blank after trimming fails; the marker counts as set.
        if (!Trim(Rows().Dest(row)).empty()) continue;
        Rows().FocusRow(row);
        // Rows are numbered from 1 in the message.
        TDataConvertView::ShowCheckMessage(&Rows().Grid(), "Please set up destination table #" + std::to_string(row + 1));
        return false;
    }
    if (anyIncluded) return true;
    TDataConvertView::ShowCheckMessage(&Rows().Grid(), "Please select tables.");
    return false;
}

// A run replaces "To Be Created" in the map by the table it created.
void TTableItemMapDestColumnController::AfterRun() {
    // Items hold what the run stored: a DestName that is neither blank nor the marker names the
    // table that was created.
    const std::vector<TItemMapItem>& items = MapOptions().Items;
    for (int row = 0; row < Rows().RowCount(); ++row) {
        if (!Rows().Included(row) || !SameText(Rows().Dest(row), TItemMapGrid::kToBeCreated)) continue;
        const std::string source = Rows().Source(row);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const TItemMapItem& each) { return SameText(each.SourceName, source); });
        if (item == items.end() || item->DestName.empty() || SameText(item->DestName, TItemMapGrid::kToBeCreated))
            continue;
        // Added to the choices first, so the cell's list offers the new name.
        DestView().AddChoice(item->DestName);
        Rows().SetDest(row, item->DestName);
    }
}

// ---- fields column

TItemMapFiledsConfigColumnView::TItemMapFiledsConfigColumnView(TItemMapUIPackage& package, TItemMapGrid& rows) {
    (void)package;
    // A click anywhere in the Fields column opens that row's column map.
    QObject::connect(&rows.Grid(), &QTableWidget::cellClicked, &Context(), [this](int row, int column) {
        if (column == TItemMapGrid::colFields && OnFieldsClicked) OnFieldsClicked(row);
    });
}

TTableItemMapFiledsConfigColumnController::TTableItemMapFiledsConfigColumnController(const TWizardContext& context)
    : TItemMapColumnController(context) {}

TTableItemMapFiledsConfigColumnController::~TTableItemMapFiledsConfigColumnController() = default;

void TTableItemMapFiledsConfigColumnController::CreateView() {
    TItemMapColumnController::CreateView();
    auto view = std::make_unique<TItemMapFiledsConfigColumnView>(MapPackage(), Rows());
    view->OnFieldsClicked = [this](int row) { EditRow(row); };
    SetView(std::move(view));
}

TFieldsMapper& TTableItemMapFiledsConfigColumnController::Mapper() {
    // Made on first use; the same dialog and controller serve every row after that.
    if (!mapper_) mapper_ = std::make_unique<TFieldsMapper>(Context());
    return *mapper_;
}

TTableItemMapDestColumnOptions& TTableItemMapFiledsConfigColumnController::StoredMaps() const {
    auto* maps = dynamic_cast<TTableItemMapDestColumnOptions*>(&MapOptions().DestColumnOptions());
    if (maps == nullptr) throw TError("The table map keeps no column maps.");
    return *maps;
}

void TTableItemMapFiledsConfigColumnController::SelectRow(int row) {
    const std::string source = Rows().Source(row);
    TNItemSourceSetOptions& sources = SourceSet();
    const int index = sources.IndexOf(source);
    // The sample is read under ReadFromSource with a message naming the table, selecting the
    // source by its index in the set.
    ReadFromSource(&Rows().Grid(), Context(), "Reading the sample of " + source,
                   [&sources, index] { sources.SelectItem(index); });
    TDestSetOptions* dests = MapOptions().DestSet();
    if (dests == nullptr) throw TError("The table map has no set of destination tables.");
    // The destination set selects the row's table by name, so its options describe that table when
    // the mapper binds them.
    dests->SelectItem(Rows().Dest(row));
    // SetOptions only stores these; EditFields and AutoMap bind them, so SelectRow must run before
    // either.
    Mapper().SetOptions(&sources.SourceOptions(), &dests->DestOptions(), &StoredMaps());
}

void TTableItemMapFiledsConfigColumnController::EditRow(int row) {
    if (row < 0 || row >= Rows().RowCount()) return;
    // A row bound for a table still to be created has no columns to map yet.
    if (!Rows().HasExistingDest(row)) {
        Rows().FocusRow(row);
        TDataConvertView::ShowCheckMessage(&Rows().Grid(), "Please choose a destination item before setting up its fields.");
        return;
    }
    SelectRow(row);
    const std::string source = Rows().Source(row);
    // Only OK stores the edited map; Cancel keeps whatever was stored before.
    if (Mapper().EditFields(source)) StoredMaps().SetFieldsMap(source, Mapper().MapText());
}

void TTableItemMapFiledsConfigColumnController::AutoMapRow(int row) {
    // Unlike EditRow, a row without an existing table is skipped silently.
    if (!Rows().HasExistingDest(row)) return;
    SelectRow(row);
    Mapper().AutoMap();
    StoredMaps().SetFieldsMap(Rows().Source(row), Mapper().MapText());
}

void TTableItemMapFiledsConfigColumnController::SourcesChanged() {
    // Every row is mapped again from scratch, which overwrites any stored map.
    for (int row = 0; row < Rows().RowCount(); ++row) AutoMapRow(row);
}

void TTableItemMapFiledsConfigColumnController::DestsChanged() {
    // Handled as a change of sources: a new table list can change the targets of any row.
    SourcesChanged();
}

void TTableItemMapFiledsConfigColumnController::LoadSessionOptions() {
    std::string stored;
    for (int row = 0; row < Rows().RowCount(); ++row)
        if (Rows().HasExistingDest(row) && !StoredMaps().FindFieldsMap(Rows().Source(row), stored)) AutoMapRow(row);
}

bool TTableItemMapFiledsConfigColumnController::Validate() {
    for (int row = 0; row < Rows().RowCount(); ++row) {
        if (!Rows().Included(row) || !Rows().HasExistingDest(row)) continue;
        const std::string source = Rows().Source(row);
        const std::string table = "Please set up table #" + std::to_string(row + 1) + " " + source;
        std::string stored;
        std::string message;
        if (!StoredMaps().FindFieldsMap(source, stored)) {
            message = table + " fields";
        } else if (!stored.empty()) {
            // Map text is entries joined by "|", each made of parts joined by ";": tick, source
            // column, target column. A ticked entry with a blank column or target fails, e.g. a
            // ticked second entry for NAME with an empty target yields the message ending in
            // "field #2 NAME".
            const std::vector<std::string> entries = Split(stored, '|');
            for (size_t k = 0; k < entries.size() && message.empty(); ++k) {
                const std::vector<std::string> parts = Split(entries[k], ';');
                // A tick that does not read as a boolean counts as unticked.
                if (!StrToBoolDef(parts[0], false)) continue;
                const std::string column = parts.size() > 1 ? parts[1] : std::string();
                const std::string target = parts.size() > 2 ? parts[2] : std::string();
                if (Trim(column).empty() || Trim(target).empty())
                    message = table + " field #" + std::to_string(k + 1) + " " + column;
            }
        }
        if (message.empty()) continue;
        // Only the first failing row is reported and focused.
        Rows().FocusRow(row);
        TDataConvertView::ShowCheckMessage(&Rows().Grid(), message);
        return false;
    }
    return true;
}

// ---- TNToNItemMapController

namespace {

template <class T>
T* AddColumn(std::vector<std::unique_ptr<TDataConvertController>>& columns, const TWizardContext& context,
             const std::string& className) {
    // When the context has a registry, it builds the controller from its class name; otherwise the
    // base type T is made directly.
    std::unique_ptr<T> made = context.registry != nullptr ? context.registry->NewControllerAs<T>(className, context)
                                                          : std::make_unique<T>(context);
    T* column = made.get();
    columns.push_back(std::move(made));
    return column;
}

}  // namespace

TNToNItemMapController::TNToNItemMapController(const TWizardContext& context) {
    std::string sourceClass = "TTableItemMapSourceColumnController";
    std::string destClass = "TTableItemMapDestColumnController";
    std::string fieldsClass = "TTableItemMapFiledsConfigColumnController";
    // Class names come from the session factory by source and destination type when both are
    // present; otherwise the table defaults above stand.
    if (context.sessionFactory != nullptr && context.typeOptions != nullptr) {
        sourceClass = context.sessionFactory->NewItemMapSourceColumnController(context.typeOptions->SourceType);
        destClass = context.sessionFactory->NewItemMapDestColumnController(context.typeOptions->DestType);
        fieldsClass = context.sessionFactory->NewItemMapFiledsConfigColumnController(context.typeOptions->DestType);
    }
    source_ = AddColumn<TTableItemMapSourceColumnController>(columns_, context, sourceClass);
    dest_ = AddColumn<TTableItemMapDestColumnController>(columns_, context, destClass);
    fields_ = AddColumn<TTableItemMapFiledsConfigColumnController>(columns_, context, fieldsClass);
    // Registered in the order source, destination, fields.
    for (auto& column : columns_) AddSubController(*column);
}

TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetOptions(TDataConvertModel* options) {
    TItemMapAreaController::SetOptions(options);
    // Each column gets the same options and throws from its own SetOptions if they are not a
    // TNToNItemMapOptions.
    for (auto& column : columns_) column->SetOptions(options);
}

void TNToNItemMapController::InitUIForSubControllers() {
    for (auto& column : columns_) column->Init(*Package());
}

void TNToNItemMapController::SourcesChanged() {
    // Order matters: rows first, then destinations for those rows, then column maps, which skip
    // rows without an existing table.
    source_->SourcesChanged();
    dest_->ChooseDestinations();
    fields_->SourcesChanged();
}

void TNToNItemMapController::DestsChanged() {
    // The table list is refreshed and destinations chosen again before the column maps are
    // rebuilt.
    dest_->DestsChanged();
    fields_->DestsChanged();
}

void TNToNItemMapController::AfterRun() {
    // Only the destination column reacts to a finished run.
    dest_->AfterRun();
}

}  // namespace tessaport
