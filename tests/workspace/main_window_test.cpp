/*
 * Tests the main window on a real TTessaport instance: the MainWindow fixture deletes the saved
 * DB2List and SqliteList keys, stores the built CLI folder, turns the start dialog off and builds
 * a TMainForm, and LogOn drives that form's logon window to connect DB2 SAMPLE and a new SQLite
 * file. The tests check commands, titles and object trees against the logon state, that leaving a
 * running statement stops it first, tab closing and renaming, wizard dispatch, the start dialog,
 * keyboard access, saving typed SQL on close, tiling, the error and about boxes and the installed
 * help topics. Each fixture destroys its form before freeing the application instance.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/application.h"
#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "session/recent_file_list.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/db_object_view.h"
#include "workspace/error_dialog.h"
#include "workspace/form_manager.h"
#include "workspace/logon/db_logon_form.h"
#include "workspace/logon/db_to_db_logon_form.h"
#include "workspace/main_form.h"
#include "workspace/mdi_pager.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/start_task_dlg.h"
#include "workspace/support/qt_test_app.h"
#include "workspace/support_services.h"
#include "workspace/tab_rename_dlg.h"

namespace tessaport {
namespace {


using test::Child;

// The main window on the application object, as window mode builds it, with
// the stand-in's SAMPLE and a new SQLite file to log on to.
class MainWindow : public testing::Test {
protected:
    // Runs once for the suite, so the Qt application, core startup and the shared DB2 server exist
    // before any fixture builds a window.
    static void SetUpTestSuite() {
        test::QtTestApp();
        StartCoreForTests();
        test::TDb2Standin::Shared();
    }

    MainWindow() {
        // Deleting both list keys gives each test an empty set of remembered logons.
        UserSettings().DeleteKey("Software\\Kelmora\\DB2List");
        UserSettings().DeleteKey("Software\\Kelmora\\SqliteList");
        StoreCliDriverFolder(std::string(TESSAPORT_BINARY_DIR) + "/db2cli");
        // The start dialog would otherwise come up at the first showing.
        UAppSettings::SetShowLaunch(false);
        // form_ is built on this instance, so the destructor resets form_ before FreeInstance and
        // the form never outlives the application object.
        app_ = &TTessaport::GetInstance("tessaport", {});
        form_ = std::make_unique<TMainForm>(*app_);
    }

    ~MainWindow() override {
        form_.reset();
        TConvertApp::FreeInstance();
    }

    QAction& Action(const char* name) { return Child<QAction>(*form_, name); }

    // Logs on through the logon window: both dialogs filled and connected,
    // then the window closed.
    void LogOn() {
        // Fills and connects both dialogs of the window the form owns, then queues a Cancel click
        // to run inside actLogonExecute's loop; with both connected, Cancel still counts as a
        // logon.
        TDBToDBLogonForm& logon = form_->LogonForm();
        TDBLogonForm& db2 = logon.SourceForm();
        Child<QComboBox>(db2, "edtServer").setCurrentText("SAMPLE");
        Child<QLineEdit>(db2, "edtUsername").setText(test::TDb2Standin::kUser);
        Child<QLineEdit>(db2, "edtPassword").setText(test::TDb2Standin::kPassword);
        Child<QPushButton>(db2, "btnConnect").click();
        TDBLogonForm& sqlite = logon.TargetForm();
        Child<QLineEdit>(sqlite, "edtSqliteFile").setText(QString::fromStdString(dir_.File("target.db")));
        Child<QPushButton>(sqlite, "btnConnect").click();
        // An ASSERT here returns only from LogOn, not from the calling test, which then goes on.
        ASSERT_TRUE(app_->SourceDBObjectFactory()->GetConnection().Connected());
        ASSERT_TRUE(app_->TargetDBObjectFactory()->GetConnection().Connected());
        QTimer::singleShot(0, [&logon] { Child<QPushButton>(logon, "btCancel").click(); });
        form_->actLogonExecute();
    }

    // Adds a child window with the caption, as the SQL commands do.
    QMdiSubWindow* AddChild(const QString& caption) {
        // The factory makes a QPlainTextEdit whose text is the caption, and the caption also names
        // the tab.
        return form_->FormManager().Pager().AddForm(
            [caption] {
                auto editor = std::make_unique<QPlainTextEdit>();
                editor->setPlainText(caption);
                return editor;
            },
            caption);
    }

    // Collects the pgcChild tab texts in index order.
    QStringList TabCaptions() {
        QStringList captions;
        auto& tabs = Child<QTabBar>(*form_, "pgcChild");
        for (int i = 0; i < tabs.count(); ++i) captions << tabs.tabText(i);
        return captions;
    }

    test::TTempDir dir_{"main-window"};
    TTessaport* app_ = nullptr;
    std::unique_ptr<TMainForm> form_;
};

// These actions, and the tool buttons in kLoggedOnButtons, must be disabled before logon and after
// logoff and enabled while logged on.
const char* const kLoggedOnCommands[] = {
    "actLogoff",         "actTableToTable",        "actQueryToTable",        "actTablesToTables",
    "actTablesToTable",  "actTableToTableSession", "actQueryToTableSession", "actTablesToTablesSession",
    "actTablesToTableSession", "actQuerySource",   "actQueryTarget",         "actOpenSourceSql",
    "actOpenTargetSql",  "actCreateBatchFile"};
const char* const kLoggedOnButtons[] = {"btnExport", "btnQuery", "btnSession", "btnTaskList"};

// Runs one form through the whole cycle: the state before logon, after LogOn, with the source and
// target trees and a SQL window, and after Log Off.
TEST_F(MainWindow, CommandsTitlesAndTreesFollowTheLogonState) {
    EXPECT_EQ(form_->windowTitle().toStdString(), "Tessaport");
    EXPECT_EQ(Action("About1").text().remove('&').toStdString(), "About Tessaport");
    EXPECT_TRUE(Action("actLogon").isEnabled());
    EXPECT_TRUE(Action("actExit").isEnabled());
    for (const char* name : kLoggedOnCommands) EXPECT_FALSE(Action(name).isEnabled()) << name;
    for (const char* name : kLoggedOnButtons) EXPECT_FALSE(Child<QToolButton>(*form_, name).isEnabled()) << name;
    EXPECT_FALSE(Child<QMenu>(*form_, "mnuOpenSession").isEnabled());
    EXPECT_EQ(Child<QToolButton>(*form_, "btnExport").toolTip().toStdString(), "Import");
    EXPECT_EQ(Child<QToolButton>(*form_, "btnTaskList").toolTip().toStdString(), "Select Task");

    LogOn();
    EXPECT_FALSE(Action("actLogon").isEnabled());
    for (const char* name : kLoggedOnCommands) EXPECT_TRUE(Action(name).isEnabled()) << name;
    for (const char* name : kLoggedOnButtons) EXPECT_TRUE(Child<QToolButton>(*form_, name).isEnabled()) << name;
    EXPECT_TRUE(Child<QMenu>(*form_, "mnuOpenSession").isEnabled());
    const std::string title = form_->windowTitle().toStdString();
    // The title must start with the DB2 part for user db2inst1 and contain the target part with
    // the file's path; the rest of the DB2 part is not checked.
    EXPECT_EQ(title.rfind("Tessaport -- Source DB2: db2inst1@", 0), 0u) << title;
    EXPECT_NE(title.find("  Target SQLite: " + dir_.File("target.db")), std::string::npos) << title;
    auto& tabs = Child<QTabWidget>(*form_, "pgDBs");
    EXPECT_EQ(tabs.tabText(0).toStdString(), "DB2 (Source)");
    EXPECT_EQ(tabs.tabText(1).toStdString(), "SQLite (Target)");

    // The source tree: schemas with the current one chosen, its tables.
    auto& schemas = Child<QComboBox>(*form_, "cbbSourceSchema");
    EXPECT_TRUE(schemas.isEnabled());
    // More than one schema is listed, with the current user's schema DB2INST1 chosen.
    EXPECT_GT(schemas.count(), 1);
    EXPECT_EQ(schemas.currentText().toStdString(), "DB2INST1");
    auto& sourceTree = Child<QTreeWidget>(*form_, "tvSourceDB");
    ASSERT_EQ(sourceTree.topLevelItemCount(), 1);
    QTreeWidgetItem* tables = sourceTree.topLevelItem(0)->child(0);
    EXPECT_EQ(tables->text(0).toStdString(), "Tables");
    EXPECT_GT(tables->childCount(), 0);
    // Another schema renames the root and reloads the tables.
    schemas.setCurrentText("SALES");
    QTreeWidgetItem* root = sourceTree.topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "SALES");
    QTreeWidgetItem* salesTables = root->child(0);
    ASSERT_NE(salesTables, nullptr);
    ASSERT_GT(salesTables->childCount(), 0);
    // Choosing the first table under SALES must make SelectedTable non-empty.
    sourceTree.setCurrentItem(salesTables->child(0));
    EXPECT_FALSE(form_->SourceView().SelectedTable().empty());
    // SQLite has no schemas: the list and its label are hidden, the root is
    // the file.
    form_->resize(952, 670);
    form_->show();
    tabs.setCurrentIndex(1);
    EXPECT_FALSE(Child<QComboBox>(*form_, "cbbTargetSchema").isVisible());
    EXPECT_FALSE(Child<QLabel>(*form_, "lblTargetSchema").isVisible());
    EXPECT_EQ(Child<QTreeWidget>(*form_, "tvTargetDB").topLevelItem(0)->text(0).toStdString(), dir_.File("target.db"));
    tabs.setCurrentIndex(0);
    // The picture shows what a user sees: a real SQL window with the rows of
    // the table chosen in the tree.
    TSqlForm* sql = form_->ViewSourceData("select * from SALES.CUSTOMERS");
    ASSERT_NE(sql, nullptr);
    if (sql->Running()) {
        QEventLoop loop;
        QObject::connect(sql, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
        if (sql->Running()) loop.exec();
    }
    EXPECT_GT(sql->Result()->rowCount(), 0);
    test::SaveScreenshot(*form_, "main_window.png");

    // After Log Off the source tree is emptied and every SQL page is closed.
    form_->actLogoffExecute();
    EXPECT_EQ(form_->windowTitle().toStdString(), "Tessaport -- Not Logged On");
    EXPECT_TRUE(Action("actLogon").isEnabled());
    for (const char* name : kLoggedOnCommands) EXPECT_FALSE(Action(name).isEnabled()) << name;
    EXPECT_EQ(sourceTree.topLevelItemCount(), 0);
    EXPECT_EQ(form_->FormManager().PageCount(), 0);
    // The captions set at logon stay.
    EXPECT_EQ(tabs.tabText(0).toStdString(), "DB2 (Source)");
}

// A statement made slow on purpose runs in an SQL window while the tree
// is refreshed, then the window is left by Log Off, by closing its tab or by
// closing the main window: the tree says who holds the connection, and the
// leaving stops the statement and waits for it (the window's events handled
// meanwhile) before anything closes.
TEST_F(MainWindow, LeavingUnderARunningStatementStopsItFirst) {
    // Each case has a name for failure messages, the database used, and how the window is left:
    // "logoff", "tab" or "main".
    struct Case {
        const char* name;
        bool source;
        const char* leave;
    };
    const Case cases[] = {
        {"Log Off, Target", false, "logoff"},
        {"Log Off, Source", true, "logoff"},
        {"close the tab", false, "tab"},
        {"close the main window", true, "main"},
    };
    // The recursive CTE has no end condition, so its count never finishes unless stopped.
    const std::string slowTarget =
        "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c";
    // A five-way cross join: a table of n rows gives n^5 combinations, for example 1000 rows give
    // 10^15.
    const std::string slowSource =
        "select count(*) from BENCH.ORDERS a, BENCH.ORDERS b, BENCH.ORDERS c, BENCH.ORDERS d, BENCH.ORDERS e";
    for (const Case& c : cases) {
        // A fresh form each pass, because the previous pass reset form_ and disconnected both
        // databases.
        form_ = std::make_unique<TMainForm>(*app_);
        LogOn();
        form_->show();
        TDBConnection& connection =
            (c.source ? app_->SourceDBObjectFactory() : app_->TargetDBObjectFactory())->GetConnection();
        TSqlForm* sql = c.source ? form_->ViewSourceData(slowSource) : form_->ViewTargetData(slowTarget);
        ASSERT_NE(sql, nullptr) << c.name;
        ASSERT_TRUE(sql->Running()) << c.name;
        // The SQL window's tab is the first one, and its caption is what the busy message must
        // name.
        const std::string holder = TabCaptions().first().toStdString();

        // A refresh while the statement runs must not touch the connection but tell who holds it.
        const auto told = test::AnswerNextMessageBox();
        TDBObjectView& view = c.source ? form_->SourceView() : form_->TargetView();
        view.RefreshCommand();
        EXPECT_EQ(told->text, "The " + std::string(c.source ? "Source" : "Target") +
                                  " database is busy: a statement is running in '" + holder + "'.")
            << c.name;

        // The three-second bound on leaving shows the statement was stopped rather than waited for
        // until it ended.
        const auto started = std::chrono::steady_clock::now();
        if (std::string(c.leave) == "logoff") {
            form_->actLogoffExecute();
            EXPECT_EQ(form_->windowTitle().toStdString(), "Tessaport -- Not Logged On") << c.name;
            EXPECT_FALSE(connection.Connected()) << c.name;
        } else if (std::string(c.leave) == "tab") {
            // Closing the tabs ends only the SQL window; the connection itself stays open.
            form_->FormManager().CloseAll();
            EXPECT_TRUE(connection.Connected()) << c.name;
        } else {
            EXPECT_TRUE(form_->close()) << c.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
        EXPECT_EQ(form_->FormManager().PageCount(), 0) << c.name;
        // No lease on the connection may remain once the window is gone.
        EXPECT_FALSE(TConnectionLease::Held(connection)) << c.name;
        QApplication::processEvents();
        form_.reset();
        // Both are disconnected so the next pass's LogOn starts with nothing connected.
        for (TDBObjectFactory* factory : {app_->SourceDBObjectFactory(), app_->TargetDBObjectFactory()})
            factory->GetLogon().Disconnect();
    }
}

TEST_F(MainWindow, TabsCloseToTheRightNeighbourAndRenameKeepsBlanks) {
    // LogOn first, as the trailing comment says, so showing the form does not bring up the logon
    // window.
    LogOn();  // so that showing the window does not ask for it
    form_->show();
    auto& strip = Child<QTabBar>(*form_, "pgcChild");
    // With no child windows the tab strip is hidden and Cascade disabled.
    EXPECT_FALSE(strip.isVisible());
    EXPECT_FALSE(Action("WindowCascade1").isEnabled());
    QMdiSubWindow* first = AddChild("one");
    AddChild("two");
    AddChild("three");
    EXPECT_TRUE(strip.isVisible());
    EXPECT_TRUE(Action("WindowCascade1").isEnabled());
    EXPECT_EQ(TabCaptions(), (QStringList{"one", "two", "three"}));

    // Closing the first of three activates the last, not the second.
    strip.setCurrentIndex(0);
    first->close();
    QApplication::processEvents();
    EXPECT_EQ(TabCaptions(), (QStringList{"two", "three"}));
    EXPECT_EQ(strip.currentIndex(), 1);
    EXPECT_EQ(Child<QMdiArea>(*form_, "mdiClient").activeSubWindow()->windowTitle().toStdString(), "three");
    // Any other goes to the one before it.
    form_->FormManager().Pager().SetPopupIndex(1);
    form_->FormManager().Pager().ClosePopupTab();
    QApplication::processEvents();
    EXPECT_EQ(TabCaptions(), (QStringList{"two"}));

    // Rename: blanks only change nothing; leading blanks are kept.
    TTabRenameDlg& rename = form_->FormManager().Pager().RenameDialog();
    // The text entry and OK click are queued with singleShot(0) so they run once RenamePopupTab
    // has opened the dialog; the popup index is 0, the one tab left.
    auto renameTo = [&](const QString& text) {
        QTimer::singleShot(0, [&rename, text] {
            Child<QLineEdit>(rename, "edtNewName").setText(text);
            Child<QPushButton>(rename, "btnOK").click();
        });
        form_->FormManager().Pager().SetPopupIndex(0);
        form_->FormManager().Pager().RenamePopupTab();
    };
    renameTo("   ");
    EXPECT_EQ(TabCaptions(), (QStringList{"two"}));
    renameTo("  renamed");
    EXPECT_EQ(TabCaptions(), (QStringList{"  renamed"}));
    // The sub-window's own title takes the new name too, leading blanks included.
    EXPECT_EQ(Child<QMdiArea>(*form_, "mdiClient").subWindowList().first()->windowTitle().toStdString(), "  renamed");

    // The only tab closed hides the strip; a new window shows it again.
    form_->FormManager().CloseAll();
    QApplication::processEvents();
    EXPECT_FALSE(strip.isVisible());
    EXPECT_FALSE(Action("WindowCascade1").isEnabled());
    AddChild("again");
    EXPECT_TRUE(strip.isVisible());
}

// The wizard and session commands reach the wizard the wizard library
// installed, with the kind and the session file; a session that does not
// load is reported on the window.
TEST_F(MainWindow, WizardCommandsRunTheInstalledWizard) {
    // Each call records "kind|file"; the runner throws for "broken.uld" to model a session that
    // does not load.
    std::vector<std::string> runs;
    TMainForm::SetWizardRunner([&runs](TMainForm&, const std::string& kind, const std::string& file) {
        runs.push_back(kind + "|" + file);
        if (file == "broken.uld") throw TError("Can not load session");
    });
    LogOn();
    // The two commands pass an empty file, with kinds TableSetToTableSet and TableSetToTable.
    Action("actTablesToTables").trigger();
    Action("actTablesToTable").trigger();
    form_->RunWizard("TableToTable", "/data/orders.uld");
    // Armed just before the failing run, so it catches the box that reports the TError's message.
    const auto box = test::AnswerNextMessageBox();
    form_->RunWizard("QueryToTable", "broken.uld");
    // Cleared because the runner refers to runs, a local of this test that is gone once it ends.
    TMainForm::SetWizardRunner(nullptr);
    const std::vector<std::string> expected = {"TableSetToTableSet|", "TableSetToTable|", "TableToTable|/data/orders.uld",
                                               "QueryToTable|broken.uld"};
    EXPECT_EQ(runs, expected);
    EXPECT_TRUE(box->shown);
    EXPECT_EQ(box->text, "Can not load session");
}

TEST_F(MainWindow, TheStartDialogListsRecentSessionsAndRemembersItsFlag) {
    // Added oldest first; the menu lists most recent first, so "R&D two" comes before "one".
    TRecentFileList("TableSessions").Add("/data/one.uld");
    TRecentFileList("TableSessions").Add("/data/R&D two.uld");
    TRecentFileList("SimilarTablesSessions").Add("/data/similar.uls");
    UAppSettings::SetShowLaunch(true);

    std::string chosenKind;
    std::string chosenFile;
    TStartTaskDlg dialog([&](const std::string& kind, const std::string& file) {
        chosenKind = kind;
        chosenFile = file;
    });
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Start a task - Tessaport");
    auto& recent = Child<QToolButton>(dialog, "btnRecentTable");
    ASSERT_NE(recent.menu(), nullptr);
    const QList<QAction*> entries = recent.menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // Most recent first, the path as it is (an "&" is not an accelerator).
    EXPECT_EQ(entries[0]->data().toString().toStdString(), "/data/R&D two.uld");
    // Doubling the ampersand makes Qt show it literally; the action's data keeps the path
    // unchanged.
    EXPECT_EQ(entries[0]->text().toStdString(), "/data/R&&D two.uld");
    EXPECT_EQ(Child<QToolButton>(dialog, "btnRecentSimilar").menu()->actions().size(), 1);
    EXPECT_TRUE(Child<QToolButton>(dialog, "btnRecentQuery").menu()->actions().isEmpty());
    test::SaveScreenshot(dialog, "start_dialog.png");

    // The check box writes the setting at once, even if a link then closes
    // the dialog.
    EXPECT_FALSE(Child<QCheckBox>(dialog, "chkNotShow").isChecked());
    Child<QCheckBox>(dialog, "chkNotShow").click();
    EXPECT_FALSE(UAppSettings::ShowLaunch());
    // The second entry is "/data/one.uld"; RunChoice hands its kind, TableToTable, and path to the
    // callback.
    entries[1]->trigger();
    dialog.RunChoice();
    EXPECT_EQ(chosenKind, "TableToTable");
    EXPECT_EQ(chosenFile, "/data/one.uld");

    // Offered automatically only when the setting allows it, once a run.
    TDialogFactory factory([](const std::string&, const std::string&) {});
    factory.ShowStartDialogOnce(nullptr);
    EXPECT_FALSE(factory.ShownOnce());
    UAppSettings::SetShowLaunch(true);
    // The queued close ends the start dialog once it is up; without it the call would not return.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    factory.ShowStartDialogOnce(nullptr);
    EXPECT_TRUE(factory.ShownOnce());
    // No close is queued: if the dialog came up a second time, the test would hang here.
    factory.ShowStartDialogOnce(nullptr);  // not again: nothing to close
}

// Every menu opens from the keyboard: each title and item has its own
// mnemonic in its menu, F10 opens the menu bar, and the usual commands have
// their shortcuts. The database tabs have their names from the start.
TEST_F(MainWindow, MenusAndCommandsAreReachedByKeyboard) {
    // Every menu title must hold an '&', and the letter after it, lower-cased, must differ from
    // all other titles; items obey the same rule within their own menu, separators skipped.
    auto& bar = Child<QMenuBar>(*form_, "mnuMain");
    std::set<QChar> titles;
    for (QAction* top : bar.actions()) {
        const QString title = top->text();
        ASSERT_TRUE(title.contains('&')) << title.toStdString();
        // The letter after the first '&', for example 'f' from "&File"; insert's second is false
        // when the letter was seen before.
        EXPECT_TRUE(titles.insert(title.at(title.indexOf('&') + 1).toLower()).second) << title.toStdString();
        std::set<QChar> letters;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) continue;
            const QString text = item->text();
            ASSERT_TRUE(text.contains('&')) << text.toStdString();
            EXPECT_TRUE(letters.insert(text.at(text.indexOf('&') + 1).toLower()).second) << text.toStdString();
        }
    }
    const std::pair<const char*, QKeySequence> shortcuts[] = {{"actExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                                              {"Content1", QKeySequence(Qt::Key_F1)},
                                                              {"WindowClose1", QKeySequence(Qt::CTRL | Qt::Key_W)},
                                                              {"actOpenAnySession", QKeySequence(Qt::CTRL | Qt::Key_O)}};
    for (const auto& [name, key] : shortcuts) EXPECT_EQ(Action(name).shortcut(), key) << name;
    auto& tabs = Child<QTabWidget>(*form_, "pgDBs");
    EXPECT_EQ(tabs.tabText(0).toStdString(), "DB2 (Source)");
    EXPECT_EQ(tabs.tabText(1).toStdString(), "SQLite (Target)");

    LogOn();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // F10 makes mnuFile the active entry of the bar; Escape to the widget that now has focus
    // closes it before the screenshot.
    QTest::keyClick(form_.get(), Qt::Key_F10);
    EXPECT_EQ(bar.activeAction(), Child<QMenu>(*form_, "mnuFile").menuAction());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::SaveScreenshot(*form_, "main_window_keyboard.png");
}

// Closing asks about SQL the user typed and did not save; Cancel keeps
// every window. Two windows on one database have tabs of their own.
TEST_F(MainWindow, ClosingOffersToSaveTypedSql) {
    // Opens a SQL file and two new queries, types into the file's window and the second query, and
    // leaves the first query untouched.
    LogOn();
    form_->show();
    const std::string file = dir_.File("kept.sql");
    test::WriteWholeFile(file, "select 1 from SYSIBM.SYSDUMMY1");
    TSqlForm* fromFile = form_->FormManager().OpenSourceSqlFile(file, "Source DB2:");
    TSqlForm* first = form_->FormManager().NewSourceQuery("Source DB2:");
    TSqlForm* second = form_->FormManager().NewSourceQuery("Source DB2:");
    ASSERT_TRUE(fromFile != nullptr && first != nullptr && second != nullptr);
    // The file's tab shows its name after the prefix; the second new query is numbered "Query 2".
    EXPECT_EQ(TabCaptions(), QStringList({"Source DB2: kept.sql", "Source DB2: Query", "Source DB2: Query 2"}));
    for (TSqlForm* form : {fromFile, second}) {
        auto& editor = Child<QsciScintilla>(*form, "edtSql");
        editor.setFocus();
        // Ctrl+End moves to the end so the typed text is appended, giving the file text checked at
        // the end.
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&editor, " -- typed");
    }

    auto cancelled = test::AnswerNextMessageBox(QMessageBox::Cancel);
    // The first question is about "Query 2"; Cancel there stops the whole close with all three
    // pages kept.
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(cancelled->text, "Save the changed SQL of \"Source DB2: Query 2\"?");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->FormManager().PageCount(), 3);

    // No closes the window without saving; its tab goes.
    auto discarded = test::AnswerNextMessageBox(QMessageBox::No);
    // parentWidget is the tab's sub-window; closing it asks about its SQL, and No drops the
    // changes.
    EXPECT_TRUE(second->parentWidget()->close());
    EXPECT_TRUE(discarded->shown);
    EXPECT_EQ(TabCaptions(), QStringList({"Source DB2: kept.sql", "Source DB2: Query"}));

    // Yes saves a file's SQL back into the file; the untouched window asks
    // nothing.
    auto saved = test::AnswerNextMessageBox(QMessageBox::Yes);
    // Only kept.sql still has changes, so exactly one question comes; Yes writes them into the
    // file.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(saved->text, "Save the changed SQL of \"Source DB2: kept.sql\"?");
    EXPECT_EQ(form_->FormManager().PageCount(), 0);
    EXPECT_EQ(test::ReadWholeFile(file), "select 1 from SYSIBM.SYSDUMMY1 -- typed");
}

// "Tile Horizontally" stacks the windows, "Tile Vertically" puts them side
// by side.
TEST_F(MainWindow, TilingFollowsItsName) {
    LogOn();
    form_->resize(952, 670);
    form_->show();
    QMdiSubWindow* one = AddChild("one");
    QMdiSubWindow* two = AddChild("two");
    Action("WindowTileHorizontal1").trigger();
    // Horizontal tiling gives equal widths and x with the second window lower; vertical tiling
    // gives equal heights and y with the second to the right.
    EXPECT_EQ(one->width(), two->width());
    EXPECT_GT(two->y(), one->y());
    EXPECT_EQ(one->x(), two->x());
    Action("WindowTileVertical1").trigger();
    EXPECT_EQ(one->height(), two->height());
    EXPECT_GT(two->x(), one->x());
    EXPECT_EQ(one->y(), two->y());
    test::SaveScreenshot(*form_, "main_window_tiled.png");
}

// Checks the error dialog's message, its details hidden until asked for and holding the debug log,
// OK taking the focus, then the about text after a logon.
TEST_F(MainWindow, ErrorsShowTheirMessageWithTheDebugLogAndTheAboutBoxNamesTheParts) {
    TLog::GetGlobalLogger().Debug("Before the failure: opening SAMPLE");
    // TDebugHelper::GetLog() supplies the details, which must contain the debug line written just
    // before.
    TErrorDialog dialog("Table \"ORDERS\" does not exist.", TDebugHelper::GetLog());
    EXPECT_EQ(Child<QLabel>(dialog, "lblMessage").text().toStdString(), "Table \"ORDERS\" does not exist.");
    EXPECT_FALSE(Child<QPlainTextEdit>(dialog, "memDetails").isVisibleTo(&dialog));
    Child<QPushButton>(dialog, "btnDetails").click();
    EXPECT_TRUE(Child<QPlainTextEdit>(dialog, "memDetails").isVisibleTo(&dialog));
    EXPECT_NE(Child<QPlainTextEdit>(dialog, "memDetails").toPlainText().toStdString().find("Before the failure"),
              std::string::npos);
    test::SaveScreenshot(dialog, "error_dialog.png");
    // OK has the focus: Enter closes the dialog.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), &Child<QPushButton>(dialog, "btnOk"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    // After a logon the about text must name the loaded DB2 CLI library, libdb2.so.
    LogOn();
    const std::string about = AboutText();
    EXPECT_NE(about.find("Tessaport " TESSAPORT_VERSION), std::string::npos);
    EXPECT_NE(about.find(std::string("Qt ") + qVersion()), std::string::npos);
    EXPECT_NE(about.find("SQLite 3."), std::string::npos);
    EXPECT_NE(about.find("DB2 CLI library: "), std::string::npos);
    EXPECT_NE(about.find("libdb2.so"), std::string::npos);
    // The queued lambda saves a picture of the modal about box and closes it, so ShowAboutBox
    // returns.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        test::SaveScreenshot(*box, "about.png");
        box->close();
    });
    ShowAboutBox(form_.get());
}

// Checks files under the build's help folder; the per-role topics follow the tab captions in lower
// case, as "DB2 (Source)" gives "logon/db2 (source)_logon.html".
TEST(WindowHelp, EveryTopicTheWindowOpensIsInstalledBesideTheProgram) {
    const std::string folder = std::string(TESSAPORT_BINARY_DIR) + "/help/";
    for (const char* topic : {"index.html", "logon/db2_logon.html", "logon/sqlite_logon.html",
                              "logon/db2 (source)_logon.html", "logon/sqlite (target)_logon.html"})
        EXPECT_TRUE(std::filesystem::exists(folder + topic)) << topic;
}

}  // namespace
}  // namespace tessaport
