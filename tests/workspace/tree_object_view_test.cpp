#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "db/table_creator.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/db_object_view.h"
#include "workspace/support/create_table_driver.h"

namespace tessaport::test {
namespace {

// Builds the view in the constructor. Every object name that the view reports through its callback
// is kept in viewed_, in the order it arrives.
class ObjectTree : public TConnectedDatabases {
protected:
    ObjectTree() {
        // The last argument is the view's callback. The first test shows that both View Table Data
        // and a double-click on a node reach it. Each call appends the selected object's name.
        view_ = std::make_unique<TDBObjectView>(*tree_, *schemaLabel_, *schemaList_, *popup_, [this] {
            viewed_.push_back(view_->SelectedObject());
        });
    }
    // The view is released here, in the body, before the base class destroys the widgets that the
    // view was built over.
    ~ObjectTree() override {
        view_.reset();
    }

    QAction& Item(const char* name) { return Child<QAction>(*popup_, name); }
    // ASSERT_NE inside a void helper returns only from this helper. The calling test goes on with
    // the current item unchanged and fails at its later checks.
    void Select(const std::string& node) {
        QTreeWidgetItem* item = Node(node);
        ASSERT_NE(item, nullptr) << node;
        tree_->setCurrentItem(item);
    }
    // An unknown node gives an empty list, so a comparison against expected names fails instead of
    // dereferencing null.
    std::vector<std::string> Children(const std::string& node) {
        std::vector<std::string> names;
        if (QTreeWidgetItem* item = Node(node); item != nullptr)
            for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
        return names;
    }

    // Creates a table through "Create Table": the dialog is filled, its
    // first OK answered with the message it gives, and the outcome read.
    std::string CreateThroughTheTree(const std::function<void(TCreateTableDriver&)>& design,
                                     const std::function<void(TCreateTableDriver&)>& fix, std::string& outcome) {
        // Holds the text of the message box that the first OK raises. Its return lets a test check
        // why a design was refused.
        std::string refused;
        // Registered before the Create Table action at the end of this helper, because that
        // trigger runs the modal dialog and returns only once the dialog is closed.
        WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
            TCreateTableDriver driver(dialog);
            design(driver);
            // Armed before the first OK so that the refusal box is answered and its text captured.
            // Marking it stopped after the click keeps it from answering boxes raised later.
            auto answer = AnswerNextMessageBox();
            Child<QPushButton>(dialog, "OKBtn").click();
            answer->stopped = true;
            refused = answer->text;
            // The fix is applied only after the refusal. The handler for the table SQL message
            // dialog is registered before the second OK so that the outcome text can be read and
            // the dialog accepted.
            fix(driver);
            WorkNextModal<TTableSqlMessageDlg>([&](TTableSqlMessageDlg& form) {
                outcome = form.Message();
                form.accept();
            });
            Child<QPushButton>(dialog, "OKBtn").click();
            // If the second OK is refused as well, the dialog is still open. Rejecting it ends the
            // modal loop so that the trigger below returns.
            if (dialog.isVisible()) dialog.reject();
        });
        Item("pmiCreateTable").trigger();
        return refused;
    }

    std::unique_ptr<TDBObjectView> view_;
    std::vector<std::string> viewed_;
};

// The first five actions belong to the view, a separator follows, and the fixture's first wizard
// item comes after it.
TEST_F(ObjectTree, FiveItemsComeAboveTheWizardItemsAndFollowTheSelection) {
    view_->Fill(*sqlite_);
    const QList<QAction*> actions = popup_->actions();
    // Needs at least seven actions: five items, the separator and one wizard item.
    ASSERT_GE(actions.size(), 7);
    const std::vector<std::pair<std::string, std::string>> expected{{"Refresh", "Refresh Object Tree"},
                                                                    {"Create Table", "Create New Table"},
                                                                    {"Drop Table", "Drop Table"},
                                                                    {"View Table Structure", "View Table Structure"},
                                                                    {"View Table Data", "View Table Data"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[static_cast<int>(i)]->text().toStdString(), expected[i].first);
        EXPECT_EQ(actions[static_cast<int>(i)]->toolTip().toStdString(), expected[i].second);
    }
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6], wizardItem_);

    sqlite_->GetConnection().ExecSql("create table t1 (a integer)");
    sqlite_->GetConnection().ExecSql("create view v1 as select a from t1");
    Item("pmiRefresh").trigger();
    EXPECT_EQ(Children("Tables"), std::vector<std::string>{"t1"});
    EXPECT_EQ(Children("Views"), std::vector<std::string>{"v1"});
    // Nothing is selected after a refresh, so Drop Table starts disabled.
    EXPECT_FALSE(Item("pmiDropTable").isEnabled());
    Select("t1");
    EXPECT_TRUE(Item("pmiDropTable").isEnabled());
    EXPECT_TRUE(Item("pmiViewTableStruct").isEnabled());
    // Selecting a table records it as the dictionary's chosen table. Selecting a view at 253
    // clears it back to an empty name.
    EXPECT_EQ(sqlite_->GetDictionary().ChosenTable, "t1");
    Select("v1");
    EXPECT_FALSE(Item("pmiDropTable").isEnabled());
    EXPECT_FALSE(Item("pmiViewTableStruct").isEnabled());
    EXPECT_EQ(sqlite_->GetDictionary().ChosenTable, "");
    Item("pmiViewTableData").trigger();
    // Emitting the signal directly stands in for a double-click. Together with the menu action,
    // the callback should record v1 twice.
    emit tree_->itemDoubleClicked(Node("v1"), 0);
    EXPECT_EQ(viewed_, (std::vector<std::string>{"v1", "v1"}));
    // The commands that need a table say so when reached without one.
    for (auto command : {&TDBObjectView::DropTableCommand, &TDBObjectView::ViewTableStructCommand}) {
        auto answer = AnswerNextMessageBox();
        (view_.get()->*command)();
        answer->stopped = true;
        EXPECT_EQ(answer->text, "Please select a table.");
    }

    view_->Clear();
    // Clear disables all five of the view's own items.
    for (const char* name : {"pmiRefresh", "pmiCreateTable", "pmiDropTable", "pmiViewTableStruct", "pmiViewTableData"})
        EXPECT_FALSE(Item(name).isEnabled()) << name;
    view_->Fill(*sqlite_);
    // A second Fill must leave the action count unchanged, so the items are not added again.
    EXPECT_EQ(popup_->actions().size(), actions.size());
    EXPECT_TRUE(Item("pmiRefresh").isEnabled());
}

TEST_F(ObjectTree, ADB2TreeListsSchemasAndAChosenSchemaRenamesTheRoot) {
    view_->Fill(*db2_);
    EXPECT_FALSE(schemaList_->isHidden());
    // Before any choice, the schema list shows the dictionary's current schema.
    EXPECT_EQ(schemaList_->currentText().toStdString(), db2_->GetDictionary().GetCurrentSchema());
    // Setting the text alone switches schema. The tree root takes the schema's name, ChosenSchema
    // is set, and Tables is reloaded from that schema.
    schemaList_->setCurrentText("HR");
    EXPECT_EQ(tree_->topLevelItem(0)->text(0).toStdString(), "HR");
    EXPECT_EQ(db2_->GetDictionary().ChosenSchema, "HR");
    EXPECT_EQ(Children("Tables"), db2_->GetDictionary().GetTables("HR"));
    EXPECT_FALSE(Children("Tables").empty());
    // Selecting a table gives visualItemRect a current item to place the menu at.
    Select(Children("Tables").front());

    // The tree with its popup menu, as the user sees it.
    host_->show();
    QApplication::processEvents();
    // The popup is not on screen, so it is grabbed on its own and painted at the centre of the
    // selected item. The canvas grows to fit both images. For example, with a 400x300 shot, the
    // menu at (120,50) and a 180x200 menu, the canvas stays 400 by max(300, 254) = 300.
    QPixmap shot = host_->grab();
    QPixmap menu = popup_->grab();
    const QRect item = tree_->visualItemRect(tree_->currentItem());
    const QPoint at = tree_->viewport()->mapTo(host_.get(), item.center());
    QPixmap composed(std::max(shot.width(), at.x() + menu.width() + 4),
                     std::max(shot.height(), at.y() + menu.height() + 4));
    composed.fill(Qt::white);
    QPainter painter(&composed);
    painter.drawPixmap(0, 0, shot);
    painter.drawPixmap(at, menu);
    painter.end();
    // TESSAPORT_BINARY_DIR comes from the build. The screenshots folder is created if it does not
    // yet exist.
    const std::filesystem::path folder = std::filesystem::path(TESSAPORT_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(composed.save(QString::fromStdString((folder / "tree_source_menu.png").string())));
    host_->hide();
}

TEST_F(ObjectTree, SqliteTreeCreatesViewsAndDropsATableWithOddNames) {
    view_->Fill(*sqlite_);
    // SQLite has no schemas, so the schema list and its label stay hidden and the root shows the
    // database file's name.
    EXPECT_TRUE(schemaList_->isHidden());
    EXPECT_TRUE(schemaLabel_->isHidden());
    EXPECT_EQ(tree_->topLevelItem(0)->text(0).toStdString(), sqlite_->GetDictionary().GetDatabaseName());
    EXPECT_NE(sqlite_->GetDictionary().GetDatabaseName().find("target.db"), std::string::npos);

    std::string outcome;
    const std::string refused = CreateThroughTheTree(
        [](TCreateTableDriver& d) {
            EXPECT_TRUE(Child<QComboBox>(*d.Columns().window(), "cbbSchema").isHidden());
            // Names with ], " and a duplicated column test quoting. The duplicate makes the first
            // OK fail with the row numbers shown at 324.
            d.SetTableName("q]\"t");
            d.AddColumn({"a]b", "INTEGER", true, true, true});
            d.AddColumn({"a]b", "TEXT"});
        },
        [](TCreateTableDriver& d) {
            // The fix renames the duplicate in row 1 to x"y and adds an index on that column,
            // which the structure view later shows.
            d.Columns().item(1, TCreateTableDlg::clmFieldName)->setText("x\"y");
            d.AddIndex("ix", "x\"y", true);
        },
        outcome);
    EXPECT_EQ(refused, "Duplicate column name \"a]b\" at row 1 and row 2");
    EXPECT_EQ(outcome, "Table created.");
    EXPECT_EQ(Children("Tables"), std::vector<std::string>{"q]\"t"});
    EXPECT_EQ(Column(*sqlite_, "select name from pragma_table_info('q]\"t') order by cid"),
              (std::vector<std::string>{"a]b", "x\"y"}));

    // SQLite tells an auto-incremented key only once it has counted a row.
    sqlite_->GetConnection().ExecSql("insert into \"q]\"\"t\" (\"x\"\"y\") values ('one')");

    // The structure, read-only: OK closes without creating anything.
    Select("q]\"t");
    bool closedWithoutCreating = false;
    std::string shownSql;
    // Registered before View Table Structure is triggered at 357. The result is computed inside
    // the callback while the dialog still exists.
    WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
        TCreateTableDriver driver(dialog);
        EXPECT_TRUE(dialog.ReadOnly());
        EXPECT_TRUE(Child<QToolButton>(dialog, "btnInsertColumn").isHidden());
        EXPECT_TRUE(Child<QToolButton>(dialog, "btnDeleteIndex").isHidden());
        // An existing table's structure shows its real names, not cleaned ones.
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtTableName").text().toStdString(), "q]\"t");
        EXPECT_EQ(driver.Cell(driver.Columns(), 0, TCreateTableDlg::clmFieldName), "a]b");
        EXPECT_EQ(driver.Cell(driver.Columns(), 1, TCreateTableDlg::clmFieldName), "x\"y");
        EXPECT_EQ(driver.Cell(driver.Indexes(), 0, TCreateTableDlg::clmColumns), "x\"y");
        EXPECT_TRUE(driver.Ticked(0, TCreateTableDlg::clmPK));
        EXPECT_TRUE(driver.Ticked(0, TCreateTableDlg::clmAutoInc));
        EXPECT_EQ(driver.Indexes().rowCount(), 1);
        EXPECT_TRUE(SaveScreenshot(dialog, "table_struct_readonly.png"));
        // Switches to the SQL view to read the generated statement, then back to the form before
        // OK.
        Child<QToolButton>(dialog, "btnChangeView").menu()->findChild<QAction*>("pmiViewSQL")->trigger();
        shownSql = Child<QPlainTextEdit>(dialog, "synSql").toPlainText().toStdString();
        Child<QToolButton>(dialog, "btnChangeView").menu()->findChild<QAction*>("pmiViewForm")->trigger();
        Child<QPushButton>(dialog, "OKBtn").click();
        closedWithoutCreating = !dialog.isVisible() && !dialog.Created();
    });
    Item("pmiViewTableStruct").trigger();
    EXPECT_TRUE(closedWithoutCreating);
    // rfind with position 0 is a starts-with check. Inside a quoted identifier the double quote is
    // written twice.
    EXPECT_EQ(shownSql.rfind("create table \"q]\"\"t\" (\n\"a]b\" integer", 0), 0U) << shownSql;
    EXPECT_NE(shownSql.find("\n[x\"y] text"), std::string::npos) << shownSql;

    // Dropping asks first; Cancel keeps the table.
    auto answer = AnswerNextMessageBox(QMessageBox::Cancel);
    Item("pmiDropTable").trigger();
    answer->stopped = true;
    EXPECT_EQ(answer->text, "Drop table q]\"t?");
    EXPECT_EQ(Children("Tables"), std::vector<std::string>{"q]\"t"});
    answer = AnswerNextMessageBox(QMessageBox::Ok);
    Item("pmiDropTable").trigger();
    answer->stopped = true;
    EXPECT_TRUE(Children("Tables").empty());
    // An empty schema name asks the SQLite dictionary for all tables. Both the tree and the
    // database must now be empty.
    EXPECT_TRUE(sqlite_->GetDictionary().GetTables("").empty());
}

TEST_F(ObjectTree, DB2TreeCreatesATableInTheChosenSchemaAndDropsIt) {
    view_->Fill(*db2_);
    // The schema is chosen before Create Table so that the dialog's schema box should open on
    // SALES.
    schemaList_->setCurrentText("SALES");
    std::string outcome;
    std::string schemaShown;
    const std::string refused = CreateThroughTheTree(
        [&](TCreateTableDriver& d) {
            schemaShown = Child<QComboBox>(*d.Columns().window(), "cbbSchema").currentText().toStdString();
            d.SetTableName("TREE_ITEMS");
            d.AddColumn({"ID", "integer", true, true});
            // A clob column marked as part of the key is refused with the message checked at 393.
            d.AddColumn({"NOTE", "clob", false, true});
        },
        [](TCreateTableDriver& d) {
            // The fix unticks the key on NOTE and adds a PRICE column with a default of 0.
            d.Columns().item(1, TCreateTableDlg::clmPK)->setCheckState(Qt::Unchecked);
            d.AddColumn({"PRICE", "decimal(18, 2)", false, false, false, "0"});
        },
        outcome);
    EXPECT_EQ(schemaShown, "SALES");
    EXPECT_EQ(refused, "can not set primary key to data type clob");
    EXPECT_EQ(outcome, "Table created.");
    const std::vector<std::string> tables = db2_->GetDictionary().GetTables("SALES");
    EXPECT_NE(std::find(tables.begin(), tables.end(), "TREE_ITEMS"), tables.end());
    // The tree lists the schema's tables in the same order as the dictionary.
    EXPECT_EQ(Children("Tables"), tables);
    const TTableInfo info = db2_->GetDictionary().GetTableInfo("SALES", "TREE_ITEMS");
    EXPECT_EQ(info.FieldNames, (std::vector<std::string>{"ID", "NOTE", "PRICE"}));

    Select("TREE_ITEMS");
    auto answer = AnswerNextMessageBox(QMessageBox::Ok);
    Item("pmiDropTable").trigger();
    answer->stopped = true;
    EXPECT_EQ(answer->text, "Drop table TREE_ITEMS?");
    const std::vector<std::string> after = db2_->GetDictionary().GetTables("SALES");
    EXPECT_EQ(std::find(after.begin(), after.end(), "TREE_ITEMS"), after.end());
}

TEST_F(ObjectTree, TheTargetTreeShowsTablesAndViews) {
    sqlite_->GetConnection().ExecSql("create table customers (id integer primary key, name text)");
    sqlite_->GetConnection().ExecSql("create table orders (id integer primary key, customer integer)");
    sqlite_->GetConnection().ExecSql("create view big_orders as select * from orders");
    view_->Fill(*sqlite_);
    tree_->expandAll();
    // Room for the whole file path of the root.
    host_->resize(tree_->fontMetrics().horizontalAdvance(tree_->topLevelItem(0)->text(0)) + 100, 300);
    Select("orders");
    ASSERT_TRUE(SaveScreenshot(*host_, "tree_target.png"));
    host_->hide();
}

}  // namespace
}  // namespace tessaport::test
