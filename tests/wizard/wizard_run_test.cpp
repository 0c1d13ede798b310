// The run page on real sessions: the conversion runs on a worker thread
// while the window keeps answering, its progress reaches the page through
// displays flushed on the window's thread, Stop ends it before the next row
// with the converted rows committed, closing during a run asks and then
// stops it, and the session is saved (and a batch file offered) from the
// page and opens again.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <string>
#include <thread>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "platform/ini_file.h"
#include "platform/user_folders.h"
#include "wizard/run/convert_dlg.h"
#include "convert/column_fingerprint.h"
#include "wizard/run/posted_display.h"
#include "wizard/run/verify_session_dlg.h"
#include "wizard/session_save_dlg.h"
#include "wizard/support/wizard_fixture.h"
#include "workspace/batch/batch_file_dialog.h"
#include "workspace/sql/sql_form.h"
#include "workspace/start_task_dlg.h"

namespace tessaport::test {
namespace {

using e2e::HasLine;
using e2e::LogTexts;
using e2e::Scalar;

// Row count for private sources used where the run must still be going when the test stops or
// closes it. The checks below require fewer converted rows than this.
constexpr int kLongRows = 200000;

// Run-page helpers; each reads a child widget of RunPage by its object name.
class WizardRun : public TWizardTest {
protected:
    // The wizard of the kind on the session file, its summary page showing.
    std::unique_ptr<TConvertWizard> OnSummary(const std::string& kind, const std::string& file) {
        auto wizard = NewWizard(kind);
        // Loads the session file straight into the configuration and shows the summary page,
        // skipping the earlier pages. Next on that page then starts the run.
        wizard->Configuration().LoadSession(file);
        wizard->SummaryPage().show();
        return wizard;
    }
    // pbConvert's maximum and value are the row count of a single-table run. pbBatch, used for
    // table sets, counts tables instead.
    static QProgressBar& Bar(TConvertWizard& wizard, const char* name = "pbConvert") {
        return Child<QProgressBar>(wizard.RunPage(), name);
    }
    static std::string Label(TConvertWizard& wizard, const char* name) {
        return Child<QLabel>(wizard.RunPage(), name).text().toStdString();
    }
    static bool Enabled(TConvertWizard& wizard, const char* name) {
        return Child<QPushButton>(wizard.RunPage(), name).isEnabled();
    }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Query To Table of a count over the private source's BENCH.SMALL taken
    // six times, into COUNTS: quick while SMALL holds its two rows, endless
    // once GrowSmall has made it 128 rows.
    std::string CountSessionFile() {
        // CREATE TABLE has no IF NOT EXISTS here, so each test may call this at most once on its
        // target.
        target_.Exec("CREATE TABLE COUNTS (N INTEGER)");
        // A six-way cross join of SMALL. With 2 rows it counts 2^6 = 64 combinations, quickly.
        // With 128 rows it counts 128^6 = 2^42, about 4.4e12, all of which must be read before the
        // single count row comes back.
        auto session = e2e::QueryToTable(
            "select count(*) as N from BENCH.SMALL a, BENCH.SMALL b, BENCH.SMALL c, BENCH.SMALL d, BENCH.SMALL e, "
            "BENCH.SMALL f",
            "COUNTS", {"N"}, "Append");
        session->MiscOptions().LogFile = target_.Path("count.log");
        const std::string file = target_.Path("count.uld");
        session->SaveToFile(file);
        return file;
    }
    static void GrowSmall(e2e::TPrivateSource& source) {
        // Each insert copies every row with ID shifted by the current row count, doubling the
        // table. That gives 2→4→8→16→32→64→128 in six inserts, and the loop stops once rows
        // reaches 128.
        for (int rows = 2; rows < 128; rows *= 2)
            source.Connection().ExecSql("insert into BENCH.SMALL select ID + " + std::to_string(rows) +
                                        " from BENCH.SMALL");
    }
};

// A plain test without the fixture, so it creates the Qt application itself.
TEST(PostedDisplay, ShowsOnlyTheLastStateWhenFlushedOnTheWindowsThread) {
    QtTestApp();
    QProgressBar bar;
    QLabel status, percent, notice;
    QPlainTextEdit memo;
    bar.setValue(0);
    // The posted wrappers keep their own state apart from the widgets; the poster applies that
    // state to the widgets only when flushed.
    TPostedProgressControls controls(bar, status, percent, notice);
    TPostedMessageList messages(memo);
    TDisplayPoster poster;
    poster.Add(controls);
    poster.Add(messages);
    // Writes come from a thread other than the window's: 10000 bar positions and labels, plus a
    // message line at every 1000th step, ten lines in all.
    std::thread writer([&] {
        controls.SetBarMaximum(10000);
        for (int i = 1; i <= 10000; ++i) {
            controls.SetBarPosition(i);
            controls.SetStatusLabel(std::to_string(i) + " records");
            if (i % 1000 == 0) messages.AddLine("line " + std::to_string(i / 1000));
        }
    });
    // After join every write has finished, yet nothing has been flushed, so the widgets must still
    // show their starting state.
    writer.join();
    // Nothing reaches the widgets until the window's thread flushes.
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(status.text(), "");
    EXPECT_EQ(memo.toPlainText(), "");
    // The wrapper itself already holds the last label written, even though the widget does not.
    EXPECT_EQ(controls.StatusLabel(), "10000 records");
    poster.FlushNow();
    EXPECT_EQ(bar.maximum(), 10000);
    EXPECT_EQ(bar.value(), 10000);
    EXPECT_EQ(status.text(), "10000 records");
    // Bar and label take only their final values, but every message line is kept: ten lines joined
    // by newlines give nine '\n'.
    EXPECT_EQ(memo.toPlainText().count('\n'), 9);
    EXPECT_TRUE(memo.toPlainText().startsWith("line 1\nline 2\n"));
    messages.AddLine("before");
    messages.Clear();
    messages.AddLine("after");
    // After Stop the memo holds just "after": the Clear between the two lines dropped "before".
    poster.Stop();
    EXPECT_EQ(memo.toPlainText(), "after");
}

// The run page lists each table's verification; the Verify Session dialog
// verifies the saved session again without writing and, once the target was
// changed, shows the difference.
TEST_F(WizardRun, AVerifiedRunShowsItsVerificationTableAndTheSessionVerifiesAgainAlone) {
    // Counted on the shared source before the run. The verification table shows this count with
    // thousands separators.
    const std::string rows = Scalar(UDBGlobalStore::sourceFactory->GetConnection(), "select count(*) from BENCH.ORDERS");
    const std::string file = OrdersSessionFile("verified.uld");
    // The session's option (the summary page's check box is the summary
    // tests' matter; this wizard's pages are stand-ins).
    TIniFile(file).WriteInteger("Load", "Verify", 1);
    auto wizard = OnSummary("TableToTable", file);
    Click(wizard->SummaryPage(), "btnNext");
    // Next on the summary returns only when the run has ended, so the table is filled already.
    // Columns checked: 0 table, 1 result, 2 row count, 4 column text.
    QTableWidget& table = Child<QTableWidget>(wizard->RunPage(), "grdVerify");
    ASSERT_TRUE(table.isVisible());
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.item(0, 0)->text().toStdString(), "ORDERS");
    EXPECT_EQ(table.item(0, 1)->text().toStdString(), "Match");
    EXPECT_EQ(table.item(0, 2)->text().toStdString(), WithThousands(rows));
    EXPECT_EQ(table.item(0, 4)->text().toStdString(), "2 columns match");
    EXPECT_TRUE(Contains(Output(*wizard), "Verified ORDERS: ")) << Output(*wizard);
    EXPECT_TRUE(SaveScreenshot(wizard->RunPage(), "run_page_verified.png"));

    // Changing one target row after the run gives the second verification a difference to report.
    target_.Exec("update ORDERS set CUSTOMER_NAME = 'Changed' where ORDER_ID = 3");
    // A snapshot of the target's names, compared after Verify to show the dialog wrote nothing.
    const std::string before = Scalar(target_.Connection(), "select group_concat(CUSTOMER_NAME) from ORDERS");
    TVerifySessionDlg dialog(e2e::TEnv::Get().Sessions(), file);
    dialog.show();
    // Verify returns true here although the data differs; the difference shows in the dialog's
    // table and output instead.
    EXPECT_TRUE(dialog.Verify());
    QTableWidget& again = Child<QTableWidget>(dialog, "grdVerify");
    ASSERT_EQ(again.rowCount(), 1);
    EXPECT_EQ(again.item(0, 1)->text().toStdString(), "Differs");
    EXPECT_TRUE(Contains(again.item(0, 4)->text().toStdString(), "CUSTOMER_NAME")) << again.item(0, 4)->text().toStdString();
    const std::string output = Child<QPlainTextEdit>(dialog, "memOutput").toPlainText().toStdString();
    EXPECT_TRUE(Contains(output, "  ORDER_ID 3: CUSTOMER_NAME ")) << output;
    // No "Start Convert" line: the dialog verified without running a conversion.
    EXPECT_FALSE(Contains(output, "Start Convert")) << output;
    EXPECT_EQ(Scalar(target_.Connection(), "select group_concat(CUSTOMER_NAME) from ORDERS"), before);
    EXPECT_TRUE(SaveScreenshot(dialog, "verify_session_dialog.png"));
}

TEST_F(WizardRun, RunsTheSessionAndShowsItsProgressAndOutput) {
    const std::string rows = Scalar(UDBGlobalStore::sourceFactory->GetConnection(), "select count(*) from BENCH.ORDERS");
    auto wizard = OnSummary("TableToTable", OrdersSessionFile());
    // Next on the summary shows the run page, runs the session there and returns when the run has
    // ended.
    Click(wizard->SummaryPage(), "btnNext");  // returns when the run has ended

    EXPECT_EQ(ShownCaption(*wizard), "Convert");
    const std::string output = Output(*wizard);
    for (const std::string& line : {std::string("Converting..."), std::string("Start Convert"),
                                    "Total Convert Records: " + rows, std::string("End Convert")})
        EXPECT_TRUE(Contains(output, line + "\n") || Contains(output, line)) << line << "\n" << output;
    // The bar's maximum and its final value both equal the source's row count.
    EXPECT_EQ(Bar(*wizard).maximum(), std::stoi(rows));
    EXPECT_EQ(Bar(*wizard).value(), std::stoi(rows));
    EXPECT_EQ(Label(*wizard, "lblPercent"), "100 %");
    // The message must begin with the record count followed by " records,".
    EXPECT_EQ(Label(*wizard, "lblMessage").rfind(rows + " records,", 0), 0u) << Label(*wizard, "lblMessage");
    EXPECT_FALSE(Enabled(*wizard, "btnStop"));
    for (const char* button : {"btnBack", "btnClose", "btnSaveConfig", "btnView"}) EXPECT_TRUE(Enabled(*wizard, button));
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from ORDERS"), rows);
    EXPECT_TRUE(HasLine(LogTexts(target_.Path("run.log")), "Total Convert Records: " + rows));
    EXPECT_EQ(TStandInLog::Get().calls.back(), "TNullItemMapController.AfterRun");

    // View shows the target; Back leads to the summary again.
    Click(wizard->RunPage(), "btnView");
    // View asks the target controller to show the result.
    EXPECT_EQ(TStandInLog::Get().calls.back(), "T1ItemDestSetController.ViewResult");
    Click(wizard->RunPage(), "btnBack");
    EXPECT_EQ(ShownCaption(*wizard), "Summary");
}

TEST_F(WizardRun, StopEndsTheRunBeforeTheNextRowAndKeepsTheConvertedRows) {
    e2e::TPrivateSource source("WIZSTOP", kLongRows);
    auto wizard = OnSummary("TableToTable", OrdersSessionFile());
    // Filled in by the timer's callback, which runs on the window's thread while the blocking Next
    // is waiting.
    int ticksWhileRunning = 0;
    bool stopped = false;
    bool closeAtOnce = false;
    bool stoppedShownAtOnce = false;
    QTimer poll;
    poll.setInterval(5);
    // Ticks that come while the run is going show the window still handles events. Once the bar
    // reaches 2500, the callback clicks Stop one time and samples the page right after the click.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!wizard->Configuration().IsRunning()) return;
        ++ticksWhileRunning;  // the window's thread is free during the run
        if (stopped || Bar(*wizard).value() < 2500) return;
        stopped = true;
        Click(wizard->RunPage(), "btnStop");
        // Close enabled and "Stopped" in the output right after the click, before the run has
        // returned.
        closeAtOnce = Enabled(*wizard, "btnClose");
        stoppedShownAtOnce = Contains(Output(*wizard), "Stopped");
    });
    poll.start();
    Click(wizard->SummaryPage(), "btnNext");
    poll.stop();

    ASSERT_TRUE(stopped);
    EXPECT_GT(ticksWhileRunning, 0);
    EXPECT_TRUE(closeAtOnce);
    EXPECT_TRUE(stoppedShownAtOnce);
    const std::string output = Output(*wizard);
    // TotalRecords parses the number after the last "Total Convert Records: ", or returns -1 when
    // that marker is absent.
    const int64_t converted = TotalRecords(output);
    // At least the 2500 rows the bar already showed, and fewer than the source holds, so the run
    // ended early.
    EXPECT_GE(converted, 2500) << output;
    EXPECT_LT(converted, kLongRows) << output;
    EXPECT_TRUE(HasLine(LogTexts(target_.Path("run.log")), "Stopped"));
    // Every converted row is committed and the file is sound and writable
    // by another connection.
    auto other = CreateConnection("SQLite");
    other->SetDatabase(target_.File());
    other->Connect();
    EXPECT_EQ(Scalar(*other, "select count(*) from ORDERS"), std::to_string(converted));
    EXPECT_EQ(Scalar(*other, "select max(ORDER_ID) from ORDERS"), std::to_string(converted));
    EXPECT_EQ(Scalar(*other, "pragma integrity_check"), "ok");
    // An insert through the other connection succeeds only if the run left no write lock on the
    // file.
    EXPECT_NO_THROW(other->ExecSql("insert into ORDERS values (-1, 'x')"));
    // The fixture's own connection must not be left inside a transaction.
    EXPECT_FALSE(target_.Connection().InTransaction());
}

// The run writes through a connection of its own: an SQL window's open
// transaction on the target is neither joined nor rolled back. While that
// transaction holds the file, the run waits for it, then names the window;
// once it is committed, the run goes through.
TEST_F(WizardRun, TheRunHasConnectionsOfItsOwnAndNamesTheWindowThatLocksTheTarget) {
    // The target's shared connection. It is labelled "Target" so the run's message can name it,
    // and its busy timeout is kept short so the blocked run gives up soon.
    TDBConnection& shared = target_.Connection();
    shared.SetLabel("Target");
    shared.SetOption("BusyTimeout", "300");
    target_.Exec("CREATE TABLE ORDERS (ORDER_ID INTEGER, CUSTOMER_NAME TEXT)");
    target_.Exec("CREATE TABLE NOTES (N INTEGER)");
    auto session = e2e::TableToTable("BENCH", "ORDERS", {"ORDER_ID", "CUSTOMER_NAME"}, "ORDERS",
                                     {{"ORDER_ID", "", "", false}, {"CUSTOMER_NAME", "", "", false}}, "Replace");
    session->MiscOptions().LogFile = target_.Path("run.log");
    const std::string file = target_.Path("replace.uld");
    session->SaveToFile(file);

    TSqlForm window(target_.Factory());
    window.setWindowTitle("SQL 2");
    // "begin" without a commit leaves a transaction open after the insert, holding the target
    // file.
    window.SetSqlText("begin; insert into NOTES values (1)");
    QEventLoop loop;
    QObject::connect(&window, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    window.actRunSqlExecute();
    // The window runs its SQL and signals RunFinished; the loop waits only if the run has not
    // finished already.
    if (window.Running()) loop.exec();
    // The window's transaction sits on the shared connection, which is why the run must use
    // connections of its own.
    ASSERT_TRUE(shared.InTransaction()) << window.InfoText();

    auto wizard = OnSummary("TableToTable", file);
    Click(wizard->SummaryPage(), "btnNext");
    // The message names the connection's label and the window's title.
    EXPECT_TRUE(Contains(Output(*wizard),
                         "database is locked. The Target database has an open transaction in 'SQL 2': commit or roll "
                         "it back there."))
        << Output(*wizard);
    // The run neither committed nor rolled back the window's transaction.
    EXPECT_TRUE(shared.InTransaction());
    shared.Commit();
    // The window's insert survives, committed here by the test.
    EXPECT_EQ(Scalar(shared, "select count(*) from NOTES"), "1");

    const std::string rows = Scalar(UDBGlobalStore::sourceFactory->GetConnection(), "select count(*) from BENCH.ORDERS");
    // Back and then Next run the session again, now that the lock is gone.
    Click(wizard->RunPage(), "btnBack");
    Click(wizard->SummaryPage(), "btnNext");
    EXPECT_EQ(TotalRecords(Output(*wizard)), std::stoll(rows)) << Output(*wizard);
    EXPECT_EQ(Scalar(shared, "select count(*) from ORDERS"), rows);
    // The second run leaves no transaction open on the shared connection.
    EXPECT_FALSE(shared.InTransaction());
}

TEST_F(WizardRun, ClosingDuringARunAsksThenStopsItAndWaitsForIt) {
    e2e::TPrivateSource source("WIZCLOSE", kLongRows);
    auto wizard = OnSummary("TableToTable", OrdersSessionFile());
    bool asked = false;
    std::string question;
    bool goesOnAfterNo = false;
    bool endedAfterYes = false;
    // Starts true, so the last check fails if the callback never reached the Yes answer.
    bool runningAfterYes = true;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Acts once only, while the run is going and after the bar has passed 1000 rows.
        if (asked || !wizard->Configuration().IsRunning() || Bar(*wizard).value() < 1000) return;
        asked = true;
        // Answering No to the close question must leave both the run and its page going.
        const auto no = AnswerNextMessageBox(QMessageBox::No);
        wizard->RunPage().close();
        question = no->text;
        goesOnAfterNo = wizard->Configuration().IsRunning() && wizard->RunPage().isVisible();
        // With Yes, close stops the run and waits for it: on return the wizard has ended and
        // nothing is running.
        AnswerNextMessageBox(QMessageBox::Yes);
        wizard->RunPage().close();
        endedAfterYes = wizard->Ended();
        runningAfterYes = wizard->Configuration().IsRunning();
    });
    poll.start();
    // Returns once the run has ended, here through the Yes answer given in the callback.
    Click(wizard->SummaryPage(), "btnNext");
    poll.stop();

    ASSERT_TRUE(asked);
    EXPECT_EQ(question, "The conversion is still running. Stop it and close the wizard?");
    EXPECT_TRUE(goesOnAfterNo);
    EXPECT_TRUE(endedAfterYes);
    EXPECT_FALSE(runningAfterYes);
    EXPECT_EQ(Shown(*wizard), nullptr);
    const int64_t converted = TotalRecords(Output(*wizard));
    EXPECT_GT(converted, 0);
    EXPECT_LT(converted, kLongRows);
    // The total in the output matches the rows in the target, so what was converted before the
    // stop is committed.
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from ORDERS"), std::to_string(converted));
}

// A source that is slow to open (a query read whole before its first row)
// is stopped while it opens: the run ends at once, before its first row,
// and says it was stopped, not that it succeeded.
TEST_F(WizardRun, StopWhileTheSourceOpensEndsTheRunBeforeItsFirstRow) {
    e2e::TPrivateSource source("WIZOPEN", 10);
    auto wizard = OnSummary("QueryToTable", CountSessionFile());
    // Grown after the session is saved and loaded, so opening the count query turns slow only for
    // the run.
    GrowSmall(source);

    int ticks = 0;
    bool stopped = false;
    auto stoppedAt = std::chrono::steady_clock::now();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits 15 ticks of 20 ms, about 300 ms into the run, so Stop lands while the query is
        // still opening.
        if (!wizard->Configuration().IsRunning() || stopped || ++ticks < 15) return;
        stopped = true;
        stoppedAt = std::chrono::steady_clock::now();
        Click(wizard->RunPage(), "btnStop");
    });
    poll.start();
    Click(wizard->SummaryPage(), "btnNext");
    const auto ended = std::chrono::steady_clock::now();
    poll.stop();

    ASSERT_TRUE(stopped);
    // The run must end within a second of Stop, although the query alone would take far longer.
    EXPECT_LT(ended - stoppedAt, std::chrono::seconds(1));
    const std::string output = Output(*wizard);
    EXPECT_TRUE(Contains(output, "Stopped\n")) << output;
    // What Stop cancelled on the source says so.
    EXPECT_TRUE(Contains(output, "Processing was cancelled.")) << output;
    // A stopped run must not be reported as a failure.
    EXPECT_FALSE(Contains(output, "Convert Failed")) << output;
    // Zero records in the output and an empty COUNTS: no row was read before the stop.
    EXPECT_EQ(TotalRecords(output), 0) << output;
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from COUNTS"), "0");
    EXPECT_TRUE(HasLine(LogTexts(target_.Path("count.log")), "Stopped"));
}

// Closing a changed session compares it with its file, which reads the
// source again: a source grown slow is read behind the wait dialog, whose
// Stop leaves the session counted as changed, so the user is still asked.
TEST_F(WizardRun, ClosingComparesTheSessionWithItsFileBehindStop) {
    e2e::TPrivateSource source("WIZCOMPARE", 10);
    auto wizard = OnSummary("QueryToTable", CountSessionFile());
    GrowSmall(source);
    // A new table name makes the session differ from its file, so Close compares the two and reads
    // the slow source.
    e2e::TableDest(wizard->Session()).TableOptions.TableName = "OTHER";
    wizard->RunPage().show();
    bool waited = false;
    auto stoppedAt = std::chrono::steady_clock::now();
    // The wait dialog shows while the comparison reads the source; cancelling it is the Stop.
    WhenModal("dlgWaitForStop", [&](QWidget& dialog) {
        waited = true;
        stoppedAt = std::chrono::steady_clock::now();
        static_cast<QProgressDialog&>(dialog).cancel();
    });
    // No declines saving; the wizard still ends.
    const auto asked = AnswerNextMessageBox(QMessageBox::No);
    Click(wizard->RunPage(), "btnClose");
    EXPECT_TRUE(waited);
    // Close returned within two seconds of the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(2));
    EXPECT_TRUE(asked->shown);
    EXPECT_EQ(asked->text, "Save changed session now?\n" + wizard->Session().GetCaption());
    EXPECT_TRUE(wizard->Ended());
    // The comparison released its hold on the source connection after being stopped.
    EXPECT_FALSE(TConnectionLease::Held(source.Connection()));
}

TEST_F(WizardRun, TablesToTablesShowsTheProgressOverTheTables) {
    // Source of 500 rows. With SMALL's 2 rows the output's 502 total leaves no rows from TINY.
    e2e::TPrivateSource source("WIZTABLES", 500);
    auto session = e2e::TablesToNewTables("BENCH", {"ORDERS", "SMALL", "TINY"}, "Replace");
    session->MiscOptions().LogFile = target_.Path("tables.log");
    const std::string file = target_.Path("tables.ula");
    session->SaveToFile(file);
    auto wizard = OnSummary("TableSetToTableSet", file);
    Click(wizard->SummaryPage(), "btnNext");

    const std::string output = Output(*wizard);
    for (const char* line : {"Total 3 tables", "Converted 3 tables", "Succeeded 3 tables", "Failed (partly) 0 tables",
                             "Total Convert Records: 502"})
        EXPECT_TRUE(Contains(output, line)) << line << "\n" << output;
    // pbBatch counts tables: maximum and value 3 after all three tables converted.
    EXPECT_EQ(Bar(*wizard, "pbBatch").maximum(), 3);
    EXPECT_EQ(Bar(*wizard, "pbBatch").value(), 3);
    EXPECT_EQ(Label(*wizard, "lblBatchPercent"), "100 %");
    EXPECT_EQ(Label(*wizard, "lblBatchMessage").rfind("3 tables / 3 tables", 0), 0u) << Label(*wizard, "lblBatchMessage");
    EXPECT_TRUE(Contains(Label(*wizard, "lblBatchMessage"), "Total Records: 502"));
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from ORDERS"), "500");
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from SMALL"), "2");
    EXPECT_EQ(Child<QPushButton>(wizard->RunPage(), "btnView").text().remove('&'), "View Last");
    EXPECT_EQ(TStandInLog::Get().calls.back(), "TNToNItemMapController.AfterRun");
}

TEST_F(WizardRun, SavesTheSessionOffersItsBatchFileAndOpensItAgain) {
    // Installs the batch-file dialog that Save Batch in the save dialog opens.
    InstallBatchFileDialog();
    const std::string loaded = OrdersSessionFile();
    auto wizard = OnSummary("TableToTable", loaded);
    Click(wizard->SummaryPage(), "btnNext");

    // Where the name "wizard run" typed below is saved. Removing it first makes the exists() check
    // prove this save.
    const std::string saved = DocumentsFolder() + "/Tessaport/wizard_run.uld";
    std::filesystem::remove(saved);
    std::string caption, emptyMessage, batchSessionFile;
    WhenModal("TSessionSaveDlg", [&](QWidget& dialog) {
        caption = Child<QLabel>(dialog, "lblSession").text().toStdString();
        // A blank name: OK shows the "choose or enter" message and the dialog stays, so the same
        // dialog can be driven again.
        Child<QLineEdit>(dialog, "edtFileName").setText("  ");
        const auto box = AnswerNextMessageBox();
        Click(dialog, "btnOK");
        emptyMessage = box->text;
        Child<QLineEdit>(dialog, "edtFileName").setText("wizard run");
        // Armed before Save Batch, which opens the batch dialog modally. Rejecting that dialog
        // still leaves the session saved.
        WhenModal("LogonBatchFileCreateDlg", [&](QWidget& batch) {
            batchSessionFile = Child<QLineEdit>(batch, "edtSessionFile").text().toStdString();
            static_cast<QDialog&>(batch).reject();
        });
        Click(dialog, "btnSaveBatch");
    });
    // Blocks while the save dialog is modal; the WhenModal step drives it and closes it.
    Click(wizard->RunPage(), "btnSaveConfig");

    EXPECT_EQ(caption, "Save Session (" + loaded + ")");
    EXPECT_EQ(emptyMessage, "Please choose or enter a session file.");
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(wizard->Session().FileName(), saved);
    EXPECT_EQ(batchSessionFile, saved);
    // The saved file leads the recent sessions of its kind.
    EXPECT_EQ(TStartTaskDlg::RecentSessions("TableToTable").front(), saved);

    // Saved and unchanged: Close asks nothing and ends the wizard.
    Click(wizard->RunPage(), "btnClose");
    EXPECT_TRUE(wizard->Ended());

    auto again = NewWizard("TableToTable");
    std::string first, summary;
    Later([&] {
        first = ShownCaption(*again);
        summary = Child<QPlainTextEdit>(again->SummaryPage(), "memSummary").toPlainText().toStdString();
        Click(again->SummaryPage(), "btnCancel");
    });
    again->ShowSessionFile(saved);
    EXPECT_EQ(first, "Summary");
    EXPECT_TRUE(Contains(summary, "ORDERS")) << summary;
    // The reopened file gives the same description as the session that was saved.
    EXPECT_EQ(again->Session().GetDescription(), wizard->Session().GetDescription());
}

TEST_F(WizardRun, APageThatCannotBeSavedStopsTheRunWithItsMessageOnTheRunPage) {
    auto wizard = OnSummary("TableToTable", OrdersSessionFile());
    // The misc controller's Save raises, so the session cannot be saved before the run.
    TStandInLog::Get().failing = "TConvertMiscController.Save";
    Click(wizard->SummaryPage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Convert");
    // The output is exactly the message, with no run lines, and nothing was written to the target.
    EXPECT_EQ(Output(*wizard), "Can not save session");
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from ORDERS"), "0");
    EXPECT_TRUE(Enabled(*wizard, "btnClose"));
    // The page is left closable with Stop disabled, as after any ended run.
    EXPECT_FALSE(Enabled(*wizard, "btnStop"));
}

// Closing asks to save only a session that holds something and differs
// from its file.
TEST_F(WizardRun, CloseOffersToSaveAChangedSessionOnly) {
    // A new wizard with nothing in its session: Close must end it without asking.
    auto blank = NewWizard("TableToTable");
    blank->RunPage().show();
    const auto none = AnswerNextMessageBox(QMessageBox::No);
    Click(blank->RunPage(), "btnClose");
    none->stopped = true;
    EXPECT_FALSE(none->shown);
    EXPECT_TRUE(blank->Ended());

    auto changed = NewWizard("TableToTable");
    // Setting a table name gives the session content that differs from its file, so Close asks
    // about saving.
    e2e::TableDest(changed->Session()).TableOptions.TableName = "ORDERS";
    changed->RunPage().show();
    const auto asked = AnswerNextMessageBox(QMessageBox::No);
    Click(changed->RunPage(), "btnClose");
    EXPECT_TRUE(asked->shown);
    EXPECT_EQ(asked->text, "Save changed session now?\n" + changed->Session().GetCaption());
    EXPECT_TRUE(changed->Ended());

    // Cancel stays in the wizard with the changes.
    auto kept = NewWizard("TableToTable");
    e2e::TableDest(kept->Session()).TableOptions.TableName = "ORDERS";
    kept->RunPage().show();
    // Cancel keeps the wizard open with its run page and the changes.
    const auto cancelled = AnswerNextMessageBox(QMessageBox::Cancel);
    Click(kept->RunPage(), "btnClose");
    EXPECT_TRUE(cancelled->shown);
    EXPECT_FALSE(kept->Ended());
    EXPECT_TRUE(kept->RunPage().isVisible());
}

TEST_F(WizardRun, TheSaveDialogRefusesAFileThatCannotBeCreated) {
    auto session = e2e::NewSession("TableToTable");
    const std::string blocker = target_.Path("not-a-folder");
    // A regular file in place of a folder, so creating s.uld inside it fails with "Not a
    // directory".
    test::WriteWholeFile(blocker, "x");
    TSessionSaveDlg dialog(*session);
    Child<QLineEdit>(dialog, "edtFileName").setText(QString::fromStdString(blocker + "/s.uld"));
    const auto box = AnswerNextMessageBox();
    // Calls the OK handler directly, without showing the dialog.
    dialog.btnOKClick();
    EXPECT_EQ(box->text, "Can not create Session file \"" + blocker + "/s.uld\": Not a directory, please select another file.");
    // After the failed create the dialog counts as cancelled and the session keeps no file name.
    EXPECT_EQ(dialog.Outcome(), TSessionSaveDlg::TOutcome::Cancelled);
    EXPECT_TRUE(session->FileName().empty());
}

}  // namespace
}  // namespace tessaport::test
