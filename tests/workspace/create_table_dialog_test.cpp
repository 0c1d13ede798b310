/*
 * Tests TCreateTableDlg on its own. A table creator is built by kind and given the connection's
 * executor, then attached to the dialog; the dialog's schemas are filled from the dictionary, in
 * that order, before a TCreateTableDriver fills the grids. The tests cover the order of OK's
 * design checks, the cleaning of proposed column names, the links between the Not Null, key and
 * auto-increment ticks, the quoting of odd names in both dialects, a statement the database
 * refuses, the SQL view, and the query type mapping helper. Message boxes and modal dialogs are
 * answered by handlers armed before the click that shows them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <vector>

#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "platform/name_value_list.h"
#include "workspace/create_table/create_table_command.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/support/create_table_driver.h"

namespace tessaport::test {
namespace {

class CreateTableDialog : public TConnectedDatabases {
protected:
    // The fixture's dialog is prepared in the same order each per-case dialog below follows.
    CreateTableDialog() {
        creator_ = CreateTableCreator("Sqlite");
        creator_->SetExecutor(&sqlite_->GetSqlExecutor());
        dialog_.SetCreator(creator_.get());
        dialog_.PrepareSchemas(sqlite_->GetDictionary());
    }

    // What a click on OK says.
    std::string OkMessage() {
        auto answer = AnswerNextMessageBox();
        Child<QPushButton>(dialog_, "OKBtn").click();
        answer->stopped = true;
        // An empty string means OK showed no message box.
        return answer->shown ? answer->text : "";
    }

    std::unique_ptr<TTableCreator> creator_;
    TCreateTableDlg dialog_;
    TCreateTableDriver driver_{dialog_};
};

// Each case builds one faulty design in a fresh dialog, and the expected text is the first fault
// found, so the cases follow the order of the checks.
TEST_F(CreateTableDialog, OkShowsTheFirstDesignFaultAndCreatesNothing) {
    using TDesign = std::function<void(TCreateTableDriver&)>;
    const TColumnRow id{"id", "INTEGER", true, true};
    const struct {
        TDesign design;
        std::string message;
    } cases[] = {
        {[](TCreateTableDriver&) {}, "Please input Table Name"},
        {[](TCreateTableDriver& d) { d.SetTableName("t-1"); }, "Table Name can not contain char \" -  \"."},
        {[](TCreateTableDriver& d) { d.SetTableName("t"); }, "No Field, Please add"},
        {[](TCreateTableDriver& d) {
             d.SetTableName("t");
             // A name made only of spaces counts as missing; rows are numbered from 1.
             d.AddColumn({"  ", "INTEGER"});
         },
         "Please input Field Name, Row: 1"},
        {[](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn({"a.b", "INTEGER"});
         },
         "Field Name can not contain char \" .  \". Row: 1"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             d.AddColumn({"name", ""});
         },
         "Please select Data Type, Row: 2"},
        // A type goes into the statement as typed: anything but a type's
        // shape is refused before it could run.
        {[](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn({"a", "integer); drop table x; --"});
         },
         "Data Type \"integer); drop table x; --\" is not a type name, Row: 1"},
        {[](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn({"a", "blob", true, true});
         },
         "can not set primary key to data type blob"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             d.AddColumn({"name", "TEXT"});
             // "id " with a trailing space is reported as a duplicate of "id", so names are
             // compared after trimming.
             d.AddColumn({"id ", "TEXT"});
         },
         "Duplicate column name \"id\" at row 1 and row 3"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             d.AddIndex("", "id", true);
         },
         "Please input Index Name, Row: 1"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             d.AddIndex("ix#", "id", true);
         },
         "Index Name can not contain char \" #  \". Row: 1"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             // An index columns entry made only of a space counts as missing.
             d.AddIndex("ix", " ", true);
         },
         "Please input Columns, Row: 1"},
        {[&id](TCreateTableDriver& d) {
             d.SetTableName("t");
             d.AddColumn(id);
             d.AddIndex("ix", "id", true);
             d.AddIndex("ix", "id", false);
         },
         "Duplicate index name \"ix\" at row 1 and row 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh dialog for each case keeps one case's rows from carrying over into the next.
        TCreateTableDlg dialog;
        dialog.SetCreator(creator_.get());
        dialog.PrepareSchemas(sqlite_->GetDictionary());
        TCreateTableDriver driver(dialog);
        c.design(driver);
        auto answer = AnswerNextMessageBox();
        Child<QPushButton>(dialog, "OKBtn").click();
        answer->stopped = true;
        EXPECT_EQ(answer->text, c.message);
        EXPECT_FALSE(dialog.Created());
    }
    // None of the refused designs created a table.
    EXPECT_TRUE(sqlite_->GetDictionary().GetTables("").empty());
}

TEST_F(CreateTableDialog, ProposedColumnsAreCleanedAndMadeUnique) {
    // The four names collide once cleaned: spaces, hyphens and dots become underscores, and
    // brackets and quotes are dropped.
    const TNameValueList columns{{"order id", "INTEGER"}, {"Order-Id", ""}, {"order.id", "TEXT"}, {"[x\"y]", "REAL"}};
    dialog_.SetColumnList(&columns);
    dialog_.FillColumns();
    QTableWidget& grid = driver_.Columns();
    ASSERT_EQ(grid.rowCount(), 4);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"order_id", "INTEGER"}, {"Order_Id_1", "NVARCHAR(255)"}, {"order_id_1_1", "TEXT"}, {"xy", "REAL"}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(driver_.Cell(grid, row, TCreateTableDlg::clmFieldName), expected[static_cast<size_t>(row)].first);
        EXPECT_EQ(driver_.Cell(grid, row, TCreateTableDlg::clmDataType), expected[static_cast<size_t>(row)].second);
    }
}

TEST_F(CreateTableDialog, ClearingNotNullClearsKeyAndAutoIncrement) {
    driver_.AddColumn({"id", "INTEGER", true, true, true});
    ASSERT_TRUE(driver_.Ticked(0, TCreateTableDlg::clmPK));
    // Unticking Not Null clears both key and auto-increment, and ticking Not Null again does not
    // bring the key back.
    driver_.Columns().item(0, TCreateTableDlg::clmNotNull)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(driver_.Ticked(0, TCreateTableDlg::clmPK));
    EXPECT_FALSE(driver_.Ticked(0, TCreateTableDlg::clmAutoInc));
    driver_.Columns().item(0, TCreateTableDlg::clmNotNull)->setCheckState(Qt::Checked);
    EXPECT_FALSE(driver_.Ticked(0, TCreateTableDlg::clmPK));
}

TEST_F(CreateTableDialog, DeleteWithoutASelectedRowSaysWhichKind) {
    driver_.AddColumn({"id", "INTEGER"});
    driver_.AddIndex("ix", "id", true);
    // Both grids get the same check. With no current cell the kind-specific message is shown and
    // nothing is deleted; with cell (0,0) current, the row is deleted without a message.
    for (auto [grid, button, message] :
         {std::tuple{&driver_.Columns(), "btnDeleteColumn", "Please select the COLUMN you want to delete."},
          std::tuple{&driver_.Indexes(), "btnDeleteIndex", "Please select the INDEX you want to delete."}}) {
        // (-1, -1) clears the grid's current cell.
        grid->setCurrentCell(-1, -1);
        auto answer = AnswerNextMessageBox();
        Child<QToolButton>(dialog_, button).click();
        answer->stopped = true;
        EXPECT_EQ(answer->text, message);
        EXPECT_EQ(grid->rowCount(), 1);
        grid->setCurrentCell(0, 0);
        Child<QToolButton>(dialog_, button).click();
        EXPECT_EQ(grid->rowCount(), 0);
    }
}

TEST_F(CreateTableDialog, NamesWithBracketsAndQuotesAreQuotedNotRun) {
    driver_.SetTableName("odd]name\"s");
    driver_.AddColumn({"a]b", "INTEGER", true, true});
    // The default value contains an apostrophe, which SQLite stores doubled as 'it''s'.
    driver_.AddColumn({"x\"y", "TEXT", false, false, false, "it's"});
    driver_.AddIndex("ix\"q", "x\"y", false);
    std::string message;
    std::string sql;
    WorkNextModal<TTableSqlMessageDlg>([&](TTableSqlMessageDlg& form) {
        message = form.Message();
        sql = form.Sql();
        form.accept();
    });
    EXPECT_EQ(OkMessage(), "");
    EXPECT_EQ(message, "Table created.");
    EXPECT_TRUE(dialog_.Created());
    // A name that contains a bracket is put in double quotes with its quote doubled, whereas the
    // plain names in the SQL view are bracketed.
    EXPECT_NE(sql.find("create table \"odd]name\"\"s\""), std::string::npos) << sql;
    EXPECT_EQ(sqlite_->GetDictionary().GetTables(""), std::vector<std::string>{"odd]name\"s"});
    EXPECT_EQ(Column(*sqlite_, "select name from pragma_table_info('odd]name\"s') order by cid"),
              (std::vector<std::string>{"a]b", "x\"y"}));
    EXPECT_EQ(Column(*sqlite_, "select dflt_value from pragma_table_info('odd]name\"s') where cid = 1"),
              std::vector<std::string>{"'it''s'"});
    // The index with a quote in its name was created too.
    EXPECT_EQ(Column(*sqlite_, "select count(*) from sqlite_master where type = 'index'"),
              std::vector<std::string>{"1"});

    // Shown again and closed with the window's own key: nothing created.
    WorkNextModal<TCreateTableDlg>([](TCreateTableDlg& shown) { shown.reject(); });
    dialog_.exec();
    EXPECT_FALSE(dialog_.Created());
}

// Names typed with a closing bracket or a double quote are quoted by each
// dialect and come back from the catalogue as they were typed.
TEST_F(CreateTableDialog, BracketsAndQuotesInTypedNamesReachBothDatabases) {
    const struct {
        TDBObjectFactory* factory;
        const char* kind;
        const char* schema;
        const char* textType;
    } cases[] = {{sqlite_.get(), "Sqlite", "", "TEXT"}, {db2_.get(), "DB2", "SALES", "VARCHAR(20)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto creator = CreateTableCreator(c.kind);
        creator->SetExecutor(&c.factory->GetSqlExecutor());
        TCreateTableDlg dialog;
        dialog.SetCreator(creator.get());
        dialog.PrepareSchemas(c.factory->GetDictionary());
        // The schema is chosen after PrepareSchemas has filled the list.
        dialog.SetSchema(c.schema);
        TCreateTableDriver driver(dialog);
        driver.SetTableName("q]\"t");
        driver.AddColumn({"a]b", "INTEGER", true, true});
        driver.AddColumn({"x\"y", c.textType});
        std::string message;
        WorkNextModal<TTableSqlMessageDlg>([&](TTableSqlMessageDlg& form) {
            message = form.Message();
            form.accept();
        });
        Child<QPushButton>(dialog, "OKBtn").click();
        EXPECT_EQ(message, "Table created.");
        ASSERT_TRUE(dialog.Created());
        const TTableInfo info = c.factory->GetDictionary().GetTableInfo(c.schema, "q]\"t");
        EXPECT_EQ(info.FieldNames, (std::vector<std::string>{"a]b", "x\"y"}));
        const TDBHelper& helper = c.factory->GetDictionary().Helper();
        // The table is reached again through the dictionary helper's quoting, proving the names
        // round-trip; it is then dropped so the DB2 database is left as it was.
        const std::string table = helper.QualifiedName(c.schema, "q]\"t");
        c.factory->GetConnection().ExecSql("insert into " + table + " values (1, 'one')");
        EXPECT_EQ(Column(*c.factory, "select " + helper.QuoteName("x\"y") + " from " + table), std::vector<std::string>{"one"});
        c.factory->GetConnection().ExecSql("drop table " + table);
    }
}

TEST_F(CreateTableDialog, ARefusedStatementRaisesAndLeavesTheDialogOpenWithoutCreating) {
    sqlite_->GetConnection().ExecSql("create table taken (a integer)");
    driver_.SetTableName("taken");
    driver_.AddColumn({"a", "INTEGER"});
    // The design passes validation; the failure comes only when the statement runs, and the
    // exception escapes Create.
    ASSERT_TRUE(dialog_.Validate());
    EXPECT_THROW(dialog_.Create(), std::exception);
    EXPECT_FALSE(dialog_.Created());
    // After the failure the dialog is still open, and Cancel leaves nothing created.
    Child<QPushButton>(dialog_, "CancelBtn").click();
    EXPECT_FALSE(dialog_.Created());
}

TEST_F(CreateTableDialog, ViewSqlShowsTheStatementsWithoutChecksAndViewFormGoesBack) {
    driver_.SetTableName("people");
    driver_.AddColumn({"id", "INTEGER", true, true, true});
    driver_.AddColumn({"name", "NVARCHAR(255)", true});
    driver_.AddColumn({"born", "DATE", false, false, false, "2000-01-01"});
    driver_.AddIndex("ix_name", "name", true);
    auto& button = Child<QToolButton>(dialog_, "btnChangeView");
    ASSERT_TRUE(SaveScreenshot(dialog_, "create_table.png"));
    // The view menu's actions are found by object name and triggered directly.
    button.menu()->findChild<QAction*>("pmiViewSQL")->trigger();
    EXPECT_EQ(button.text(), "View SQL");
    EXPECT_TRUE(Child<QWidget>(dialog_, "pnlDesign").isHidden());
    const std::string sql = Child<QPlainTextEdit>(dialog_, "synSql").toPlainText().toStdString();
    // The exact text shows the bracket quoting, the trailing spaces after the column options, and
    // the index name formed from the index name, an underscore and the table name.
    EXPECT_EQ(sql,
              "create table [people] (\n"
              "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\n"
              "[name] NVARCHAR(255) not null ,\n"
              "[born] DATE DEFAULT '2000-01-01' \n"
              ")\n"
              "create unique index ix_name_people on [people] ([name])\n");
    ASSERT_TRUE(SaveScreenshot(dialog_, "create_table_sql.png"));
    button.menu()->findChild<QAction*>("pmiViewForm")->trigger();
    EXPECT_EQ(button.text(), "View Form");
    EXPECT_FALSE(Child<QWidget>(dialog_, "pnlDesign").isHidden());
    EXPECT_TRUE(Child<QWidget>(dialog_, "pnlSql").isHidden());
    dialog_.hide();
}

// The table made is the one the form shows: "Not Null" where ticked, a key
// ticks its "Not Null", and DB2's CURRENT TIMESTAMP default stays the clock.
TEST_F(CreateTableDialog, CreatesWhatTheFormShows) {
    driver_.SetTableName("shown");
    // The key column is not ticked Not Null here; the check below shows that ticking the key
    // ticked it.
    driver_.AddColumn({"id", "INTEGER", false, true});
    driver_.AddColumn({"name", "NVARCHAR(255)", true});
    driver_.AddColumn({"note", "NVARCHAR(255)"});
    driver_.AddColumn({"stamp", "DATETIME", false, false, false, "CURRENT TIMESTAMP"});
    EXPECT_TRUE(driver_.Ticked(0, TCreateTableDlg::clmNotNull));
    ASSERT_TRUE(dialog_.Validate());
    // The queued call runs once the event loop turns, closing the SQL message form that Create
    // shows so that Create can return.
    QTimer::singleShot(0, [this] { dialog_.SqlMessageForm().close(); });
    ASSERT_TRUE(dialog_.Create());
    EXPECT_EQ(Column(*sqlite_, "select name || ':' || \"notnull\" || ':' || ifnull(dflt_value, '') "
                               "from pragma_table_info('shown') order by cid"),
              (std::vector<std::string>{"id:1:", "name:1:", "note:0:", "stamp:0:CURRENT_TIMESTAMP"}));
    sqlite_->GetConnection().ExecSql("insert into shown(id, name) values (1, 'a')");
    // Comparing stamp with datetime(stamp) gives 1 only when the default filled in a well-formed
    // date-time text.
    const std::vector<std::string> stamp = Column(*sqlite_, "select stamp = datetime(stamp) from shown");
    EXPECT_EQ(stamp, std::vector<std::string>{"1"});
}

TEST_F(CreateTableDialog, TheDestinationHelperMapsQueryColumnsToTheTargetsTypes) {
    TTableCreateHelper helper;
    // The source's field type names are mapped to types of the named target kind, one entry per
    // column.
    helper.MapQueryColumns(TNameValueList{{"ID", "ftInteger"}, {"NAME", "ftString"}}, "Sqlite");
    ASSERT_EQ(helper.MappedColumns.Count(), 2U);
    EXPECT_FALSE(helper.MappedColumns.Value("ID").empty());
    EXPECT_NE(helper.MappedColumns.Value("ID"), helper.MappedColumns.Value("NAME"));
}

}  // namespace
}  // namespace tessaport::test
