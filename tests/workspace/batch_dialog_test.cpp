// The Create Batch File dialog and the Scheduled Tasks window driven by their
// controls' names, writing real files and a private crontab.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_file_creator.h"
#include "batch/crontab_schedule.h"
#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/fake_crontab.h"
#include "support/temp_dir.h"
#include "workspace/batch/batch_file_dialog.h"
#include "workspace/batch/scheduled_tasks_form.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::AnswerNextMessageBox;

using test::Child;

// Each test gets a fresh temporary directory, a DB2 source logon that carries a password, an empty
// SQLite target file, its own crontab, and a recorder standing in for the dialog's file viewer.
class BatchDialogs : public testing::Test {
protected:
    // The Qt application is made once for the whole suite, before any test builds a widget.
    static void SetUpTestSuite() { test::QtTestApp(); }

    // These source fields are what the dialog shows and writes into the session file; the password
    // is set so the tests can check it never appears in plain text.
    BatchDialogs() {
        source_.Username = "db2inst1";
        source_.Password = "secret";
        source_.Database = "SAMPLE";
        source_.Protocol = "Standard";
        // The target database file is created empty on disk before its path is handed to the
        // SQLite logon.
        test::WriteWholeFile(targetFile_, "");
        target_.Database = targetFile_;
        // The viewer hook is static and this lambda captures the fixture, so each file the dialog
        // would open is recorded in viewed_ instead of being launched.
        TBatchFileDialog::SetFileViewer([this](const std::string& file) { viewed_.push_back(file); });
    }
    // The hook is cleared here because the lambda set in the constructor points at this fixture
    // and would be left dangling after it is destroyed.
    ~BatchDialogs() override { TBatchFileDialog::SetFileViewer({}); }

    // Types the three paths into the dialog's edits, found by object name; passing an empty string
    // leaves that field blank so its check can be triggered.
    void FillFiles(TBatchFileDialog& dialog, const std::string& session, const std::string& log,
                   const std::string& batch) {
        Child<QLineEdit>(dialog, "edtSessionFile").setText(QString::fromStdString(session));
        Child<QLineEdit>(dialog, "edtLogFile").setText(QString::fromStdString(log));
        Child<QLineEdit>(dialog, "edtBatchFile").setText(QString::fromStdString(batch));
    }

    // dir_ is declared before the paths built from it, because members are initialised in
    // declaration order.
    test::TTempDir dir_{"batch-dialog"};
    std::string targetFile_ = dir_.File("target.db");
    // These names contain spaces, so the paths reach the batch file, the session file and the
    // crontab line with spaces in them.
    std::string session_ = dir_.File("night run.uld");
    std::string log_ = dir_.File("night run.log");
    std::string batch_ = dir_.File("night run.sh");
    TDB2DBLogonOption source_;
    TSqliteDBLogonOption target_;
    test::TFakeCrontab crontab_;
    std::vector<std::string> viewed_;
};

TEST_F(BatchDialogs, ShowsBothConnectionsWithoutThePassword) {
    TLogonBatchFileCreateDlg logic(&source_, &target_);
    TBatchFileDialog dialog(logic, nullptr, crontab_.Command());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Create Batch File");
    EXPECT_EQ(Child<QLabel>(dialog, "lblSourceDB").text().toStdString(), "DB2 (Source DB)");
    EXPECT_EQ(Child<QLabel>(dialog, "lblTargetDB").text().toStdString(), "Sqlite (Target DB)");
    const std::string params = Child<QLabel>(dialog, "lblSourceParams").text().toStdString();
    // The label must show the password as six asterisks in quotes and must not contain the real
    // password anywhere.
    EXPECT_NE(params.find("\"******\""), std::string::npos) << params;
    EXPECT_EQ(params.find("secret"), std::string::npos) << params;
    // In a QPushButton text "&&" is Qt's escape for one literal ampersand, so the button reads
    // "Create & Schedule Task".
    EXPECT_EQ(Child<QPushButton>(dialog, "btnSchedule").text().toStdString(), "Create && Schedule Task");
}

TEST_F(BatchDialogs, OkShowsAFailedCheckAndWritesNothing) {
    TLogonBatchFileCreateDlg logic(&source_, &target_);
    TBatchFileDialog dialog(logic, nullptr, crontab_.Command());
    FillFiles(dialog, session_, "", batch_);
    // The answer handle must be armed before the click that shows the box; it captures that box's
    // text.
    const auto box = AnswerNextMessageBox();
    dialog.OkClicked();
    EXPECT_EQ(box->text, "Please enter log file name.");
    // Neither the session file nor the batch file exists, so the check runs before anything is
    // written.
    EXPECT_FALSE(fs::exists(session_) || fs::exists(batch_));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(viewed_.empty());
}

TEST_F(BatchDialogs, OkWritesTheBatchFileSaysSoAndOpensIt) {
    TLogonBatchFileCreateDlg logic(&source_, &target_);
    TBatchFileDialog dialog(logic, nullptr, crontab_.Command());
    FillFiles(dialog, session_, log_, batch_);
    const auto box = AnswerNextMessageBox();
    dialog.OkClicked();
    EXPECT_EQ(box->text, "File " + batch_ + " Created.");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The viewer hook received the batch path exactly once.
    EXPECT_EQ(viewed_, std::vector<std::string>{batch_});
    EXPECT_NE(test::ReadWholeFile(batch_).find("session="), std::string::npos);
    TIniFile session(session_);
    EXPECT_EQ(session.ReadString("SourceDB", "Database"), "SAMPLE");
    // A plain OK leaves the crontab untouched.
    EXPECT_TRUE(crontab_.Table().empty());
}

TEST_F(BatchDialogs, CreateAndScheduleWritesTheCrontabLineOfTheChosenSchedule) {
    // The table starts with a line that is not an entry; the scheduled write must keep it ahead of
    // the new entry.
    crontab_.SetTable("MAILTO=\"\"\n");
    TLogonBatchFileCreateDlg logic(&source_, &target_);
    TBatchFileDialog dialog(logic, nullptr, crontab_.Command());
    FillFiles(dialog, session_, log_, batch_);
    // Index 1 is the days-of-the-week choice, as the refusal checked below shows.
    Child<QComboBox>(dialog, "cbbScheduleDays").setCurrentIndex(1);
    // The time is typed, as a user does.
    auto& time = Child<QTimeEdit>(dialog, "tmeScheduleTime");
    // The dialog is shown and the time edit focused so that the typed keys reach it, starting in
    // the hour section.
    dialog.show();
    time.setFocus();
    time.setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(&time, "23:05");
    EXPECT_EQ(time.time(), QTime(23, 5));

    // Days of the week asked for but none chosen: refused before any file.
    auto box = AnswerNextMessageBox();
    dialog.ScheduleClicked();
    EXPECT_EQ(box->text, "Please choose the days of the week to run on.");
    EXPECT_FALSE(fs::exists(batch_));

    Child<QCheckBox>(dialog, "chkMonday").setChecked(true);
    Child<QCheckBox>(dialog, "chkFriday").setChecked(true);
    // The words label follows the ticked days and the typed time without any button being pressed.
    EXPECT_EQ(Child<QLabel>(dialog, "lblScheduleWords").text().toStdString(), "Mondays and Fridays at 23:05");
    test::SaveScreenshot(dialog, "batch_dialog.png");
    box = AnswerNextMessageBox();
    dialog.ScheduleClicked();
    EXPECT_EQ(box->text, "File " + batch_ + " Created.\nScheduled: Mondays and Fridays at 23:05.");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(crontab_.Table(),
              "MAILTO=\"\"\n" + TCrontab::EntryLine(batch_, TCronSchedule::OnWeekdays(23, 5, {1, 5})) + "\n");
    EXPECT_TRUE(fs::exists(batch_));
}

TEST_F(BatchDialogs, DaysOfTheMonthAreReadFromTheirBox) {
    TLogonBatchFileCreateDlg logic(&source_, &target_);
    TBatchFileDialog dialog(logic, nullptr, crontab_.Command());
    // Index 2 is the days-of-the-month choice.
    Child<QComboBox>(dialog, "cbbScheduleDays").setCurrentIndex(2);
    Child<QTimeEdit>(dialog, "tmeScheduleTime").setTime(QTime(4, 0));
    Child<QLineEdit>(dialog, "edtMonthDays").setText("15, 1");
    // "15, 1" is read with spaces after the commas and comes back sorted as {1, 15}.
    EXPECT_EQ(dialog.Schedule(), TCronSchedule::OnMonthDays(4, 0, {1, 15}));
    Child<QLineEdit>(dialog, "edtMonthDays").setText("1, x");
    // A day that is not a number makes Schedule() throw TError.
    EXPECT_THROW(dialog.Schedule(), TError);
    Child<QLineEdit>(dialog, "edtMonthDays").setText("40");
    // An out-of-range day shows the range message in the words label.
    EXPECT_EQ(Child<QLabel>(dialog, "lblScheduleWords").text().toStdString(), "A day of the month must be 1 to 31.");
}

TEST_F(BatchDialogs, ScheduledTasksListsRemovesAndRunsOnlyTheProgramsLines) {
    // This line was not written by the program; it must be neither listed nor changed by anything
    // the form does.
    const std::string foreign = "*/5 * * * * /usr/bin/backup # mine\n";
    crontab_.SetTable(foreign);
    const std::string mark = dir_.File("ran");
    const std::string script = dir_.File("report.sh");
    // The script writes its working directory into mark, so the test can see where a run started.
    test::WriteWholeFile(script, "#!/bin/sh\npwd > \"" + mark + "\"\n");
    // owner_all replaces the file's permissions with owner read, write and execute, so the script
    // can be run.
    fs::permissions(script, fs::perms::owner_all);
    TCrontab crontab(crontab_.Command());
    // The entries are added through a separate TCrontab on the same command; the form reads them
    // back from the table. batch_ itself is never created, since it is only listed and removed.
    crontab.Add(batch_, TCronSchedule::EveryDay(2, 30));
    crontab.Add(script, TCronSchedule::OnMonthDays(4, 0, {1, 15}));

    TScheduledTasksForm form(nullptr, crontab_.Command());
    auto& list = Child<QTreeWidget>(form, "lvTasks");
    // Only the two added entries are listed; the foreign line is left out.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "Every day at 02:30");
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), batch_);
    EXPECT_EQ(list.topLevelItem(1)->text(0).toStdString(), "On the 1st and 15th of every month at 04:00");
    test::SaveScreenshot(form, "scheduled_tasks.png");

    list.setCurrentItem(list.topLevelItem(1));
    // RunSelected returns the started process, or null; the test waits up to 30 seconds for it.
    QProcess* run = form.RunSelected();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->waitForFinished(30000));
    EXPECT_EQ(run->exitCode(), 0);
    // The run starts in the temporary directory, which is the script's own directory.
    EXPECT_EQ(test::ReadWholeFile(mark), dir_.Path().string() + "\n");

    // Remove asks first; No keeps the task.
    list.setCurrentItem(list.topLevelItem(0));
    // Answering No must still show the question, and both rows stay.
    auto kept = test::AnswerNextMessageBox(QMessageBox::No);
    form.RemoveSelected();
    EXPECT_TRUE(kept->shown);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // The row is selected again before the second removal.
    list.setCurrentItem(list.topLevelItem(0));
    auto removed = test::AnswerNextMessageBox(QMessageBox::Yes);
    form.RemoveSelected();
    EXPECT_EQ(removed->text, "Remove the scheduled task \"" + batch_ + "\" (Every day at 02:30)?");
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), script);
    // The foreign line stays first and unchanged, followed only by the remaining entry.
    EXPECT_EQ(crontab_.Table(), foreign + TCrontab::EntryLine(script, TCronSchedule::OnMonthDays(4, 0, {1, 15})) + "\n");
}

}  // namespace
}  // namespace tessaport
