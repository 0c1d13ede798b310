/*
 * Drives one object tree: Fill binds a factory, fills the schema list, builds the root with its
 * Tables and Views folders, loads their names for the current schema and enables the popup
 * commands. Commands that run statements first take a lease on the connection, and say who holds
 * it when it is busy. The dictionary's chosen schema and table follow the user's picks. Clear
 * unbinds everything and disables the commands.
 */
#include "workspace/db_object_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTreeWidget>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/sql_executor.h"
#include "db/table_creator.h"
#include "workspace/create_table/create_table_command.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/qt_text.h"
#include "workspace/wait_cursor.h"

namespace tessaport {

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaList, QMenu& popup,
                             TViewData viewData)
    : tree_(tree),
      schemaLabel_(schemaLabel),
      schemaList_(schemaList),
      popup_(popup),
      viewData_(std::move(viewData)),
      executor_(std::make_unique<TUniSqlExecutor>()),
      structDialog_(std::make_unique<TCreateTableDlg>(tree.window())) {
    structDialog_->SetReadOnly();
}

TDBObjectView::~TDBObjectView() = default;

// Counts ancestors: the database root is 0, the Tables and Views folders 1, and their table and
// view nodes 2.
int TDBObjectView::LevelOf(const QTreeWidgetItem& item) {
    int level = 0;
    for (const QTreeWidgetItem* parent = item.parent(); parent != nullptr; parent = parent->parent()) ++level;
    return level;
}

void TDBObjectView::Fill(TDBObjectFactory& factory) {
    factory_ = &factory;
    dictionary_ = &factory.GetDictionary();
    executor_->SetConnection(&factory.GetConnection());
    // Signals are connected only on the first Fill, so a later Fill for another database does not
    // call each slot twice.
    if (!hooked_) {
        connect(&schemaList_, &QComboBox::currentTextChanged, this, &TDBObjectView::SchemaChanged);
        connect(&tree_, &QTreeWidget::currentItemChanged, this, &TDBObjectView::SelectionChanged);
        connect(&tree_, &QTreeWidget::itemDoubleClicked, this, &TDBObjectView::ViewTableDataCommand);
        hooked_ = true;
    }
    // Order matters: the schema list is set before LoadNodes reads CurrentSchema, and SetupTree
    // creates the folders LoadNodes fills.
    FillSchemas();
    SetupTree();
    LoadNodes();
    EnableMenuItems(true);
    UpdateTableItems();
}

void TDBObjectView::CreateMenuItems() {
    // Runs once: a set refresh_ marks the actions as built. Each action goes before the popup's
    // original first action, so the five keep this order above whatever the menu held, with a
    // separator between.
    if (refresh_ != nullptr) return;
    struct TItem {
        // A reference to the member pointer, so the loop stores each new action in its field.
        QAction*& action;
        const char* name;
        const char* caption;
        const char* hint;
        void (TDBObjectView::*command)();
    };
    const TItem items[] = {
        {refresh_, "pmiRefresh", "Refresh", "Refresh Object Tree", &TDBObjectView::RefreshCommand},
        {createTable_, "pmiCreateTable", "Create Table", "Create New Table", &TDBObjectView::CreateTableCommand},
        {dropTable_, "pmiDropTable", "Drop Table", "Drop Table", &TDBObjectView::DropTableCommand},
        {viewStruct_, "pmiViewTableStruct", "View Table Structure", "View Table Structure",
         &TDBObjectView::ViewTableStructCommand},
        {viewDataItem_, "pmiViewTableData", "View Table Data", "View Table Data", &TDBObjectView::ViewTableDataCommand},
    };
    QAction* first = popup_.actions().isEmpty() ? nullptr : popup_.actions().first();
    for (const TItem& item : items) {
        item.action = new QAction(tr(item.caption), &popup_);
        item.action->setObjectName(item.name);
        item.action->setToolTip(tr(item.hint));
        item.action->setStatusTip(tr(item.hint));
        connect(item.action, &QAction::triggered, this, item.command);
        popup_.insertAction(first, item.action);
    }
    if (first != nullptr) popup_.insertSeparator(first);
    popup_.setToolTipsVisible(true);
}

void TDBObjectView::EnableMenuItems(bool enabled) {
    for (QAction* action : {refresh_, createTable_, dropTable_, viewStruct_, viewDataItem_})
        if (action != nullptr) action->setEnabled(enabled);
}

// Drop Table and View Table Structure need a table node selected.
void TDBObjectView::UpdateTableItems() {
    if (dropTable_ == nullptr || factory_ == nullptr) return;
    const bool table = !SelectedTable().empty();
    dropTable_->setEnabled(table);
    viewStruct_->setEnabled(table);
}

void TDBObjectView::Inform(const std::string& text) {
    QMessageBox::information(tree_.window(), tr("Tessaport"), ToQt(text));
}

// TryTake gives an empty lease when the connection is busy; the connection stays held while the
// caller keeps the returned lease.
TConnectionLease TDBObjectView::LeaseOrSay() {
    TDBConnection& connection = factory_->GetConnection();
    TConnectionLease lease = TConnectionLease::TryTake(connection, "the " + connection.Label() + " tree");
    if (!lease) Inform(TConnectionLease::BusyText(connection));
    return lease;
}

void TDBObjectView::RefreshCommand() {
    if (factory_ == nullptr) return;
    // The lease lasts only for the if statement, so LoadNodes runs while holding it.
    if (const TConnectionLease lease = LeaseOrSay()) LoadNodes();
}

void TDBObjectView::CreateTableCommand() {
    if (factory_ == nullptr) return;
    // This temporary lease only checks that the connection is free and is released at the end of
    // the statement, before the creator runs; a new lease is taken afterwards to reload the tree.
    if (!LeaseOrSay()) return;
    TNewTableCreator creator;
    creator.Execute(*factory_);
    if (const TConnectionLease lease = LeaseOrSay()) LoadNodes();
}

std::string TDBObjectView::TableOrSay() {
    std::string table = SelectedTable();
    if (table.empty()) Inform("Please select a table.");
    return table;
}

void TDBObjectView::DropTableCommand() {
    const std::string table = TableOrSay();
    if (table.empty()) return;
    const auto answer = QMessageBox::question(tree_.window(), tr("Confirm"), ToQt("Drop table " + table + "?"),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    const TConnectionLease lease = LeaseOrSay();
    if (!lease) return;
    // The name is qualified with the schema showing in the list, in the form the dictionary gives;
    // the reload below runs under the same lease.
    executor_->Execute("drop table " + dictionary_->QualifiedTableName(CurrentSchema(), table));
    LoadNodes();
}

void TDBObjectView::ViewTableStructCommand() {
    const std::string table = TableOrSay();
    if (table.empty()) return;
    TTableInfo info;
    {
        const TConnectionLease lease = LeaseOrSay();
        if (!lease) return;
        info = dictionary_->GetTableInfo(CurrentSchema(), table);
    }
    // The creator lives only for this call, so the dialog's pointer to it is cleared after exec.
    const std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory_->GetDBType());
    structDialog_->SetCreator(creator.get());
    structDialog_->PrepareSchemas(*dictionary_);
    structDialog_->ShowTableInfo(info);
    structDialog_->exec();
    structDialog_->SetCreator(nullptr);
}

void TDBObjectView::ViewTableDataCommand() {
    if (viewData_) viewData_();
}

void TDBObjectView::Clear() {
    // Blocking signals keeps clear() from reaching SchemaChanged.
    const QSignalBlocker block(schemaList_);
    schemaList_.clear();
    schemaList_.setEnabled(false);
    tree_.clear();
    tables_ = nullptr;
    views_ = nullptr;
    factory_ = nullptr;
    dictionary_ = nullptr;
    EnableMenuItems(false);
}

void TDBObjectView::FillSchemas() {
    // With signals blocked, filling the list and setting its current text do not reach
    // SchemaChanged, so the chosen schema is set directly at the end.
    const QSignalBlocker block(schemaList_);
    schemaList_.clear();
    const bool schemas = dictionary_->SupportsSchemas();
    schemaLabel_.setVisible(schemas);
    schemaList_.setVisible(schemas);
    if (!schemas) return;
    for (const std::string& schema : dictionary_->GetSchemas()) schemaList_.addItem(ToQt(schema));
    // If the dictionary's current schema is not listed, the first entry, current since it was
    // added, stays current.
    schemaList_.setCurrentText(ToQt(dictionary_->GetCurrentSchema()));
    schemaList_.setEnabled(true);
    dictionary_->ChosenSchema = FromQt(schemaList_.currentText());
}

void TDBObjectView::SetupTree() {
    CreateMenuItems();
    tree_.clear();
    const QStyle& style = *QApplication::style();
    auto* root = new QTreeWidgetItem(&tree_, QStringList(ToQt(dictionary_->GetDatabaseName())));
    root->setIcon(0, style.standardIcon(QStyle::SP_DriveHDIcon));
    tables_ = new QTreeWidgetItem(root, QStringList(tr("Tables")));
    tables_->setIcon(0, style.standardIcon(QStyle::SP_DirIcon));
    tables_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    views_ = new QTreeWidgetItem(root, QStringList(tr("Views")));
    views_->setIcon(0, style.standardIcon(QStyle::SP_DirLinkIcon));
    views_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TDBObjectView::LoadNodes() {
    // Does nothing before SetupTree has created the folders, or after Clear.
    if (dictionary_ == nullptr || tables_ == nullptr) return;
    const TWaitCursor wait;
    const std::string schema = CurrentSchema();
    const QStyle& style = *QApplication::style();
    // takeChildren detaches the old nodes and qDeleteAll frees them, since detached items have no
    // owner.
    qDeleteAll(tables_->takeChildren());
    for (const std::string& table : dictionary_->GetTables(schema)) {
        auto* node = new QTreeWidgetItem(tables_, QStringList(ToQt(table)));
        node->setIcon(0, style.standardIcon(QStyle::SP_FileIcon));
    }
    tables_->parent()->setExpanded(true);
    qDeleteAll(views_->takeChildren());
    for (const std::string& view : dictionary_->GetViews(schema)) {
        auto* node = new QTreeWidgetItem(views_, QStringList(ToQt(view)));
        node->setIcon(0, style.standardIcon(QStyle::SP_FileLinkIcon));
    }
    tree_.scrollToTop();
}

void TDBObjectView::SchemaChanged() {
    // The root's caption becomes the schema name, and the dictionary learns the choice before the
    // tree is reloaded under a lease.
    if (dictionary_ == nullptr || tables_ == nullptr) return;
    tables_->parent()->setText(0, schemaList_.currentText());
    dictionary_->ChosenSchema = FromQt(schemaList_.currentText());
    if (const TConnectionLease lease = LeaseOrSay()) LoadNodes();
}

void TDBObjectView::SelectionChanged() {
    UpdateTableItems();
    // Keeps the dictionary's chosen table in step with the tree; it is empty for any node that is
    // not a table.
    if (dictionary_ != nullptr) dictionary_->ChosenTable = SelectedTable();
}

std::string TDBObjectView::SelectedTable() const {
    const QTreeWidgetItem* item = tree_.currentItem();
    // Only a level 2 node under the Tables folder counts, so a view or a folder gives empty.
    if (item == nullptr || LevelOf(*item) != 2 || item->parent() != tables_) return {};
    return FromQt(item->text(0));
}

std::string TDBObjectView::SelectedObject() const {
    const QTreeWidgetItem* item = tree_.currentItem();
    if (item == nullptr || LevelOf(*item) != 2) return {};
    return FromQt(item->text(0));
}

std::string TDBObjectView::CurrentSchema() const {
    // Empty for a database without schemas, where FillSchemas leaves the list cleared.
    return FromQt(schemaList_.currentText());
}

}  // namespace tessaport
