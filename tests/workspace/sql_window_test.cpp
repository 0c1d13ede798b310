// The SQL window driven as a user would: queries on both databases, the
// substitution prompt, scripts that fail part way, copying from the grid and
// stopping a long statement.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHeaderView>
#include <QInputDialog>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QLabel>
#include <QMdiArea>
#include <QTabBar>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "db/access/db_access.h"
#include "db/db_object_factory.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/form_manager.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/sql_message_form.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {
namespace {

class SqlWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QtTestApp();
        StartCoreForTests();
        TDb2Standin::Shared();
    }

    SqlWindowTest() {
        sqlite_ = std::make_unique<TDBObjectFactory>("Sqlite");
        TDBConnection& target = sqlite_->GetConnection();
        target.SetDatabase((dir_.Path() / "target.db").string());
        // Set before Connect, which opens a file that does not yet exist in the fresh temporary
        // folder.
        target.SetOption("ForceCreateDatabase", "True");
        target.Connect();
        target.ExecSql("create table employees(id integer primary key, name varchar(20), note text)");
        // Bob's note is null; the row counts checked below rest on exactly these three rows.
        target.ExecSql("insert into employees values (1, 'Ann', 'first'), (2, 'Bob', null), (3, 'Cy', 'third')");
        db2_ = std::make_unique<TDBObjectFactory>("DB2");
        TDb2Standin::Shared().Configure(db2_->GetConnection());
        db2_->GetConnection().Connect();
    }

    // Runs the editor's text and waits for the worker to hand back.
    static void Run(TSqlForm& form) {
        QEventLoop loop;
        // Connected before the run starts; the loop is entered only while Running() is still true,
        // so a run that ends at once, or is refused, cannot leave the test waiting forever.
        QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
        form.actRunSqlExecute();
        if (form.Running()) loop.exec();
    }

    static void Wait(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        // Keeps the event loop turning for the whole time, so worker signals and timers are
        // handled while the test waits; each pass handles events for up to 20 ms, then sleeps 10
        // ms.
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A shown window lays its splitters out over several passes of the event
    // loop; a picture taken earlier shows them half done.
    static void Settle() { Wait(std::chrono::milliseconds(100)); }

    static QColor InfoColour(TSqlForm& form) {
        // The information pane's text colour: red after an error or a stop, black otherwise, as
        // the tests below check.
        return form.findChild<QPlainTextEdit*>("memInfo")->palette().color(QPalette::Text);
    }

    // Reads the first column of a one-row query straight from the connection, not through a
    // window.
    static int64_t Count(TDBConnection& connection, const std::string& sql) {
        auto statement = connection.CreateStatement();
        statement->SetSql(sql);
        statement->Execute();
        return statement->Int64(0);
    }

    TTempDir dir_{"sql-window"};
    std::unique_ptr<TDBObjectFactory> sqlite_;
    std::unique_ptr<TDBObjectFactory> db2_;
};

// Three copies of ORDERS joined with no condition give 1000000 rows when the table holds 100; the
// grid should read them a block at a time.
TEST_F(SqlWindowTest, LargeResultIsFetchedAsTheGridScrolls) {
    TSqlForm form(*db2_);
    form.resize(900, 560);
    form.show();
    form.SetSqlText(
        "select a.ORDER_ID, a.CUSTOMER_NAME, b.AMOUNT, c.SHIP_DATE\n"
        "from BENCH.ORDERS a, BENCH.ORDERS b, BENCH.ORDERS c");
    Run(form);
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    TSqlResultModel& result = *form.Result();
    EXPECT_EQ(result.columnCount(), 4);
    // Right after the run at most two fetch blocks have been read, however large the result is.
    EXPECT_LE(result.Fetched(), 2 * TSqlResultModel::kFetchBlock);
    QScrollBar& scroll = *form.Grid().verticalScrollBar();
    // Twenty jumps to the bottom, each followed by event processing, make the grid ask for more
    // rows; the bound of 100000 checks that it still did not read everything.
    for (int page = 0; page < 20; ++page) {
        scroll.setValue(scroll.maximum());
        QApplication::processEvents();
    }
    EXPECT_GT(result.Fetched(), 2 * TSqlResultModel::kFetchBlock);
    EXPECT_LT(result.Fetched(), 100000);
    // A negative count means the total is not known, and the count texts are not checked.
    if (result.RecordCount() >= 0) {
        EXPECT_EQ(result.RecordCount(), 1000000);
        EXPECT_EQ(form.FetchedText(), std::to_string(result.Fetched()) + " of 1000000 rows fetched");
        EXPECT_EQ(form.StatusText().rfind("1000000 record(s)  ", 0), 0u) << form.StatusText();
    }
    EXPECT_NE(form.StatusText().find(" second(s)"), std::string::npos);
    // Back at the top so the saved picture shows the first rows.
    form.Grid().scrollToTop();
    Settle();
    SaveScreenshot(form, "sql_window_result.png");
}

TEST_F(SqlWindowTest, DefinesAreSubstitutedAndTheRestIsAskedFor) {
    TSqlForm form(*sqlite_);
    // The DEFINE line sets tab, which &&TAB finds despite the different case; who has no
    // definition, so the run asks for its value.
    form.SetSqlText("DEFINE tab = employees\nselect * from &&TAB where name <> '&&who'");
    std::string title;
    std::string label;
    // The prompt opens inside Run's event loop; this timer polls every 10 ms until an input dialog
    // is the active modal window, then records its title and label and answers Bob.
    QTimer::singleShot(0, [&] {
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                QTimer::singleShot(10, answer);
                return;
            }
            title = dialog->windowTitle().toStdString();
            label = dialog->labelText().toStdString();
            dialog->setTextValue("Bob");
            dialog->accept();
        };
        answer();
    });
    Run(form);
    EXPECT_EQ(title, "Set Value");
    EXPECT_EQ(label, "Enter value for \"who\"");
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    // With name <> 'Bob' only Ann and Cy are left, giving 2 rows.
    EXPECT_EQ(form.Result()->rowCount(), 2);
    EXPECT_EQ(form.StatusText().rfind("2 record(s)  ", 0), 0u) << form.StatusText();
}

TEST_F(SqlWindowTest, FailingScriptStatementTurnsTheInformationRedAndTheRestRuns) {
    TSqlForm form(*sqlite_);
    form.resize(760, 480);
    form.show();
    // The update changes ids 1 and 2, the second statement fails, and the script still runs the
    // third, which adds one row: 2 + 1 gives the "3 Affected" checked below.
    form.SetSqlText(
        "update employees set note = 'x' where id < 3;\n"
        "insert into missing_table values (1);\n"
        "insert into employees values (4, 'Dee', 'fourth');");
    Run(form);
    // None of the statements is a query, so no result grid is made.
    EXPECT_EQ(form.Result(), nullptr);
    EXPECT_EQ(InfoColour(form), QColor(Qt::red));
    const std::string info = form.InfoText();
    EXPECT_NE(info.find("no such table: missing_table"), std::string::npos) << info;
    EXPECT_NE(info.find("Statement: insert into missing_table values (1)"), std::string::npos) << info;
    EXPECT_NE(info.find("3 Affected\n"), std::string::npos) << info;
    EXPECT_NE(info.find(" seconds. "), std::string::npos) << info;
    // The progress text has been replaced by the final report.
    EXPECT_EQ(info.find("Executing..."), std::string::npos) << info;
    // The row inserted after the failure really is in the table.
    EXPECT_EQ(Count(sqlite_->GetConnection(), "select count(*) from employees where id = 4"), 1);
    Settle();
    SaveScreenshot(form, "sql_window_script_error.png");
}

TEST_F(SqlWindowTest, StatementsReportTheRowsTheyAffected) {
    TSqlForm form(*sqlite_);
    // 2500 rows are created, all 2500 updated to 2..2501, then the 1500 above 1001 deleted: 2500 +
    // 1500 = 4000, so the create adds nothing to the count.
    form.SetSqlText(
        "create table big as with recursive n(x) as (select 1 union all select x + 1 from n where x < 2500) "
        "select x from n;\nupdate big set x = x + 1;\ndelete from big where x > 1001;");
    Run(form);
    EXPECT_EQ(form.Result(), nullptr);
    EXPECT_EQ(InfoColour(form), QColor(Qt::black));
    const std::string info = form.InfoText();
    EXPECT_EQ(info.rfind("4000 Affected\n", 0), 0u) << info;
    EXPECT_NE(info.find(" seconds. "), std::string::npos) << info;
}

TEST_F(SqlWindowTest, SelectionRunsAloneAndPragmaRunsWithoutCount) {
    TSqlForm form(*sqlite_);
    form.SetSqlText("   PRAGMA table_info('employees')");
    Run(form);
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    EXPECT_EQ(form.Result()->rowCount(), 3);
    EXPECT_EQ(form.StatusText().find("record(s)"), std::string::npos) << form.StatusText();
}

// One copy check: the click that sets the selection mode and the exact clipboard text expected.
struct TCopyCase {
    const char* name;
    std::function<void(TPanDBGrid&)> click;
    const char* expected;
};

TEST_F(SqlWindowTest, CopyFollowsTheSelectionMode) {
    TSqlForm form(*sqlite_);
    form.SetSqlText("select id, name from employees order by id");
    Run(form);
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    TPanDBGrid& grid = form.Grid();
    // A header column copies with its name and ends every line with CR LF; a row copies
    // tab-separated with no header or line end; a cell copies its value alone; the corner button
    // selects all and copies the header plus every row.
    const TCopyCase cases[] = {
        {"column", [](TPanDBGrid& g) { emit g.horizontalHeader()->sectionClicked(1); }, "name\r\nAnn\r\nBob\r\nCy\r\n"},
        {"row", [](TPanDBGrid& g) { emit g.verticalHeader()->sectionClicked(1); }, "2\tBob"},
        {"cell",
         [](TPanDBGrid& g) {
             g.setCurrentIndex(g.model()->index(2, 1));
             emit g.clicked(g.model()->index(2, 1));
         },
         "Cy"},
        {"all", [](TPanDBGrid& g) { g.findChild<QAbstractButton*>()->click(); },
         "id\tname\r\n1\tAnn\r\n2\tBob\r\n3\tCy\r\n"},
    };
    QAction* copy = form.findChild<QAction*>("actCopyGrid");
    ASSERT_NE(copy, nullptr);
    for (const TCopyCase& c : cases) {
        // Reset first, so a copy that writes nothing cannot pass on the previous case's text.
        QApplication::clipboard()->setText("before");
        c.click(grid);
        copy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.expected) << c.name;
    }
}

// 3000 rows are more than the first fetch reads; copying a whole column must read the rest, and
// header plus 3000 values give 3001 line ends.
TEST_F(SqlWindowTest, CopyingAllReadsEveryRowOfTheResult) {
    TSqlForm form(*sqlite_);
    form.SetSqlText("with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000) select x from n");
    Run(form);
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    EXPECT_LT(form.Result()->Fetched(), 3000);
    emit form.Grid().horizontalHeader()->sectionClicked(0);
    form.findChild<QAction*>("actCopyGrid")->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text.count("\r\n"), 3001);
    EXPECT_TRUE(text.endsWith("\r\n3000\r\n"));
    EXPECT_EQ(form.Result()->Fetched(), 3000);
}

TEST_F(SqlWindowTest, BytesShowAsHexAndRowNumbersWidenTheIndicator) {
    TSqlForm form(*sqlite_);
    form.SetSqlText("select x'00ff1a' as b");
    Run(form);
    ASSERT_NE(form.Result(), nullptr) << form.InfoText();
    // The blob's bytes are shown as upper-case hex digits, and the vertical header numbers rows
    // from 1.
    EXPECT_EQ(form.Result()->data(form.Result()->index(0, 0)).toString().toStdString(), "00FF1A");
    EXPECT_EQ(form.Result()->headerData(0, Qt::Vertical).toString().toStdString(), "1");

    TPanDBGrid& grid = form.Grid();
    // At point size 8 a row number of 10000 needs an indicator 51 pixels wide unless it was
    // already wider; the later fit for 1 leaves the width as it was, so the indicator does not
    // shrink.
    QFont font = grid.font();
    font.setPointSize(8);
    grid.setFont(font);
    const int before = grid.IndicatorWidth();
    grid.FitIndicator(10000);
    EXPECT_EQ(grid.IndicatorWidth(), std::max(before, 51));
    grid.FitIndicator(1);
    EXPECT_EQ(grid.IndicatorWidth(), std::max(before, 51));
}

TEST_F(SqlWindowTest, FormManagerOpensSqlWindowsUnderTheirTabs) {
    QWidget mainWindow;
    auto* area = new QMdiArea(&mainWindow);
    auto* tabs = new QTabBar(&mainWindow);
    // The manager adds one tab for each window it opens, named by the connection label followed by
    // "Query", the file name or the SQL text.
    TDBConvertFormManager manager(mainWindow, *area, *tabs, *db2_, *sqlite_);
    const std::string file = (dir_.Path() / "count.sql").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(file) << "select count(*) from employees";

    ASSERT_NE(manager.NewTargetQuery("Target SQLite:"), nullptr);
    TSqlForm* opened = manager.OpenTargetSqlFile(file, "Target SQLite:");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->SqlText(), "select count(*) from employees");
    // RunTargetSql starts the run itself; the loop below waits only if the run has not finished
    // yet.
    TSqlForm* run = manager.RunTargetSql("select * from employees", "Target SQLite:");
    ASSERT_NE(run, nullptr);
    QEventLoop loop;
    QObject::connect(run, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    if (run->Running()) loop.exec();
    ASSERT_NE(run->Result(), nullptr) << run->InfoText();
    EXPECT_EQ(run->Result()->rowCount(), 3);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Target SQLite: Query");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Target SQLite: count.sql");
    EXPECT_EQ(tabs->tabText(2).toStdString(), "Target SQLite: select * from employees");
    manager.CloseAll();
}

// Both windows share the one SQLite connection; its label and the first window's title appear in
// the refusal message.
TEST_F(SqlWindowTest, ASecondWindowWaitsWhileTheConnectionIsBusy) {
    sqlite_->GetConnection().SetLabel("Target");
    TSqlForm first(*sqlite_);
    first.setWindowTitle("SQL 2");
    TSqlForm second(*sqlite_);
    second.SetSqlText("select * from employees");
    // The second window reads its three rows in full first, so its result holds nothing open on
    // the connection.
    Run(second);
    ASSERT_NE(second.Result(), nullptr) << second.InfoText();
    const int fetched = second.Result()->rowCount();

    // The recursion has no end condition, so the count runs until it is stopped.
    first.SetSqlText("with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
    QEventLoop loop;
    QObject::connect(&first, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    first.actRunSqlExecute();
    ASSERT_TRUE(first.Running());
    // All three rows were read, so there is nothing left to fetch.
    EXPECT_FALSE(second.Result()->canFetchMore());
    second.actRunSqlExecute();
    // The connection is busy, so the second run is refused at once with a message instead of
    // starting.
    EXPECT_FALSE(second.Running());
    EXPECT_EQ(second.InfoText(), "The Target database is busy: a statement is running in 'SQL 2'.");
    first.actStopExecute();
    if (first.Running()) loop.exec();
    EXPECT_EQ(fetched, 3);
    // After the stop the connection is free and the same run succeeds.
    Run(second);
    ASSERT_NE(second.Result(), nullptr) << second.InfoText();
    EXPECT_EQ(second.Result()->rowCount(), 3);
}

// The colour follows the last call only: the loop sets an error and checks red, then a plain
// message and checks black.
TEST(SqlMessageFormTest, ShowsTheMessageInRedOnlyForAnError) {
    QtTestApp();
    TSqlMessageForm form;
    EXPECT_EQ(form.windowTitle().toStdString(), "Sql Message");
    form.SetSql("create table t (a integer)");
    auto* message = form.findChild<QLabel*>("txtMessage");
    ASSERT_NE(message, nullptr);
    for (const bool isError : {true, false}) {
        form.SetMessage(isError ? "Table exists" : "Table created", isError);
        EXPECT_EQ(message->text().toStdString(), isError ? "Table exists" : "Table created");
        EXPECT_EQ(message->palette().color(QPalette::WindowText), QColor(isError ? Qt::red : Qt::black));
    }
    EXPECT_EQ(form.findChild<QsciScintilla*>("edtSql")->text().toStdString(), "create table t (a integer)");
}

// A statement that runs until stopped, and a short one run afterwards in the same window.
struct TStopCase {
    const char* name;
    const char* longSql;
    const char* afterSql;
};

TEST_F(SqlWindowTest, StopCancelsALongStatementAndTheConnectionStaysUsable) {
    const std::pair<TDBObjectFactory*, TStopCase> cases[] = {
        {sqlite_.get(),
         {"SQLite", "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c",
          "select count(*) from employees"}},
        {db2_.get(),
         {"DB2",
          "select count(*) from BENCH.ORDERS a, BENCH.ORDERS b, BENCH.ORDERS c, BENCH.ORDERS d, BENCH.ORDERS e",
          "select count(*) from BENCH.ORDERS"}},
    };
    for (const auto& [factory, c] : cases) {
        TSqlForm form(*factory);
        form.SetSqlText(c.longSql);
        QEventLoop loop;
        QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
        form.actRunSqlExecute();
        ASSERT_TRUE(form.Running()) << c.name;
        // After 300 ms the statement must still be running, so the stop below cancels work under
        // way rather than a finished statement.
        Wait(std::chrono::milliseconds(300));
        ASSERT_TRUE(form.Running()) << c.name;
        EXPECT_EQ(form.StatusText(), "Running...") << c.name;
        form.findChild<QAction*>("actStop")->trigger();
        if (form.Running()) loop.exec();
        EXPECT_EQ(InfoColour(form), QColor(Qt::red)) << c.name;
        EXPECT_NE(form.InfoText().find("Stopped by the user: the statement was cancelled."), std::string::npos)
            << c.name << ": " << form.InfoText();
        // A one-row count in the same window shows that the cancel left the connection usable.
        form.SetSqlText(c.afterSql);
        Run(form);
        ASSERT_NE(form.Result(), nullptr) << c.name << ": " << form.InfoText();
        EXPECT_EQ(form.Result()->rowCount(), 1) << c.name;
    }
}

// "Last record" reads the whole result while the window keeps answering; a
// run started or the window closed meanwhile ends the reading cleanly.
TEST_F(SqlWindowTest, AResultClosedWhileLastRecordReadsItEndsTheReading) {
    // What happens while the last-record reading is under way.
    struct Case {
        const char* name;
        std::function<void(TSqlForm&)> meanwhile;
    };
    const Case cases[] = {
        {"run again", [](TSqlForm& form) { form.actRunSqlExecute(); }},
        {"close", [](TSqlForm& form) { form.close(); }},
    };
    for (const Case& c : cases) {
        TSqlForm form(*sqlite_);
        form.show();
        // Every row takes a moment: reading them all takes long enough to be
        // interrupted.
        form.SetSqlText(
            "with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000) select x, "
            "(with recursive m(y) as (select x union all select y + 1 from m where y < x + 3000) select count(*) "
            "from m) from n");
        Run(form);
        ASSERT_NE(form.Result(), nullptr) << c.name << ": " << form.InfoText();
        bool called = false;
        // Queued with the form as context before nbLast is triggered; called being true as soon as
        // trigger returns shows the reading let events run in the meantime.
        QTimer::singleShot(0, &form, [&] {
            called = true;
            c.meanwhile(form);
        });
        form.findChild<QAction*>("nbLast")->trigger();
        EXPECT_TRUE(called) << c.name;
        // Gives a run started in the meantime time to begin before Running() is checked.
        Wait(std::chrono::milliseconds(100));
        if (form.Running()) {
            QEventLoop loop;
            QObject::connect(&form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Closing hides the window and drops the result; running again replaces it with a new
        // result that has read only its first rows.
        if (std::string(c.name) == "close") {
            EXPECT_FALSE(form.isVisible()) << c.name;
            EXPECT_EQ(form.Result(), nullptr) << c.name;
        } else {
            ASSERT_NE(form.Result(), nullptr) << c.name;
            // The new result shows its first rows; the old one's reading ended.
            EXPECT_LT(form.Result()->rowCount(), 3000) << c.name;
        }
    }
}

}  // namespace
}  // namespace tessaport::test
