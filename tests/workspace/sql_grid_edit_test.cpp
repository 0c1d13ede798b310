// Editing a query's rows in the SQL window's grid, as a user would: through
// the navigator's buttons and the cell editor, on SQLite and on the DB2
// stand-in, each write read back over a connection of its own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

#include "db/access/db_access.h"
#include "db/db_object_factory.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_edit_source.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {
namespace {

// One database with a table of people whose name may not be NULL.
struct TEditCase {
    // Used in SCOPED_TRACE, and its "SQLite" prefix picks out the cases whose error wording is
    // checked.
    const char* name;
    // Gives the connection that both Prepare and the form use.
    std::function<TDBObjectFactory&()> factory;
    // Opens a second connection to the same database, so each check reads what was written rather
    // than what the form holds.
    std::function<std::unique_ptr<TDBConnection>()> freshConnection;
    const char* table;  // as the queries write it
    // Prepare inserts its values by position, so the columns must be id, name and note, in that
    // order.
    const char* create;
    const char* newId;  // typed into a new row; empty: the database gives it
};

// Each test gets a new temporary directory, a new SQLite file and a new connection to the DB2
// database that TDb2Standin shares across tests.
class SqlGridEdit : public testing::Test {
protected:
    // Runs once for the suite: the Qt application must exist before any form is made, and
    // TDb2Standin::Shared is set up here before any test configures a connection with it.
    static void SetUpTestSuite() {
        QtTestApp();
        StartCoreForTests();
        TDb2Standin::Shared();
    }

    // Both factories are connected before a test body runs; ForceCreateDatabase lets SQLite create
    // the file in the new directory.
    SqlGridEdit() {
        sqlite_ = std::make_unique<TDBObjectFactory>("Sqlite");
        TDBConnection& target = sqlite_->GetConnection();
        target.SetDatabase(SqliteFile());
        target.SetOption("ForceCreateDatabase", "True");
        target.Connect();
        db2_ = std::make_unique<TDBObjectFactory>("DB2");
        TDb2Standin::Shared().Configure(db2_->GetConnection());
        db2_->GetConnection().Connect();
    }

    // The DB2 database outlives the test, so its tables are dropped here, while the SQLite file
    // goes with the directory; each drop has its own try because a test may not have made that
    // table.
    ~SqlGridEdit() override {
        for (const char* drop :
             {"drop table SALES.GRID_PEOPLE", "drop table SALES.GRID_NOKEY", "drop table SALES.GRID_UNIQUE"}) {
            try {
                db2_->GetConnection().ExecSql(drop);
            } catch (const std::exception&) {
                // Not made by this test.
            }
        }
    }

    std::string SqliteFile() const { return (dir_.Path() / "target.db").string(); }

    // A connection of its own, apart from the factory's connection that the form uses.
    std::unique_ptr<TDBConnection> FreshSqlite() const {
        auto connection = CreateConnection("SQLite");
        connection->SetDatabase(SqliteFile());
        connection->Connect();
        return connection;
    }

    // The SQLite cases with an integer primary key leave newId empty, so SQLite gives the new row
    // 3, the key after 1 and 2; the DB2 and rowid cases must have the 3 typed in.
    std::vector<TEditCase> Cases() {
        return {
            {"SQLite", [this]() -> TDBObjectFactory& { return *sqlite_; },
             [this] { return FreshSqlite(); },
             "people", "create table people (id integer primary key, name varchar(20) not null, note text)", ""},
            {"DB2 stand-in", [this]() -> TDBObjectFactory& { return *db2_; },
             [] { return TDb2Standin::Shared().Connect(); }, "SALES.GRID_PEOPLE",
             "create table SALES.GRID_PEOPLE (ID integer not null primary key, NAME varchar(20) not null, "
             "NOTE varchar(40))", "3"},
            // No key of its own: SQLite's rowid finds the rows.
            {"SQLite rowid", [this]() -> TDBObjectFactory& { return *sqlite_; },
             [this] { return FreshSqlite(); },
             "loose_people", "create table loose_people (id integer, name varchar(20) not null, note text)", "3"},
            // A name that square brackets cannot quote.
            {"SQLite odd name", [this]() -> TDBObjectFactory& { return *sqlite_; }, [this] { return FreshSqlite(); },
             "\"odd]\"\"people\"",
             "create table \"odd]\"\"people\" (id integer primary key, name varchar(20) not null, note text)", ""},
        };
    }

    // Each test relies on these two rows: 1 Ann 'first' and 2 Bob with a NULL note.
    static void Prepare(const TEditCase& c) {
        TDBConnection& connection = c.factory().GetConnection();
        connection.ExecSql(c.create);
        connection.ExecSql(std::string("insert into ") + c.table + " values (1, 'Ann', 'first'), (2, 'Bob', null)");
    }

    // The signal is connected before the run starts; the loop is entered only while the form still
    // reports Running, so a run that has already finished cannot leave it waiting.
    static void Run(TSqlForm& form, const std::string& sql) {
        form.SetSqlText(sql);
        QEventLoop loop;
        QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
        form.actRunSqlExecute();
        if (form.Running()) loop.exec();
    }

    // Finds the action among the form's children by its object name.
    static QAction& Command(TSqlForm& form, const char* name) { return Child<QAction>(form, name); }

    // Opens the cell's editor as a double click does and types the text.
    static QLineEdit& Type(TSqlForm& form, int row, int column, const QString& text) {
        TPanDBGrid& grid = form.Grid();
        const QModelIndex cell = grid.model()->index(row, column);
        // Moving the current cell can close an open editor; the deferred delete is flushed so that
        // CellEditor sees it gone before deciding whether to open a new one.
        grid.setCurrentIndex(cell);
        // An editor closed by the move goes once the event loop turns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (grid.CellEditor() == nullptr) grid.edit(cell);
        auto& editor = Child<QLineEdit>(grid, "edtCell");
        // selectAll before insert replaces the whole text of the cell, so an empty text empties
        // the cell.
        editor.selectAll();
        editor.insert(text);
        return editor;
    }

    // Clicks a command and answers the message box it may show; what the
    // box said, or "" when none came.
    static std::string Click(TSqlForm& form, const char* name, QMessageBox::StandardButton button = QMessageBox::NoButton) {
        // The answer is armed before the trigger and stopped after it, so it cannot answer a box
        // that some later step shows.
        auto answer = AnswerNextMessageBox(button);
        Command(form, name).trigger();
        answer->stopped = true;
        return answer->shown ? answer->text : "";
    }

    static std::string Cell(TSqlForm& form, int row, int column) {
        return form.Result()->data(form.Result()->index(row, column)).toString().toStdString();
    }

    // The text of the first value of a query, or "<none>" without a row.
    static std::string Value(TDBConnection& connection, const std::string& sql) {
        auto statement = connection.CreateStatement();
        statement->SetSql(sql);
        statement->Execute();
        if (statement->Eof()) return "<none>";
        return statement->IsNull(0) ? "<null>" : std::string(statement->Text(0));
    }

    // Declared before the factories, so it is destroyed after them: the connections close before
    // the directory and its database file are removed.
    TTempDir dir_{"sql-grid-edit"};
    std::unique_ptr<TDBObjectFactory> sqlite_;
    std::unique_ptr<TDBObjectFactory> db2_;
};

// All cases run in one test, each on its own table, and the form is made anew for each case.
TEST_F(SqlGridEdit, EditsInsertsAndDeletesAreWrittenAndShownAtOnce) {
    const std::vector<TEditCase> cases = Cases();
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        TSqlForm form(c.factory());
        form.resize(640, 420);
        form.show();
        // The key is not selected: it is read all the same, and not shown.
        Run(form, std::string("select name, note from ") + c.table + " order by 1");
        // On failure the form's info text shows why no result came.
        ASSERT_NE(form.Result(), nullptr) << form.InfoText();
        ASSERT_TRUE(form.Result()->Editable());
        EXPECT_EQ(form.Result()->columnCount(), 2);
        EXPECT_TRUE(Command(form, "nbInsert").isEnabled());
        EXPECT_FALSE(Command(form, "nbPost").isEnabled());

        // The query sorts by name, so row 1 is Bob (id 2), and column 1 is note.
        Type(form, 1, 1, "second");
        // The screenshot is taken only for the first case, SQLite.
        if (&c == &cases.front()) {
            ASSERT_TRUE(SaveScreenshot(form, "sql_window_edit.png"));
        }
        // An empty answer means no message box came, so the post went through.
        EXPECT_EQ(Click(form, "nbPost"), "");
        EXPECT_EQ(Cell(form, 1, 1), "second");
        EXPECT_FALSE(Command(form, "nbPost").isEnabled());
        auto fresh = c.freshConnection();
        const std::string table = c.table;
        EXPECT_EQ(Value(*fresh, "select note from " + table + " where id = 2"), "second");

        // A new row comes before the current one; SQLite gives the key left
        // empty, DB2 takes the one typed.
        Run(form, "select * from " + table + " order by 1");
        ASSERT_NE(form.Result(), nullptr) << form.InfoText();
        Command(form, "nbInsert").trigger();
        EXPECT_TRUE(Command(form, "nbPost").isEnabled());
        EXPECT_FALSE(Command(form, "nbInsert").isEnabled());
        // An empty newId leaves the key for the database to fill.
        if (*c.newId != 0) Type(form, 0, 0, c.newId);
        Type(form, 0, 1, "Cy");
        EXPECT_EQ(Click(form, "nbPost"), "");
        // The posted row stays at row 0 without being sorted again, so the rows are now Cy (3),
        // Ann (1) and Bob (2).
        EXPECT_EQ(form.Result()->rowCount(), 3);
        EXPECT_EQ(Cell(form, 0, 0), "3");
        EXPECT_EQ(Cell(form, 0, 1), "Cy");
        EXPECT_EQ(Value(*fresh, "select name from " + table + " where id = 3"), "Cy");

        // Deleting asks first: Cancel keeps the row, OK deletes it.
        form.Grid().setCurrentIndex(form.Result()->index(1, 1));
        ASSERT_EQ(Cell(form, 1, 1), "Ann");
        auto answer = AnswerNextMessageBox(QMessageBox::Cancel);
        Command(form, "nbDelete").trigger();
        answer->stopped = true;
        EXPECT_EQ(answer->text, "Delete record?");
        // Cancel leaves all three rows; after OK, Bob moves up into row 1.
        EXPECT_EQ(form.Result()->rowCount(), 3);
        answer = AnswerNextMessageBox(QMessageBox::Ok);
        Command(form, "nbDelete").trigger();
        answer->stopped = true;
        EXPECT_EQ(form.Result()->rowCount(), 2);
        EXPECT_EQ(Cell(form, 1, 1), "Bob");
        EXPECT_EQ(Value(*fresh, "select count(*) from " + table + " where name = 'Ann'"), "0");
    }
}

// Emptying the name makes it NULL, which the table refuses; the second edit checks that every
// change in the row is rolled back, not just the refused one.
TEST_F(SqlGridEdit, ARefusedEditShowsTheDatabasesMessageAndTheOldValues) {
    for (const TEditCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        TSqlForm form(c.factory());
        Run(form, std::string("select * from ") + c.table + " order by 1");
        ASSERT_NE(form.Result(), nullptr) << form.InfoText();
        // An emptied cell is NULL, which the name may not be.
        Type(form, 0, 1, "");
        Type(form, 0, 2, "changed too");
        const std::string message = Click(form, "nbPost");
        EXPECT_NE(message, "");
        // The rfind at position 0 is a prefix test; the DB2 message is only checked for being
        // non-empty.
        if (std::string(c.name).rfind("SQLite", 0) == 0) {
            EXPECT_NE(message.find("NOT NULL constraint failed"), std::string::npos) << message;
        }
        // Both cells show their values from before the edit again, and nothing was written to the
        // database.
        EXPECT_EQ(Cell(form, 0, 1), "Ann");
        EXPECT_EQ(Cell(form, 0, 2), "first");
        EXPECT_FALSE(Command(form, "nbPost").isEnabled());
        EXPECT_EQ(Value(*c.freshConnection(), std::string("select note from ") + c.table + " where id = 1"), "first");
    }
}

TEST_F(SqlGridEdit, OtherResultsHaveTheEditCommandsOffAndSayWhy) {
    // The view is built on the SQLite table of the first case, and the DB2 table is given one row,
    // so index(0, 0) exists for the flags check below.
    Prepare(Cases().front());
    sqlite_->GetConnection().ExecSql("create view people_view as select * from people");
    db2_->GetConnection().ExecSql("create table SALES.GRID_NOKEY (A integer)");
    db2_->GetConnection().ExecSql("insert into SALES.GRID_NOKEY values (1)");
    const char* notOneTable = "This result is not a plain query of one table.";
    const char* computed = "A column of this result is computed, not a column of the table.";
    const struct {
        TDBObjectFactory* factory;
        const char* sql;
        std::string reason;
    } cases[] = {
        {sqlite_.get(), "select a.name, b.name from people a, people b", notOneTable},
        {sqlite_.get(), "select a.name from people a join people b on a.id = b.id", notOneTable},
        {sqlite_.get(), "select name from people union select note from people", notOneTable},
        {sqlite_.get(), "select distinct name from people", notOneTable},
        {sqlite_.get(), "select id, name || '!' from people", computed},
        {sqlite_.get(), "select name, count(*) from people group by name", computed},
        {sqlite_.get(), "update people set note = note; select * from people", notOneTable},
        {sqlite_.get(), "select * from people_view", "people_view is not a table."},
        {db2_.get(), "select * from SALES.GRID_NOKEY", "GRID_NOKEY has no primary key or unique index."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TSqlForm form(*c.factory);
        Run(form, c.sql);
        ASSERT_NE(form.Result(), nullptr) << form.InfoText();
        EXPECT_FALSE(form.Result()->Editable());
        // All five edit commands are off and carry the same tooltip: the common sentence, a blank,
        // then the case's reason.
        for (const char* name : {"nbInsert", "nbDelete", "nbEdit", "nbPost", "nbCancel"}) {
            EXPECT_FALSE(Command(form, name).isEnabled()) << name;
            EXPECT_EQ(Command(form, name).toolTip().toStdString(), std::string(kEditNeedsOneKeyedTable) + " " + c.reason);
        }
        EXPECT_FALSE(form.Result()->flags(form.Result()->index(0, 0)) & Qt::ItemIsEditable);
    }
}

// The query is written in lower case, selects only the name and sorts by CODE, so row 1 is the row
// with CODE 'b', found through the unique index alone.
TEST_F(SqlGridEdit, ADB2TableWithoutAPrimaryKeyIsEditedByItsUniqueIndex) {
    TDBConnection& db2 = db2_->GetConnection();
    db2.ExecSql("create table SALES.GRID_UNIQUE (CODE varchar(10) not null, NAME varchar(20))");
    db2.ExecSql("create unique index SALES.GRID_UNIQUE_CODE on SALES.GRID_UNIQUE (CODE)");
    db2.ExecSql("insert into SALES.GRID_UNIQUE values ('a', 'one'), ('b', 'two')");
    TSqlForm form(*db2_);
    Run(form, "select name from sales.grid_unique order by code");
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    ASSERT_TRUE(form.Result()->Editable()) << Command(form, "nbEdit").toolTip().toStdString();
    Type(form, 1, 0, "zwei");
    EXPECT_EQ(Click(form, "nbPost"), "");
    EXPECT_EQ(Value(*TDb2Standin::Shared().Connect(), "select NAME from SALES.GRID_UNIQUE where CODE = 'b'"), "zwei");
}

// Both forms share the one SQLite connection of sqlite_.
TEST_F(SqlGridEdit, AnEditWaitsWhileAnotherWindowRunsOnTheConnection) {
    Prepare(Cases().front());
    TSqlForm editing(*sqlite_);
    Run(editing, "select * from people order by id");
    ASSERT_NE(editing.Result(), nullptr) << editing.InfoText();
    Type(editing, 0, 2, "later");

    TSqlForm busy(*sqlite_);
    busy.setWindowTitle("SQL 2");
    // The recursion has no end condition, so the count cannot finish by itself and is still
    // running when Post is clicked.
    busy.SetSqlText("with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
    QEventLoop loop;
    QObject::connect(&busy, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    busy.actRunSqlExecute();
    ASSERT_TRUE(busy.Running());
    // The message names the window that holds the connection, by the title set above.
    EXPECT_EQ(Click(editing, "nbPost"), "The SQLite database is busy: a statement is running in 'SQL 2'.");
    // The edit is kept for a later post.
    EXPECT_EQ(Cell(editing, 0, 2), "later");
    EXPECT_TRUE(Command(editing, "nbPost").isEnabled());
    // The running statement is stopped and its end is awaited; after that the kept edit posts
    // without a message.
    busy.actStopExecute();
    if (busy.Running()) loop.exec();

    EXPECT_EQ(Click(editing, "nbPost"), "");
    EXPECT_EQ(Value(*FreshSqlite(), "select note from people where id = 1"), "later");
}

TEST_F(SqlGridEdit, PasteGoesIntoTheCellBeingEdited) {
    Prepare(Cases().front());
    TSqlForm form(*sqlite_);
    form.show();
    Run(form, "select * from people order by id");
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    // Ctrl+V in an open cell editor takes the clipboard's first line.
    QLineEdit& editor = Type(form, 1, 2, "");
    // The clipboard holds two lines and a tab; only the text before the first line break goes into
    // the cell.
    QApplication::clipboard()->setText("pasted\r\nnext row\tof a sheet\r\n");
    // The ShortcutOverride event goes first, as it does for a real key press, so that the editor
    // can claim Ctrl+V before any action's shortcut does.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &shortcut);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &press);
    EXPECT_EQ(editor.text().toStdString(), "pasted");
    // Refresh writes the row being edited before it reads the result again.
    QEventLoop loop;
    QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    // Refresh starts a new run, which is awaited before the result is read.
    EXPECT_EQ(Click(form, "nbRefresh"), "");
    if (form.Running()) loop.exec();
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    EXPECT_EQ(Cell(form, 1, 2), "pasted");
    EXPECT_EQ(Value(*FreshSqlite(), "select note from people where id = 2"), "pasted");

    // The grid's own Paste, with the row being edited and its editor closed
    // (Escape), sets the selected field to the whole text.
    Type(form, 0, 2, "");
    // false closes the editor without ending the row's edit, as Escape does, so the row is still
    // being edited.
    form.Grid().CloseCellEditor(false);
    QApplication::clipboard()->setText("one\ttwo");
    // The tab is kept: the whole clipboard text goes into the note of row 0, which is id 1.
    EXPECT_EQ(Click(form, "actPasteGrid"), "");
    EXPECT_EQ(Click(form, "nbPost"), "");
    EXPECT_EQ(Value(*FreshSqlite(), "select note from people where id = 1"), "one\ttwo");
    // With no row being edited it says so.
    EXPECT_EQ(Click(form, "actPasteGrid"), "No row is being edited or inserted.");
}

}  // namespace
}  // namespace tessaport::test
