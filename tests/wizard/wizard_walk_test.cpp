// The four wizards as a user walks them, on the real pages of the class
// registry: the DB2 stand-in as the source and a fresh SQLite file as the
// target, each page filled by driving its controls, Next to run, and then
// the target compared row by row with the source through connections of its
// own. A long run is stopped, a saved session opens again on its summary
// page and runs from the command line with the same result.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/access/connection_lease.h"
#include "db/db_logon.h"
#include "platform/name_value_list.h"
#include "support/error_of.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"
#include "session/row_select_options.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/map/convert_misc.h"
#include "wizard/run/convert_dlg.h"
#include "wizard/support/wizard_fixture.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/support/object_tree_fixture.h"

namespace tessaport::test {
namespace {

using e2e::ReadRows;
using e2e::Scalar;
using e2e::TTable;

// Drives the conversion wizards on their real pages, with a logged-on DB2 source and the fixture's
// SQLite target, then checks the target against the source through connections of their own. The
// constructor logs on and puts its factory into the global source slot, and the destructor puts
// the earlier value back. RealWizard builds each wizard from that factory, the fixture's target
// and session factories and the class registry. Walk queues a list of steps, shows the wizard, and
// closes whatever the steps leave open. The other helpers find controls on the shown page, press
// Next or Close while answering message boxes, drive the create-table dialog and compare rows
// value by value.
class WizardWalk : public TWizardTest {
protected:
    // SAMPLE logged on as the command line does, so that the pages and the
    // descriptions show the logon as a user sees it.
    WizardWalk() {
        StoreCliDriverFolder(std::string(TESSAPORT_BINARY_DIR) + "/db2cli");
        logon_ = std::make_unique<TDBObjectFactory>("DB2");
        // LoginFromCmd takes the same name=value pairs the program takes on its command line; a
        // failed logon throws, so the fixture fails before any test walks.
        if (!logon_->GetLogon().LoginFromCmd(TNameValueList{{"db2_server", "SAMPLE"},
                                                            {"db2_username", TDb2Standin::kUser},
                                                            {"db2_password", TDb2Standin::kPassword}}))
            throw std::runtime_error("DB2 logon failed");
        // The earlier global is kept so the destructor can put it back; RealWizard reads the
        // source factory from this global.
        previous_ = UDBGlobalStore::sourceFactory;
        UDBGlobalStore::sourceFactory = logon_.get();
    }
    // Restored in the destructor's body, which runs before logon_ is destroyed, so the global
    // never points at a freed factory.
    ~WizardWalk() override { UDBGlobalStore::sourceFactory = previous_; }

    // The wizard of the kind on the real pages, over the current source.
    std::unique_ptr<TConvertWizard> RealWizard(const std::string& kind, const std::string& chosenSchema = "",
                                               const std::string& chosenTable = "") {
        // Schema and table are empty by default; ATableChosenInTheTreeIsTheSource passes both, and
        // the source page then shows them chosen.
        TWizardContext context;
        context.chosenSourceSchema = chosenSchema;
        context.chosenSourceTable = chosenTable;
        context.sourceFactory = UDBGlobalStore::sourceFactory;
        context.targetFactory = &target_.Factory();
        context.sessionFactory = &e2e::TEnv::Get().Sessions();
        context.registry = &TWizardClassRegistry::Instance();
        return NewConvertWizard(context, kind, manager_);
    }

    // Shows the wizard's first page and walks it with the steps; whatever
    // the steps leave open is closed so that the wizard always ends.
    static void Walk(TConvertWizard& wizard, const std::function<void()>& steps, bool loaded = false,
                     const std::string& file = "") {
        // The steps are queued before RunNew or ShowSessionFile is called, so they run once the
        // wizard is showing; an exception from a step becomes a test failure instead of leaving
        // the wizard waiting.
        Later([&] {
            try {
                steps();
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            // When the steps did not end the wizard, a No is armed for any question the close
            // raises and the shown page is closed so the wizard's call below can return; the armed
            // answer is stopped afterwards.
            if (!wizard.Ended()) {
                const auto no = AnswerNextMessageBox(QMessageBox::No);
                if (TWizardDlg* shown = Shown(wizard); shown != nullptr) shown->close();
                no->stopped = true;
            }
        });
        // Walk returns only after this call returns, so callers check their captured values after
        // Walk.
        if (loaded)
            wizard.ShowSessionFile(file);
        else
            wizard.RunNew();
    }

    static void Choose(QComboBox& list, const std::string& text) {
        // findText matches the whole entry; -1 means the list lacks it, and the throw names the
        // combo box by its object name.
        const int index = list.findText(QString::fromStdString(text));
        if (index < 0) throw std::runtime_error("no entry " + text + " in " + list.objectName().toStdString());
        list.setCurrentIndex(index);
    }
    template <class T>
    static T& On(TConvertWizard& wizard, const char* name) {
        // Looking the page up on every call follows the wizard as it moves from page to page; a
        // null page throws.
        TWizardDlg* page = Shown(wizard);
        if (page == nullptr) throw std::runtime_error("no page shows");
        return Child<T>(*page, name);
    }
    // Next on the shown page; the message box it opens, if any.
    static std::string Next(TConvertWizard& wizard) {
        // The answerer is armed before the click because the box opens while the click runs; the
        // tests compare the returned text with "" to mean Next went through.
        const auto box = AnswerNextMessageBox();
        Click(*Shown(wizard), "btnNext");
        box->stopped = true;
        return box->text;
    }
    // Creates the target table through the target page's Create New Table
    // button and the create-table dialog, under the name given (or the one
    // the dialog proposes).
    static std::string CreateTargetTable(TConvertWizard& wizard, const std::string& name = "") {
        std::string created;
        // Both dialogs are modal, so each handler is registered before the button that opens it:
        // the create-table handler before btnNewTable, and inside it the SQL message handler,
        // which accepts the shown SQL, before OKBtn.
        auto done = WorkNextModal<TCreateTableDlg>([&](TCreateTableDlg& dialog) {
            auto& edit = Child<QLineEdit>(dialog, "edtTableName");
            if (!name.empty()) edit.setText(QString::fromStdString(name));
            // Read after any setText, so with no name given the dialog's own proposal is returned;
            // the table-to-table test expects that to be the source table's name.
            created = edit.text().toStdString();
            WorkNextModal<TTableSqlMessageDlg>([](TTableSqlMessageDlg& form) { form.accept(); });
            Child<QPushButton>(dialog, "OKBtn").click();
        });
        On<QToolButton>(wizard, "btnNewTable").click();
        // *done tells whether the create-table handler ran at all after btnNewTable was clicked.
        EXPECT_TRUE(*done);
        return created;
    }

    // A fresh connection to the SQLite file.
    static std::unique_ptr<TDBConnection> OpenFile(const std::string& file) {
        // A connection of its own, so checks read the file without going through the wizard's
        // target connection.
        auto connection = CreateConnection("SQLite");
        connection->SetDatabase(file);
        connection->Connect();
        return connection;
    }
    // Values equal as the target holds them: numbers by value (a DECIMAL's
    // trailing zeros are not kept), everything else as text.
    static bool SameValue(const e2e::TValue& source, const e2e::TValue& target) {
        // Null equals only null: with either side null the result is true just when both are.
        if (!source || !target) return !source && !target;
        // Equal text covers most values; the time stamp case below needs a '.' at index 19 and a
        // target that starts with the whole source and continues with zeros only, so a fraction
        // ".5" matches ".500000".
        if (*source == *target) return true;
        // A time stamp's fraction is written with all six digits.
        if (source->size() > 19 && (*source)[19] == '.' && target->rfind(*source, 0) == 0 &&
            target->find_first_not_of('0', source->size()) == std::string::npos)
            return true;
        // Otherwise both must parse whole as numbers: strtod must stop at the terminator, so
        // "1500.00" and "1500" both give 1500 and match, while "A00" stops at once and fails.
        // Empty text is excluded because strtod would also stop at its terminator.
        char* sourceEnd = nullptr;
        char* targetEnd = nullptr;
        const double a = std::strtod(source->c_str(), &sourceEnd);
        const double b = std::strtod(target->c_str(), &targetEnd);
        // The tolerance is relative, 1e-9 of |a| with a floor of 1e-9 for values under 1: 1000000
        // and 1000000.0005 match (difference 0.0005, limit 0.001), while 1 and 1.00001 do not.
        return !source->empty() && !target->empty() && *sourceEnd == '\0' && *targetEnd == '\0' &&
               std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
    }
    static void ExpectSameRows(const TTable& source, const TTable& target, const std::string& what) {
        // ASSERT stops at the first size mismatch, since indexing the shorter table would run past
        // its end; cells use EXPECT so every differing value is reported with its row and column.
        ASSERT_EQ(source.size(), target.size()) << what;
        for (size_t row = 0; row < source.size(); ++row) {
            ASSERT_EQ(source[row].size(), target[row].size()) << what << " row " << row;
            for (size_t column = 0; column < source[row].size(); ++column)
                EXPECT_TRUE(SameValue(source[row][column], target[row][column]))
                    << what << " row " << row << " column " << column << ": "
                    << source[row][column].value_or("<null>") << " / " << target[row][column].value_or("<null>");
        }
    }
    // The source's rows read through a connection of their own.
    static TTable SourceRows(const std::string& sql, const std::string& database = "SAMPLE") {
        // A factory configured for the named database rather than the fixture's logon, so the
        // private-source tests can pass their own database name and the read never shares the
        // wizard's connection.
        TDBObjectFactory factory("DB2");
        TDb2Standin::Shared().Configure(factory.GetLogon().GetConnection(), database);
        factory.GetLogon().GetConnection().Connect();
        return ReadRows(factory.GetConnection(), sql);
    }
    void ExpectTargetHolds(const std::string& sourceSql, const std::string& targetSql,
                           const std::string& database = "SAMPLE", const std::string& file = "") {
        // An empty file name means the fixture's target; the command-line check passes its fresh
        // file instead.
        auto target = OpenFile(file.empty() ? target_.File() : file);
        ExpectSameRows(SourceRows(sourceSql, database), ReadRows(*target, targetSql), targetSql);
    }
    static std::string Summary(TConvertWizard& wizard) {
        // The summary memo's whole text, compared as one string when a saved session is reopened.
        return Child<QPlainTextEdit>(wizard.SummaryPage(), "memSummary").toPlainText().toStdString();
    }
    // Saves the session from the run page under the file name.
    static void SaveFromRunPage(TConvertWizard& wizard, const std::string& file) {
        // The save dialog is modal, so its handler is registered before btnSaveConfig opens it.
        WhenModal("TSessionSaveDlg", [&](QWidget& dialog) {
            Child<QLineEdit>(dialog, "edtFileName").setText(QString::fromStdString(file));
            Click(dialog, "btnOK");
        });
        Click(wizard.RunPage(), "btnSaveConfig");
    }
    // Close on the run page; what it asked, empty when nothing.
    static std::string CloseRunPage(TConvertWizard& wizard) {
        // Any question Close asks is answered No; its text is returned so a test can tell an
        // unchanged session (empty) from a changed one.
        const auto box = AnswerNextMessageBox(QMessageBox::No);
        Click(wizard.RunPage(), "btnClose");
        box->stopped = true;
        return box->text;
    }
    static void Shot(TConvertWizard& wizard, const std::string& name) {
        TWizardDlg* page = Shown(wizard);
        // ASSERT leaves Shot at once when no page shows; a failed screenshot is only an EXPECT
        // failure.
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(SaveScreenshot(*page, name));
    }

    // Owns the logged-on factory whose address sits in UDBGlobalStore::sourceFactory for as long
    // as the fixture lives.
    std::unique_ptr<TDBObjectFactory> logon_;
    TDBObjectFactory* previous_ = nullptr;
};

// Source and copy select the same columns ordered by DEPT_NO, so ExpectSameRows lines them up row
// by row; the copy names the table without a schema, as the SQLite target holds it.
constexpr const char* kDepartments = "select DEPT_NO, DEPT_NAME, MANAGER, BUDGET from HR.DEPARTMENTS order by DEPT_NO";
constexpr const char* kDepartmentsCopy = "select DEPT_NO, DEPT_NAME, MANAGER, BUDGET from DEPARTMENTS order by DEPT_NO";
constexpr const char* kEmployees = "select * from HR.EMPLOYEES order by EMP_NO";

// Opened from a table's context menu in the source tree, the wizard starts
// on that table, its sample shown.
TEST_F(WizardWalk, ATableChosenInTheTreeIsTheSource) {
    auto wizard = RealWizard("TableToTable", "HR", "DEPARTMENTS");
    std::string schema, table;
    int sampleRows = 0;
    // Values are captured inside the steps, which run while the wizard shows, and checked after
    // Walk returns.
    Walk(*wizard, [&] {
        schema = On<QComboBox>(*wizard, "cbbSourceSchema").currentText().toStdString();
        table = On<QComboBox>(*wizard, "cbbSourceTable").currentText().toStdString();
        sampleRows = On<QTableWidget>(*wizard, "grdData").rowCount();
    });
    EXPECT_EQ(schema, "HR");
    EXPECT_EQ(table, "DEPARTMENTS");
    EXPECT_GT(sampleRows, 0);
}

TEST_F(WizardWalk, TableToTableIntoANewTableSavedReopenedAndRunFromTheCommandLine) {
    auto wizard = RealWizard("TableToTable");
    // The session file is kept in the target's folder, where the reopen and the command-line run
    // read it later.
    const std::string sessionFile = target_.Path("departments.uld");
    std::string createdName, summary, errorsToAllow, logFile, output;
    Walk(*wizard, [&] {
        EXPECT_EQ(ShownCaption(*wizard), "Source");
        Choose(On<QComboBox>(*wizard, "cbbSourceSchema"), "HR");
        Choose(On<QComboBox>(*wizard, "cbbSourceTable"), "DEPARTMENTS");
        EXPECT_GT(On<QTableWidget>(*wizard, "grdData").rowCount(), 0);
        Shot(*wizard, "wizard_table_source.png");
        // An empty message means no box opened; the caption checks that follow confirm the wizard
        // moved on.
        EXPECT_EQ(Next(*wizard), "");

        EXPECT_EQ(ShownCaption(*wizard), "Target");
        // No name is given, so the dialog's proposal is kept; it is checked against DEPARTMENTS
        // after the walk.
        createdName = CreateTargetTable(*wizard);
        EXPECT_EQ(On<QComboBox>(*wizard, "cbbDestTable").currentText().toStdString(), createdName);
        EXPECT_EQ(On<QTableWidget>(*wizard, "grdFields").rowCount(), 4);
        Shot(*wizard, "wizard_table_target.png");
        EXPECT_EQ(Next(*wizard), "");

        EXPECT_EQ(ShownCaption(*wizard), "Summary");
        summary = Summary(*wizard);
        errorsToAllow = std::to_string(On<QSpinBox>(*wizard, "edtErrorsToAllow").value());
        logFile = On<QLineEdit>(*wizard, "edtLogFile").text().toStdString();
        Shot(*wizard, "wizard_table_summary.png");
        EXPECT_EQ(Next(*wizard), "");

        EXPECT_EQ(ShownCaption(*wizard), "Convert");
        output = Output(*wizard);
        Shot(*wizard, "wizard_table_run_done.png");
        // Saved before Close, so Close finds nothing unsaved and asks no question.
        SaveFromRunPage(*wizard, sessionFile);
        EXPECT_EQ(CloseRunPage(*wizard), "");
    });
    EXPECT_TRUE(wizard->Ended());
    EXPECT_EQ(createdName, "DEPARTMENTS");
    EXPECT_EQ(errorsToAllow, std::to_string(TConvertMiscOptions::kDefaultErrorsToAllow));
    // A new session logs into today's log in the user's data folder.
    EXPECT_EQ(logFile, TConvertMiscController::DefaultLogFile());
    EXPECT_NE(summary.find("From : "), std::string::npos) << summary;
    EXPECT_NE(summary.find("DEPARTMENTS"), std::string::npos) << summary;
    EXPECT_NE(summary.find("From : DB: db2inst1@SAMPLE, Table: HR.DEPARTMENTS"), std::string::npos) << summary;
    // The record total shown in the run page's output must equal the source's own count.
    EXPECT_EQ(std::to_string(TotalRecords(output)), Scalar(UDBGlobalStore::sourceFactory->GetConnection(),
                                                           "select count(*) from HR.DEPARTMENTS"))
        << output;
    ExpectTargetHolds(kDepartments, kDepartmentsCopy);

    // Opened again, the summary page comes first with the session's values;
    // run again unchanged, Close asks nothing.
    target_.Exec("delete from DEPARTMENTS");
    auto again = RealWizard("TableToTable");
    std::string first, reopened, closeQuestion;
    int reopenedErrors = -1;
    // loaded is true, so Walk opens the session file instead of starting a new session.
    Walk(
        *again,
        [&] {
            first = ShownCaption(*again);
            reopened = Summary(*again);
            reopenedErrors = On<QSpinBox>(*again, "edtErrorsToAllow").value();
            EXPECT_EQ(Next(*again), "");
            closeQuestion = CloseRunPage(*again);
        },
        true, sessionFile);
    EXPECT_EQ(first, "Summary");
    // The reopened summary must equal, character for character, the one read before saving.
    EXPECT_EQ(reopened, summary);
    EXPECT_EQ(reopenedErrors, TConvertMiscOptions::kDefaultErrorsToAllow);
    EXPECT_EQ(closeQuestion, "");
    ExpectTargetHolds(kDepartments, kDepartmentsCopy);

    // The command line runs the saved file into a fresh target the same way.
    const std::string fresh = target_.Path("fresh.db");
    std::string programOutput;
    // The fresh file gets the DEPARTMENTS table the dialog created: its create statement is read
    // from the target's sqlite_master and run through the sqlite3 program.
    ASSERT_EQ(RunProgram({"sqlite3", fresh,
                          Scalar(target_.Connection(), "select sql from sqlite_master where name = 'DEPARTMENTS'")},
                         programOutput),
              0)
        << programOutput;
    const std::string log = target_.Path("command.log");
    // The child process finds the shared source's home through this variable; the 1 replaces any
    // value already set.
    setenv("DB2_STANDIN_HOME", TDb2Standin::Shared().Home().c_str(), 1);
    // The program gets the same logon as the fixture plus the fresh file, the session and a log;
    // it must exit with 0, and its output and log are printed on failure.
    EXPECT_EQ(RunProgram({std::string(TESSAPORT_BINARY_DIR) + "/tessaport", "db2_server=SAMPLE",
                          std::string("db2_username=") + TDb2Standin::kUser,
                          std::string("db2_password=") + TDb2Standin::kPassword, "db2_hostname=127.0.0.1",
                          "db2_port=50000", "db2_protocol=TCPIP", "sqlite_database=" + fresh,
                          "session=" + sessionFile, "logfile=" + log},
                         programOutput),
              0)
        << programOutput << ReadWholeFile(log);
    // Checked against the fresh file, not the fixture's target.
    ExpectTargetHolds(kDepartments, kDepartmentsCopy, "SAMPLE", fresh);
}

TEST_F(WizardWalk, QueryToTableIntoANewTable) {
    auto wizard = RealWizard("QueryToTable");
    const std::string query = "select EMP_NO, FIRST_NAME, LAST_NAME, SALARY from HR.EMPLOYEES order by EMP_NO";
    std::string output;
    Walk(*wizard, [&] {
        On<QsciScintilla>(*wizard, "edtSql").setText(QString::fromStdString(query));
        // btnGetFields reads the query's columns before Next; the target page then lists four
        // fields, one per selected column.
        Click(*Shown(*wizard), "btnGetFields");
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(ShownCaption(*wizard), "Target");
        CreateTargetTable(*wizard, "EMP_QUERY");
        EXPECT_EQ(On<QTableWidget>(*wizard, "grdFields").rowCount(), 4);
        // These two Nexts go from Target to Summary and from Summary into the run.
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(Next(*wizard), "");
        output = Output(*wizard);
    });
    EXPECT_GT(TotalRecords(output), 0) << output;
    // The same query runs against the source directly, so its order by EMP_NO lines up with the
    // target's.
    ExpectTargetHolds(query, "select EMP_NO, FIRST_NAME, LAST_NAME, SALARY from EMP_QUERY order by EMP_NO");
}

TEST_F(WizardWalk, SimilarTablesIntoAnExistingTableTakeTheTickedTablesOnly) {
    // A private source, WIZSIMILAR, with two BENCH tables from the script; PART_B holds a NULL
    // label, which SameValue matches only against NULL.
    e2e::TPrivateSource source("WIZSIMILAR", 20,
                               "create table BENCH.PART_A (ID INTEGER NOT NULL, LABEL VARCHAR(20));\n"
                               "insert into BENCH.PART_A values (1, 'one'), (2, 'two');\n"
                               "create table BENCH.PART_B (ID INTEGER NOT NULL, LABEL VARCHAR(20));\n"
                               "insert into BENCH.PART_B values (3, 'three'), (4, NULL);\n");
    // PARTS exists before the wizard starts, so it is chosen from cbbDestTable instead of created.
    target_.Exec("create table PARTS (ID INTEGER, LABEL TEXT)");
    auto wizard = RealWizard("TableSetToTable");
    std::string output;
    Walk(*wizard, [&] {
        Choose(On<QComboBox>(*wizard, "cbbSourceSchema"), "BENCH");
        auto& grid = On<QTableWidget>(*wizard, "grdTableList");
        // Column 1 holds the table name and column 0 its tick; names starting PART_ are ticked and
        // every other BENCH table is unticked.
        for (int row = 0; row < grid.rowCount(); ++row) {
            const std::string name = grid.item(row, 1)->text().toStdString();
            grid.item(row, 0)->setCheckState(name.rfind("PART_", 0) == 0 ? Qt::Checked : Qt::Unchecked);
        }
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(ShownCaption(*wizard), "Target");
        Choose(On<QComboBox>(*wizard, "cbbDestTable"), "PARTS");
        // Two field rows, matching the two columns of PARTS.
        EXPECT_EQ(On<QTableWidget>(*wizard, "grdFields").rowCount(), 2);
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(Next(*wizard), "");
        output = Output(*wizard);
    });
    // Two rows from PART_A plus two from PART_B; any other table taken would raise the total.
    EXPECT_EQ(TotalRecords(output), 4) << output;
    // union all keeps the rows of both tables, and order by 1 sorts them by ID 1 to 4, as the
    // target query does.
    ExpectTargetHolds("select ID, LABEL from BENCH.PART_A union all select ID, LABEL from BENCH.PART_B order by 1",
                      "select ID, LABEL from PARTS order by 1", "WIZSIMILAR");
}

// Next on the source-set page reads the first ticked table's sample: a view
// that is slow to read is read behind the wait dialog, whose Stop keeps the
// page and says why.
TEST_F(WizardWalk, TheSlowFirstTableOfASetIsReadBehindStop) {
    // The view counts over a join of seven copies of BENCH.ORDERS, so reading it takes long enough
    // for the wait dialog to show.
    e2e::TPrivateSource source("WIZSLOWSET", 20,
                               "create view BENCH.SLOW_V as select count(*) as N from BENCH.ORDERS a, BENCH.ORDERS b, "
                               "BENCH.ORDERS c, BENCH.ORDERS d, BENCH.ORDERS e, BENCH.ORDERS f, BENCH.ORDERS g;\n");
    auto wizard = RealWizard("TableSetToTable");
    std::string waitText, message, caption;
    int ticked = 0;
    Walk(*wizard, [&] {
        Choose(On<QComboBox>(*wizard, "cbbSourceSchema"), "BENCH");
        // After chkShowViews is clicked SLOW_V is looked for in the grid; ticked must end at
        // exactly one.
        On<QCheckBox>(*wizard, "chkShowViews").click();
        auto& grid = On<QTableWidget>(*wizard, "grdTableList");
        for (int row = 0; row < grid.rowCount(); ++row) {
            const bool slow = grid.item(row, 1)->text() == "SLOW_V";
            ticked += slow ? 1 : 0;
            grid.item(row, 0)->setCheckState(slow ? Qt::Checked : Qt::Unchecked);
        }
        // Registered before Next, whose sample read opens the wait dialog modally; cancel presses
        // its Stop.
        WhenModal("dlgWaitForStop", [&](QWidget& dialog) {
            auto& wait = static_cast<QProgressDialog&>(dialog);
            waitText = wait.labelText().toStdString();
            wait.cancel();
        });
        message = Next(*wizard);
        caption = ShownCaption(*wizard);
    });
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(waitText, "Reading the sample of the first table");
    EXPECT_EQ(message, "Stopped by the user: the statement was cancelled.");
    // The caption is unchanged: a stopped read keeps the source-set page.
    EXPECT_EQ(caption, "Open Source");
    // No lease is left on the private source's connection once the read is stopped.
    EXPECT_FALSE(TConnectionLease::Held(source.Connection()));
}

TEST_F(WizardWalk, TablesToTablesReplacesTheTableOfItsNameAndCreatesTheOther) {
    // The target already holds a DEPARTMENTS table with a row the source lacks, and a NOTES table.
    target_.Exec("create table DEPARTMENTS (DEPT_NO TEXT, DEPT_NAME TEXT, MANAGER TEXT, BUDGET INTEGER)");
    target_.Exec("insert into DEPARTMENTS values ('X99', 'gone', NULL, 1)");
    target_.Exec("create table NOTES (ID INTEGER)");
    auto wizard = RealWizard("TableSetToTableSet");
    std::string output, summary;
    Walk(*wizard, [&] {
        Choose(On<QComboBox>(*wizard, "cbbSourceSchema"), "HR");
        // Two source tables are listed; the checks at the end read DEPARTMENTS and EMPLOYEES.
        EXPECT_EQ(On<QTableWidget>(*wizard, "grdTableList").rowCount(), 2);
        Shot(*wizard, "wizard_tables_source.png");
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(ShownCaption(*wizard), "Target");
        EXPECT_EQ(On<QTableWidget>(*wizard, "grdTableList").rowCount(), 2);
        Shot(*wizard, "wizard_tables_target.png");
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(ShownCaption(*wizard), "Map");
        auto& tables = On<QTableWidget>(*wizard, "grdTables");
        EXPECT_EQ(tables.rowCount(), 2);
        // Column 2 is the target: row 0 goes to the existing DEPARTMENTS, and row 1 has no target
        // table yet and is marked to be created.
        EXPECT_EQ(tables.item(0, 2)->text().toStdString(), "DEPARTMENTS");
        EXPECT_EQ(tables.item(1, 2)->text().toStdString(), "To Be Created");
        Shot(*wizard, "wizard_tables_map.png");
        EXPECT_EQ(Next(*wizard), "");
        EXPECT_EQ(ShownCaption(*wizard), "Summary");
        summary = Summary(*wizard);
        Shot(*wizard, "wizard_tables_summary.png");
        EXPECT_EQ(Next(*wizard), "");
        output = Output(*wizard);
        Shot(*wizard, "wizard_tables_run_done.png");
    });
    EXPECT_NE(output.find("Succeeded 2 tables"), std::string::npos) << output;
    // The summary lists what runs and how it loads.
    EXPECT_NE(summary.find("\nItems (2):\n    "), std::string::npos) << summary;
    EXPECT_NE(summary.find("DEPARTMENTS"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nLoad Type: "), std::string::npos) << summary;
    // An exact row match, so the X99 row inserted above must be gone: the existing table was
    // replaced, not appended to.
    ExpectTargetHolds(kDepartments, kDepartmentsCopy);
    // EMPLOYEES was not in the target before, so this shows the table was created and filled.
    ExpectTargetHolds(kEmployees, "select * from EMPLOYEES order by EMP_NO");
}

// A file that names only some of its keys (written by hand or by an older
// version) runs unchanged; Close then has nothing to offer to save.
TEST_F(WizardWalk, AnUnchangedLoadedSessionRunsAndClosesWithoutAQuestion) {
    target_.Exec("create table DEPARTMENTS (DEPT_NO TEXT, DEPT_NAME TEXT, MANAGER TEXT, BUDGET INTEGER)");
    const std::string file = target_.Path("short.uld");
    // Only some keys are given, with CRLF line ends; each DestFields entry is a field name
    // followed by three empty ;-separated parts.
    WriteWholeFile(file,
                   "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                   "SourceSchema=HR\r\nSourceTable=DEPARTMENTS\r\nSelectedFields=DEPT_NO,DEPT_NAME,MANAGER,BUDGET\r\n"
                   "DestTable=DEPARTMENTS\r\nLoadType=0\r\n"
                   "DestFields=DEPT_NO;;;|DEPT_NAME;;;|MANAGER;;;|BUDGET;;;\r\n");
    auto wizard = RealWizard("TableToTable");
    // question starts as a marker, so a walk that never reaches Close fails the check against an
    // empty string.
    std::string first, output, question = "<not closed>";
    Walk(
        *wizard,
        [&] {
            first = ShownCaption(*wizard);
            // The session opens on Summary, so one Next starts the run.
            EXPECT_EQ(Next(*wizard), "");
            output = Output(*wizard);
            question = CloseRunPage(*wizard);
        },
        true, file);
    EXPECT_EQ(first, "Summary");
    EXPECT_EQ(question, "");
    EXPECT_TRUE(wizard->Ended());
    ExpectTargetHolds(kDepartments, kDepartmentsCopy);

    // A value changed on a page is offered for saving.
    target_.Exec("delete from DEPARTMENTS");
    auto changed = RealWizard("TableToTable");
    Walk(
        *changed,
        [&] {
            // Changing errors-to-allow on the summary page is the one change; the run then starts
            // with a single Next.
            On<QSpinBox>(*changed, "edtErrorsToAllow").setValue(7);
            EXPECT_EQ(Next(*changed), "");
            question = CloseRunPage(*changed);
        },
        true, file);
    // The question ends with the session's file name after a line break.
    EXPECT_EQ(question, "Save changed session now?\n" + file);
}

// Opening a session file reads its source's sample, which the summary
// page's preview shows. A query that runs long is read off the window's
// thread behind the wait dialog, which names the file and whose Stop ends
// the read at once: the window's events go on meanwhile, and a stopped read
// shows no page and leaves the connection free. A quick query opens on the
// summary page with its preview filled.
TEST_F(WizardWalk, ASessionFileIsReadBehindStopAndOpensOnItsPreview) {
    // Each case writes a session whose query goes into QUERIED; only the slow case expects the
    // wait dialog.
    struct Case {
        const char* name;
        const char* sql;
        bool slow;
    };
    const Case cases[] = {
        {"slow",
         "select count(*) as N from BENCH.ORDERS a, BENCH.ORDERS b, BENCH.ORDERS c, BENCH.ORDERS d, BENCH.ORDERS e",
         true},
        {"quick", "select EMP_NO as N from HR.EMPLOYEES order by EMP_NO", false},
    };
    // QUERIED's single N column matches the single DestFields entry in each file.
    target_.Exec("create table QUERIED (N TEXT)");
    for (const Case& c : cases) {
        const std::string file = target_.Path(std::string(c.name) + ".uld");
        WriteWholeFile(file, "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\nSql=" +
                                 std::string(c.sql) + "\r\nDestTable=QUERIED\r\nLoadType=0\r\nDestFields=N;;;\r\n");
        auto wizard = RealWizard("QueryToTable");
        // The quick case opens through Walk and reads the preview while the summary page shows.
        if (!c.slow) {
            int rows = -1;
            std::string first;
            Walk(
                *wizard,
                [&] {
                    QTableWidget& preview = On<QTableWidget>(*wizard, "grdPreview");
                    rows = preview.rowCount();
                    // item(0, 0) is null on an empty preview; first then stays empty and fails its
                    // check.
                    if (preview.item(0, 0) != nullptr) first = preview.item(0, 0)->text().toStdString();
                    Shot(*wizard, "wizard_session_preview.png");
                },
                true, file);
            // The preview must hold 8 rows, the first being EMP_NO 000010 from the quick query's
            // result.
            EXPECT_EQ(rows, 8) << c.name;
            EXPECT_EQ(first, "000010") << c.name;
            continue;
        }
        // The ticker counts timer events on the window's thread; if the read blocked that thread,
        // no tick would arrive before the wait dialog shows.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        std::string waitText;
        int ticksWhileReading = 0;
        auto stoppedAt = std::chrono::steady_clock::now();
        // When the wait dialog appears, the tick count and the time are taken, then Stop is
        // pressed.
        WhenModal("dlgWaitForStop", [&](QWidget& dialog) {
            auto& wait = static_cast<QProgressDialog&>(dialog);
            waitText = wait.labelText().toStdString();
            EXPECT_TRUE(SaveScreenshot(wait, "wizard_session_reading.png"));
            ticksWhileReading = ticks;
            stoppedAt = std::chrono::steady_clock::now();
            wait.cancel();
        });
        // The slow case is not walked: ShowSessionFile throws once stopped and shows no page, and
        // ErrorOf returns the message it threw.
        const std::string error = ErrorOf([&] { wizard->ShowSessionFile(file); });
        EXPECT_EQ(error, "Stopped by the user: the statement was cancelled.") << c.name;
        // Less than a second from Stop to ShowSessionFile returning shows the read ended at once
        // instead of finishing the query.
        EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(1)) << c.name;
        EXPECT_EQ(waitText, "Reading the session " + file) << c.name;
        EXPECT_GT(ticksWhileReading, 0) << c.name;
        EXPECT_EQ(Shown(*wizard), nullptr) << c.name;
        EXPECT_FALSE(wizard->Ended()) << c.name;
        // Neither the source logon's connection nor the target's is left leased after the stop.
        EXPECT_FALSE(TConnectionLease::Held(logon_->GetConnection())) << c.name;
        EXPECT_FALSE(TConnectionLease::Held(target_.Connection())) << c.name;
    }
}

// The demo's session opens on its summary page and runs its tables in the
// order the file names them.
TEST_F(WizardWalk, TheDemoSessionRunsItsTablesInItsOwnOrder) {
    const std::string file = target_.Path("sample.ula");
    std::filesystem::copy_file(std::string(TESSAPORT_SOURCE_DIR) + "/demo/sample.ula", file);
    auto wizard = RealWizard("TableSetToTableSet");
    std::string first, output;
    Walk(
        *wizard,
        [&] {
            first = ShownCaption(*wizard);
            EXPECT_EQ(Next(*wizard), "");
            output = Output(*wizard);
        },
        true, file);
    EXPECT_EQ(first, "Summary");
    EXPECT_NE(output.find("Succeeded 4 tables"), std::string::npos) << output;
    size_t at = 0;
    // Each search starts where the last name was found, so the names must appear in this order;
    // the trailing comma keeps a name from matching a longer name it begins. A name not found
    // leaves at unchanged, so the rest are still searched.
    for (const char* table : {"SALES.CUSTOMERS,", "SALES.PRODUCTS,", "SALES.ORDER_LINES,", "SALES.Order Items,"}) {
        const size_t next = output.find(std::string("From Table: ") + table, at);
        EXPECT_NE(next, std::string::npos) << table << "\n" << output;
        if (next != std::string::npos) at = next;
    }
    // Only PRODUCTS is compared row by row; the other tables count toward the four succeeded.
    ExpectTargetHolds("select * from SALES.PRODUCTS order by PRODUCT_CODE",
                      "select * from PRODUCTS order by PRODUCT_CODE");
}

TEST_F(WizardWalk, AStoppedRunLeavesWholeCommittedGroupsInAUsableFile) {
    // Enough rows that the run is still going when the poll stops it after 2500.
    constexpr int kRows = 200000;
    e2e::TPrivateSource source("WIZWALKSTOP", kRows);
    auto wizard = RealWizard("TableToTable");
    bool stopped = false;
    std::string output;
    Walk(*wizard, [&] {
        Choose(On<QComboBox>(*wizard, "cbbSourceSchema"), "BENCH");
        Choose(On<QComboBox>(*wizard, "cbbSourceTable"), "ORDERS");
        EXPECT_EQ(Next(*wizard), "");
        CreateTargetTable(*wizard);
        EXPECT_EQ(Next(*wizard), "");
        // The poll is started before the Next that runs the conversion, so it fires during the
        // run; it is stopped once that Next returns.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Nothing happens before the run starts or after Stop has been pressed once.
            if (stopped || !wizard->Configuration().IsRunning()) return;
            // Stop is pressed only once pbConvert reaches 2500, which the converted total below
            // must then reach too.
            if (Child<QProgressBar>(wizard->RunPage(), "pbConvert").value() < 2500) return;
            stopped = true;
            EXPECT_TRUE(SaveScreenshot(wizard->RunPage(), "wizard_table_run_busy.png"));
            Click(wizard->RunPage(), "btnStop");
        });
        poll.start();
        EXPECT_EQ(Next(*wizard), "");
        poll.stop();
        output = Output(*wizard);
    });
    ASSERT_TRUE(stopped);
    const int64_t converted = TotalRecords(output);
    // At least the 2500 reached before Stop and fewer than all 200000 rows, so the run ended part
    // way.
    EXPECT_GE(converted, 2500) << output;
    EXPECT_LT(converted, kRows) << output;
    auto file = OpenFile(target_.File());
    // Together with the row comparison below, a count and a largest ORDER_ID both equal to the
    // total show the file holds IDs 1 up to the total, e.g. 3000 rows up to ID 3000.
    EXPECT_EQ(Scalar(*file, "select count(*) from ORDERS"), std::to_string(converted));
    EXPECT_EQ(Scalar(*file, "select max(ORDER_ID) from ORDERS"), std::to_string(converted));
    // The file passes SQLite's integrity check and accepts a delete, so the stopped run left it
    // readable and writable.
    EXPECT_EQ(Scalar(*file, "pragma integrity_check"), "ok");
    EXPECT_NO_THROW(file->ExecSql("delete from ORDERS where ORDER_ID = 1"));
    // ID 1 was just deleted, so the source is read from ID 2 up to the converted total.
    ExpectSameRows(SourceRows("select * from BENCH.ORDERS where ORDER_ID between 2 and " + std::to_string(converted) +
                                  " order by ORDER_ID",
                              "WIZWALKSTOP"),
                   ReadRows(*file, "select * from ORDERS order by ORDER_ID"), "ORDERS");
}

// The messages that keep a page, met on the way through a real wizard.
struct TPageCheck {
    // The wizard kind passed to RealWizard.
    const char* kind;
    // Caption of the page that must show both before and after the refused Next.
    const char* page;
    std::function<void(TConvertWizard&)> fill;  // before the Next that must be refused
    // The text of the box the refused Next must open.
    const char* message;
};

TEST_F(WizardWalk, NextIsRefusedWithThePagesMessage) {
    // Takes a table-to-table wizard past its source page with HR.DEPARTMENTS chosen, so it ends on
    // Target.
    auto tableSource = [](TConvertWizard& w) {
        Choose(On<QComboBox>(w, "cbbSourceSchema"), "HR");
        Choose(On<QComboBox>(w, "cbbSourceTable"), "DEPARTMENTS");
        Next(w);
    };
    // Each case fills the wizard up to the page under test and leaves one thing missing: a table
    // on Source, the query, any ticked item, a target table, any ticked field, any ticked map row.
    const std::vector<TPageCheck> cases = {
        {"TableToTable", "Source", [](TConvertWizard& w) { Choose(On<QComboBox>(w, "cbbSourceSchema"), "HR"); },
         "Please choose or type a table name."},
        {"QueryToTable", "Source", [](TConvertWizard&) {}, "Please input query."},
        {"TableSetToTable", "Open Source",
         [](TConvertWizard& w) { Click(*Shown(w), "btnSelectNone"); }, "Please select items."},
        {"TableToTable", "Target", tableSource, "Please select a table name."},
        {"TableToTable", "Target",
         [&](TConvertWizard& w) {
             // A table is created, so the only thing missing is a ticked field.
             tableSource(w);
             CreateTargetTable(w, "DEPT_COPY");
             auto& grid = On<QTableWidget>(w, "grdFields");
             for (int row = 0; row < grid.rowCount(); ++row) grid.item(row, 0)->setCheckState(Qt::Unchecked);
         },
         "Please select table fields."},
        {"TableSetToTableSet", "Map",
         [](TConvertWizard& w) {
             Choose(On<QComboBox>(w, "cbbSourceSchema"), "HR");
             // These two Nexts move from the source page through Target to Map.
             Next(w);
             Next(w);
             auto& grid = On<QTableWidget>(w, "grdTables");
             for (int row = 0; row < grid.rowCount(); ++row) grid.item(row, 0)->setCheckState(Qt::Unchecked);
         },
         "Please select items."},
    };
    // A fresh wizard per case; Walk closes it afterwards, since a refused Next leaves it open.
    for (const TPageCheck& check : cases) {
        // Names the case in any failure from the loop's body.
        SCOPED_TRACE(std::string(check.kind) + " " + check.page + ": " + check.message);
        auto wizard = RealWizard(check.kind);
        std::string caption, message, after;
        Walk(*wizard, [&] {
            check.fill(*wizard);
            caption = ShownCaption(*wizard);
            message = Next(*wizard);
            after = ShownCaption(*wizard);
        });
        EXPECT_EQ(caption, check.page);
        EXPECT_EQ(message, check.message);
        EXPECT_EQ(after, check.page);
    }
}

}  // namespace
}  // namespace tessaport::test
