/*
 * Implements the destination views, which fill the packages' widgets from a TDBDictionary and
 * report user edits. Each view registers its widgets' events and connects Qt signals to lambdas,
 * with Context() as the receiver. A lambda refreshes the dependent widgets and then calls
 * ReportChange. Lists are refilled with FillList, which emits nothing and leaves no selection, and
 * program-made selections are wrapped in QSignalBlocker where they must not count as changes.
 * TDestTableView keeps its own schema_ copy, and SetSchema refills the tables and update keys only
 * when that copy changes.
 */
#include "wizard/dest/dest_views.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

#include "db/db_dictionary.h"
#include "platform/strings.h"
#include "session/dest_part_options.h"
#include "wizard/framework/combo_lists.h"
#include "wizard/framework/page_events.h"
#include "workspace/qt_text.h"
#include "workspace/wait_cursor.h"

namespace tessaport {

// ---- TDestSchemaView

TDestSchemaView::TDestSchemaView(TDestSchemaUIPackage& package, TDBDictionary& dictionary)
    : package_(package), dictionary_(dictionary) {
    QComboBox& list = *package_.cbbDestSchema;
    // The list is still filled and selected below, so Schema() reads it the same way whether or
    // not it is shown.
    if (!dictionary_.SupportsSchemas()) {
        package_.lblDestSchema->hide();
        list.hide();
    }
    FillList(list, dictionary_.GetSchemas());
    {
        // Blocked so the first selection neither refreshes nor reports; the single refresh follows
        // right after.
        const QSignalBlocker blocker(list);
        SelectText(list, dictionary_.GetCurrentSchema());
    }
    RefreshTableGrid();
    RegisterEvent(list, "OnChange");
    // Connected after the initial fill, so only later index changes run the handler. With
    // Context() as the receiver, Qt drops the connection when that object is destroyed.
    QObject::connect(&list, &QComboBox::currentIndexChanged, &Context(), [this] {
        {
            // Scoped so the wait cursor is restored before the change is reported.
            const TWaitCursor wait;
            RefreshTableGrid();
        }
        ReportChange(*this, package_.cbbDestSchema);
    });
}

void TDestSchemaView::SelectSchema(const std::string& name) {
    QComboBox& list = *package_.cbbDestSchema;
    // If the name is absent, SelectText has already cleared the selection, and the first entry is
    // chosen instead, but only for a non-empty name in a non-empty list. For example, "hr" in
    // {"dbo","sales"} selects "dbo", while "" leaves nothing selected. These selections are not
    // blocked, so the connected handler also refreshes and reports.
    if (!SelectText(list, name) && !name.empty() && list.count() > 0) list.setCurrentIndex(0);
    RefreshTableGrid();
}

std::string TDestSchemaView::Schema() const {
    return FromQt(package_.cbbDestSchema->currentText());
}

void TDestSchemaView::RefreshTableGrid() {
    QTableWidget* grid = package_.grdTableList;
    // The grid is optional and may be null.
    if (grid == nullptr) return;
    const std::vector<std::string> tables = dictionary_.GetTables(Schema());
    // Clearing to zero rows first drops every old cell before the new schema's tables are written.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(tables.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto* cell = new QTableWidgetItem(ToQt(tables[static_cast<size_t>(row)]));
        // No ItemIsEditable flag, so the table names shown can be selected but not edited.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, 0, cell);
    }
}

// ---- TDestTableView

TDestTableView::TDestTableView(TDestTableUIPackage& package, TDBDictionary& dictionary)
    : package_(package), dictionary_(dictionary), schema_(dictionary.GetCurrentSchema()) {
    // FillTables reads schema_, which is already set because it is declared, and so initialised,
    // after dictionary_.
    FillTables();
    // Matches the visibility of the update key to whatever load type the form shows at the start.
    ShowUpdateKey();
    RegisterEvent(*package_.cbbDestTable, "OnChange");
    RegisterEvent(*package_.cbbLoadType, "OnChange");
    RegisterEvent(*package_.cbbUpdateKey, "OnChange");
    QObject::connect(package_.cbbDestTable, &QComboBox::currentIndexChanged, &Context(), [this] {
        // Keys are refilled before the report, so listeners see the new table's columns.
        RefreshUpdateKeys();
        ReportTableChange();
    });
    QObject::connect(package_.cbbLoadType, &QComboBox::currentIndexChanged, &Context(), [this] {
        ShowUpdateKey();
        ReportChange(*this, package_.cbbLoadType);
    });
    // currentTextChanged also reports text typed into the key list, not only index changes.
    QObject::connect(package_.cbbUpdateKey, &QComboBox::currentTextChanged, &Context(), [this] {
        ReportChange(*this, package_.cbbUpdateKey);
    });
    QObject::connect(package_.btnNewTable, &QAbstractButton::clicked, &Context(), [this] { NewTableClick(); });
    QObject::connect(package_.btnRefreshTables, &QAbstractButton::clicked, &Context(), [this] { RefreshTables(); });
}

void TDestTableView::FillTables() {
    QComboBox& list = *package_.cbbDestTable;
    // Taken before FillList clears the list, so the same table can be re-selected afterwards.
    const std::string shown = TableName();
    FillList(list, dictionary_.GetTables(schema_));
    const QSignalBlocker blocker(list);
    // Blocked, so keeping the shown table is not reported; if the table is gone, nothing is
    // selected.
    SelectText(list, shown);
}

void TDestTableView::SetSchema(const std::string& schema) {
    // The same schema keeps both the table selection and the update keys untouched.
    if (schema == schema_) return;
    schema_ = schema;
    FillTables();
    // Keys are refilled even when the table name survives, because the same name in another schema
    // may have other columns.
    RefreshUpdateKeys();
}

void TDestTableView::RefreshTables() {
    const std::string shown = TableName();
    FillTables();
    // Keys are refilled only when the shown table changed. For example, if "orders" no longer
    // exists, TableName() becomes "" and the key list is emptied.
    if (TableName() != shown) RefreshUpdateKeys();
}

// Choosing by program is no user change; who chooses reports it.
void TDestTableView::SelectTable(const std::string& name) {
    {
        const QSignalBlocker blocker(package_.cbbDestTable);
        SelectText(*package_.cbbDestTable, name);
    }
    // Needed because the blocked selection does not run the table handler that would refill the
    // keys.
    RefreshUpdateKeys();
}

std::string TDestTableView::TableName() const {
    return FromQt(package_.cbbDestTable->currentText());
}

// The unique key's columns first, then the table's other columns. The
// column names come from the dictionary, which quotes the table's name.
void TDestTableView::RefreshUpdateKeys() {
    QComboBox& keys = *package_.cbbUpdateKey;
    std::vector<std::string> names;
    const std::string table = TableName();
    // With no table, names stays empty and FillList clears the key list.
    if (!table.empty()) {
        names = dictionary_.GetUniqueIndexFields(schema_, table);
        // For example, unique fields {"id"} and fields {"id","name"} give {"id","name"}.
        for (const std::string& column : dictionary_.GetFieldNames(schema_, table))
            if (std::find(names.begin(), names.end(), column) == names.end()) names.push_back(column);
    }
    FillList(keys, names);
}

void TDestTableView::ShowUpdateKey() {
    const std::string loadType = LoadType();
    // Validate uses the same two load types, so both checks must stay in step.
    const bool keyed = loadType == kLoadTypeUpdate || loadType == kLoadTypeUpsert;
    package_.lblUpdateKey->setVisible(keyed);
    package_.cbbUpdateKey->setVisible(keyed);
}

void TDestTableView::SelectLoadType(const std::string& loadType) {
    // Not blocked, so an index change also runs the load-type handler and reports it. The explicit
    // call covers the case where the index did not change.
    SelectText(*package_.cbbLoadType, loadType);
    ShowUpdateKey();
}

std::string TDestTableView::LoadType() const {
    return FromQt(package_.cbbLoadType->currentText());
}

void TDestTableView::SelectUpdateKey(const std::string& key) {
    QComboBox& keys = *package_.cbbUpdateKey;
    // With no match the index is already -1, and clearing the edit text makes UpdateKey() answer
    // "".
    if (!SelectText(keys, key)) keys.setEditText(QString());
}

std::string TDestTableView::UpdateKey() const {
    return FromQt(package_.cbbUpdateKey->currentText());
}

void TDestTableView::SelectSourceItem(const std::string& name) {
    QComboBox& list = *package_.cbbDestTable;
    const int index = list.findText(ToQt(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the target has no table of that name, nothing changes and nothing is reported.
    if (index < 0) return;
    // SelectTable runs only when the index differs, which avoids refilling the keys, but the
    // change is reported either way.
    if (index != list.currentIndex()) SelectTable(name);
    ReportTableChange();
}

bool TDestTableView::Validate() {
    // Checks run in order (table, load type, update key), and only the first failure is shown at
    // its widget. Trim makes blank text count as empty.
    if (Trim(TableName()).empty()) {
        ShowCheckMessage(package_.cbbDestTable, "Please select a table name.");
        return false;
    }
    const std::string loadType = Trim(LoadType());
    if (loadType.empty()) {
        ShowCheckMessage(package_.cbbLoadType, "Please select a load type.");
        return false;
    }
    if ((loadType == kLoadTypeUpdate || loadType == kLoadTypeUpsert) && Trim(UpdateKey()).empty()) {
        ShowCheckMessage(package_.cbbUpdateKey, "Please select an update key.");
        return false;
    }
    return true;
}

void TDestTableView::NewTableClick() {
    // With no hook set, the button does nothing.
    if (!CreateTable) return;
    std::string created;
    // Stops when RunShowingFailure answers false or the hook answers an empty name.
    if (!RunShowingFailure(package_.btnNewTable, [&] { created = CreateTable(); }) || created.empty()) return;
    // The list is refilled first, so the new table is present when SelectTable looks for it.
    FillTables();
    SelectTable(created);
    ReportTableChange();
}

void TDestTableView::ReportTableChange() {
    ReportChange(*this, package_.cbbDestTable);
}

// ---- TDestBatchDBView

namespace {

QList<QRadioButton*> Items(const QGroupBox& group) {
    // By default findChildren searches every descendant of the box, not only its direct children.
    return group.findChildren<QRadioButton*>();
}

}  // namespace

TDestBatchDBView::TDestBatchDBView(TDestBatchDBUIPackage& package) : package_(package) {
    for (QRadioButton* item : Items(*package_.rgConvertType)) {
        RegisterEvent(*item, "OnClick");
        QObject::connect(item, &QRadioButton::toggled, &Context(), [this, item](bool on) {
            // toggled fires for the button turning off as well as the one turning on; only the one
            // turned on reports, so a single click gives a single report.
            if (on) ReportChange(*this, item);
        });
    }
}

void TDestBatchDBView::SelectConvertType(const std::string& caption) {
    for (QRadioButton* item : Items(*package_.rgConvertType)) {
        // An exact caption match is needed; an unknown caption leaves the current check as it is.
        if (FromQt(item->text()) == caption) {
            // Not blocked, so the toggled handler reports this as a change.
            item->setChecked(true);
            return;
        }
    }
}

std::string TDestBatchDBView::SelectedConvertType() const {
    for (QRadioButton* item : Items(*package_.rgConvertType))
        if (item->isChecked()) return FromQt(item->text());
    // Answers an empty string when no button is checked.
    return {};
}

}  // namespace tessaport
