// The logon window as a user meets it: the real dialogs driven by their
// controls' names, against the DB2 stand-in's SAMPLE and new SQLite files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "db/access/cli_provider.h"
#include "db/access/db_access.h"
#include "db/access/sqlite_provider.h"
#include "db/db_global_store.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/logon/config_cli_dlg.h"
#include "workspace/logon/db_logon_form.h"
#include "workspace/logon/db_to_db_logon_form.h"
#include "workspace/logon/sqlite_logon_form.h"
#include "workspace/support/logon_window_fixture.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::AnswerNextMessageBox;

using test::kDB2List;

// LogonDialogs adds nothing to TLogonWindowTest; every test below works through that fixture's
// window_, source_, target_ and dir_ and its helpers such as Db2Form, SqliteForm, FillDb2, Status,
// RecentEntries and Restart.
class LogonDialogs : public test::TLogonWindowTest {};

// Checks the window as it is before any input or connect: titles, tab captions, help topic, the
// DB2 connection defaults, the unchecked save-password box and the role names of both forms.
TEST_F(LogonDialogs, AFirstStartShowsTheDesignedDefaults) {
    EXPECT_EQ(window_->windowTitle().toStdString(), "Tessaport Logon");
    auto& tabs = Control<QTabWidget>(*window_, "pgcDB");
    EXPECT_EQ(tabs.tabText(0).toStdString(), "DB2 (Source)");
    EXPECT_EQ(tabs.tabText(1).toStdString(), "SQLite (Target)");
    // The expected help topic is the first tab's caption in lower case with "_logon.html"
    // appended, so "DB2 (Source)" gives "logon/db2 (source)_logon.html".
    EXPECT_EQ(window_->HelpTopic(), "logon/db2 (source)_logon.html");
    EXPECT_TRUE(Control<QRadioButton>(Db2Form(), "rbTCPIP").isChecked());
    EXPECT_EQ(Control<QLineEdit>(Db2Form(), "edtHostname").text().toStdString(), "127.0.0.1");
    EXPECT_EQ(Control<QSpinBox>(Db2Form(), "edtPort").value(), 50000);
    EXPECT_EQ(Control<QComboBox>(Db2Form(), "edtServer").currentText().toStdString(), "sample");
    // DB2 text is always Unicode: there is nothing to choose.
    EXPECT_EQ(Db2Form().findChild<QCheckBox*>("chkUseUnicode"), nullptr);
    EXPECT_FALSE(Control<QCheckBox>(Db2Form(), "chkSavePassword").isChecked());
    EXPECT_EQ(Status(Db2Form()), "Not Connected.");
    // remove('&') strips the mnemonic marker, so the check holds whichever letter carries the
    // accelerator.
    EXPECT_EQ(Control<QPushButton>(Db2Form(), "btnConnect").text().remove('&').toStdString(), "Connect");
    // "New " belongs to the target's dialog only.
    window_->show();
    EXPECT_TRUE(Control<QPushButton>(SqliteForm(), "btnNew").isVisibleTo(&SqliteForm()));
    // These role strings are the keys of the last-entry store read later with
    // ReadLastEntry("Source") and ReadLastEntry("Dest").
    EXPECT_EQ(Db2Form().RoleName(), "Source");
    EXPECT_EQ(SqliteForm().RoleName(), "Dest");
}

// Walks a whole logon: DB2 with the right password, SQLite to a file that only exists once
// connected, Cancel, then a restart that must bring the fields back from the settings store but
// neither the connection nor the unsaved password.
TEST_F(LogonDialogs, LogsOnToBothDatabasesAndRemembersThemAcrossARestart) {
    window_->show();
    FillDb2(test::TDb2Standin::kPassword);
    Control<QPushButton>(Db2Form(), "btnConnect").click();
    ASSERT_TRUE(source_->GetConnection().Connected());
    EXPECT_EQ(Status(Db2Form()), "Connected.");
    // Green (0,128,0) marks a connected status; the failure case later expects red (255,0,0).
    EXPECT_EQ(StatusColour(Db2Form()), QColor(0, 128, 0));
    test::SaveScreenshot(*window_, "logon_db2.png");

    // The target's file does not exist yet: the connect makes it.
    const std::string file = dir_.File("new target.db");
    Control<QTabWidget>(*window_, "pgcDB").setCurrentIndex(1);
    auto& fileBox = Control<QLineEdit>(SqliteForm(), "edtSqliteFile");
    fileBox.setText(QString::fromStdString(file));
    // The box shows where the path starts; the tooltip holds all of it.
    EXPECT_EQ(fileBox.cursorPosition(), 0);
    EXPECT_EQ(fileBox.toolTip().toStdString(), file);
    Control<QPushButton>(SqliteForm(), "btnConnect").click();
    ASSERT_TRUE(target_->GetConnection().Connected());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(Status(SqliteForm()), "Connected.");
    test::SaveScreenshot(*window_, "logon_sqlite.png");

    // Cancel with both connected still counts as a logon.
    QTimer::singleShot(0, [this] { Control<QPushButton>(*window_, "btCancel").click(); });
    EXPECT_TRUE(window_->Execute());

    const std::string db2Entry = "db2inst1@127.0.0.1:50000:SAMPLE";
    EXPECT_EQ(RecentEntries(Db2Form()), std::vector<std::string>{db2Entry});
    EXPECT_EQ(Db2Form().DBLogonOption().ReadLastEntry("Source"), db2Entry);
    // The SQLite entry's name is not spelled out; it only has to equal the first recent entry of
    // the target form.
    EXPECT_EQ(SqliteForm().DBLogonOption().ReadLastEntry("Dest"), RecentEntries(SqliteForm()).at(0));
    // No password was to be saved, and none is in the store.
    for (const std::string& key : UserSettings().SubKeyNames(kDB2List))
        EXPECT_EQ(UserSettings().ReadString(std::string(kDB2List) + "\\" + key, "Password").value_or(""), "");

    Restart();
    EXPECT_FALSE(source_->GetConnection().Connected());
    EXPECT_EQ(Control<QComboBox>(Db2Form(), "cbbRecentDatabases").currentText().toStdString(), db2Entry);
    EXPECT_EQ(Control<QComboBox>(Db2Form(), "edtServer").currentText().toStdString(), "SAMPLE");
    EXPECT_EQ(Control<QLineEdit>(Db2Form(), "edtUsername").text().toStdString(), "db2inst1");
    // The password box comes back empty because chkSavePassword was never checked in this test.
    EXPECT_EQ(Control<QLineEdit>(Db2Form(), "edtPassword").text().toStdString(), "");
    EXPECT_EQ(Control<QLineEdit>(SqliteForm(), "edtSqliteFile").text().toStdString(), file);
    window_->show();
    EXPECT_EQ(Status(Db2Form()), "Not Connected.");
}

// Saves two DB2 entries directly through TDB2DBLogonOption, one well formed and one whose port
// "5x" is not an integer; activating the first must fill the form, and the second, selected at
// startup, must not stop the window from opening but must throw when loaded by hand.
TEST_F(LogonDialogs, ChoosingARecentEntryFillsTheFieldsAndABadPortFailsToLoad) {
    TDB2DBLogonOption entry;
    entry.Protocol = "Standard";
    entry.Hostname = "db.example";
    entry.Port = "50001";
    entry.Database = "OTHER";
    entry.Username = "someone";
    // SaveToRegistry writes the option's current fields under the given name, so changing only
    // Port and saving again under "bad port" makes a second entry that differs from the first in
    // its port alone.
    entry.SaveToRegistry("someone@OTHER");
    entry.Port = "5x";
    entry.SaveToRegistry("bad port");
    Restart();
    auto& list = Control<QComboBox>(Db2Form(), "cbbRecentDatabases");
    ASSERT_EQ(list.count(), 2);
    const int other = list.findText("someone@OTHER");
    ASSERT_GE(other, 0);
    // Emitting activated goes through the same signal a user's choice sends; setting the current
    // index alone would not emit it.
    emit list.activated(other);
    // The saved Protocol "Standard" selects rbStandard, and the port text "50001" becomes the spin
    // box value 50001.
    EXPECT_TRUE(Control<QRadioButton>(Db2Form(), "rbStandard").isChecked());
    EXPECT_EQ(Control<QSpinBox>(Db2Form(), "edtPort").value(), 50001);
    EXPECT_EQ(Control<QComboBox>(Db2Form(), "edtServer").currentText().toStdString(), "OTHER");
    EXPECT_EQ(Control<QLineEdit>(Db2Form(), "edtUsername").text().toStdString(), "someone");

    // Selected at the next start, it is reported and the window still opens.
    Db2Form().DBLogonOption().WriteLastEntry("Source", "bad port");
    ASSERT_NO_THROW(Restart());
    EXPECT_EQ(Control<QComboBox>(Db2Form(), "cbbRecentDatabases").currentText().toStdString(), "bad port");
    // Loading the option again and passing it to LoadFromOption by hand exposes the failure: the
    // port text "5x" fails integer conversion and a TError carries the message.
    Db2Form().DBLogonOption().LoadFromRegistry("bad port");
    try {
        Db2Form().LoadFromOption(Db2Form().DBLogonOption());
        // Reached only if LoadFromOption returned without throwing; ADD_FAILURE records that
        // without leaving the test.
        ADD_FAILURE();
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "'5x' is not a valid integer value");
    }
}

// Connects with save-password on, then reads the stored Password value: it must be non-empty yet
// not contain the plain password, and a restart must put the plain password back into the box.
TEST_F(LogonDialogs, ASavedPasswordIsStoredEncipheredAndFilledInAfterARestart) {
    FillDb2(test::TDb2Standin::kPassword);
    Control<QCheckBox>(Db2Form(), "chkSavePassword").setChecked(true);
    ASSERT_TRUE(Db2Form().TryConnect());
    // at(0) takes the one entry this test saved; it throws if nothing was saved, which fails the
    // test.
    const std::string key = std::string(kDB2List) + "\\" + UserSettings().SubKeyNames(kDB2List).at(0);
    const std::string stored = UserSettings().ReadString(key, "Password").value_or("");
    EXPECT_FALSE(stored.empty());
    // npos means the plain password appears nowhere inside the stored string, not merely not at
    // its start.
    EXPECT_EQ(stored.find(test::TDb2Standin::kPassword), std::string::npos);
    Restart();
    EXPECT_EQ(Control<QLineEdit>(Db2Form(), "edtPassword").text().toStdString(), test::TDb2Standin::kPassword);
}

// Compares the form's error with the one a separate DB2 connection gives for the same wrong
// password, so the dialog must pass the server's text on unchanged; then checks the red status,
// that no entry was remembered, and the same for a SQLite path whose folder is missing.
TEST_F(LogonDialogs, AWrongPasswordShowsTheDatabasesMessageAndRemembersNothing) {
    FillDb2("not-the-password");
    std::string message;
    try {
        Db2Form().TryConnect();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const TError& error) {
        message = error.what();
    }
    // The stand-in's own words, as a DB2 server says them.
    const std::unique_ptr<TDBConnection> direct = CreateConnection("DB2");
    test::TDb2Standin::Shared().Configure(*direct, "SAMPLE", test::TDb2Standin::kUser, "not-the-password");
    try {
        direct->Connect();
        ADD_FAILURE();
    } catch (const std::exception& error) {
        // Exact equality: any prefix or suffix the form added to the server's message would fail
        // here.
        EXPECT_EQ(message, error.what());
    }
    EXPECT_FALSE(source_->GetConnection().Connected());
    EXPECT_EQ(Status(Db2Form()), "Cannot Connect.");
    EXPECT_EQ(StatusColour(Db2Form()), QColor(255, 0, 0));
    EXPECT_TRUE(RecentEntries(Db2Form()).empty());

    // A SQLite failure names the file.
    const std::string missing = dir_.File("no-such-folder/x.db");
    Control<QLineEdit>(SqliteForm(), "edtSqliteFile").setText(QString::fromStdString(missing));
    try {
        SqliteForm().TryConnect();
        ADD_FAILURE();
    } catch (const TError& error) {
        // The missing folder is named as the cause, the path once.
        EXPECT_EQ(std::string(error.what()), "The folder of the SQLite file does not exist.  Sqlite file: " + missing);
    }
    EXPECT_TRUE(RecentEntries(SqliteForm()).empty());
}

// For each required DB2 field: fills the form, blanks that one field and expects TryConnect to
// return false with that field's message and the status left at "Not Connected."; then checks that
// Standard mode skips host and port and that the SQLite form demands a file name.
TEST_F(LogonDialogs, MissingInputIsRefusedWithItsMessage) {
    struct TCase {
        const char* field;
        const char* message;
    };
    const std::vector<TCase> cases = {
        {"edtHostname", "Please input Hostname."},
        {"edtServer", "Please input Database."},
        {"edtUsername", "Please input Username."},
        {"edtPassword", "Please input Password."},
    };
    for (const TCase& c : cases) {
        FillDb2("x");
        // The first case clears the host, so each pass sets it again to keep only the field under
        // test missing.
        Control<QLineEdit>(Db2Form(), "edtHostname").setText("127.0.0.1");
        // edtServer is a QComboBox, not a QLineEdit, so it is emptied through setCurrentText.
        if (std::string(c.field) == "edtServer")
            Control<QComboBox>(Db2Form(), c.field).setCurrentText("");
        else
            Control<QLineEdit>(Db2Form(), c.field).clear();
        // Armed before the call, so the message box TryConnect raises is answered and its text
        // captured in box instead of blocking the test.
        const auto box = AnswerNextMessageBox();
        EXPECT_FALSE(Db2Form().TryConnect()) << c.field;
        EXPECT_EQ(box->text, c.message);
        EXPECT_EQ(Status(Db2Form()), "Not Connected.");
    }
    // With "Standard" the host and port rows go and are not checked.
    window_->show();
    Control<QRadioButton>(Db2Form(), "rbStandard").setChecked(true);
    EXPECT_FALSE(Control<QLineEdit>(Db2Form(), "edtHostname").isVisible());
    EXPECT_FALSE(Control<QSpinBox>(Db2Form(), "edtPort").isVisible());
    // Both host and password are now empty, yet only the password message comes, showing the
    // hidden host row is not checked.
    Control<QLineEdit>(Db2Form(), "edtHostname").clear();
    Control<QLineEdit>(Db2Form(), "edtPassword").clear();
    const auto box = AnswerNextMessageBox();
    EXPECT_FALSE(Db2Form().TryConnect());
    EXPECT_EQ(box->text, "Please input Password.");

    // No SQLite file name has been set in this test, so the file-name check is the one that fails.
    const auto sqliteBox = AnswerNextMessageBox();
    EXPECT_FALSE(SqliteForm().TryConnect());
    EXPECT_EQ(sqliteBox->text, "Please input Sqlite file name.");
    EXPECT_TRUE(RecentEntries(Db2Form()).empty());
    EXPECT_TRUE(RecentEntries(SqliteForm()).empty());
}

// No cipher library here: the dialog refuses a SQLite password before it
// makes or opens the file; a password of blanks is no password.
TEST_F(LogonDialogs, ASqlitePasswordIsRefusedBeforeTheFileIsMadeOrOpened) {
    // The file must still be absent after the refused attempt, which proves the refusal came
    // before any open or create.
    const std::string file = dir_.File("secret.db");
    Control<QLineEdit>(SqliteForm(), "edtSqliteFile").setText(QString::fromStdString(file));
    Control<QLineEdit>(SqliteForm(), "edtPassword").setText("secret");
    const auto box = AnswerNextMessageBox();
    EXPECT_FALSE(SqliteForm().TryConnect());
    // kSqlitePasswordRefused holds the dialog's own message text, so the test follows any change
    // in wording.
    EXPECT_EQ(box->text, kSqlitePasswordRefused);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(SqliteForm().Logon().IsConnected());
    EXPECT_TRUE(RecentEntries(SqliteForm()).empty());

    Control<QLineEdit>(SqliteForm(), "edtPassword").setText("  ");
    // With only blanks as password the same file opens and is created, so the earlier refusal was
    // about the password alone.
    EXPECT_TRUE(SqliteForm().TryConnect());
    EXPECT_TRUE(fs::exists(file));
}

// Ok connects what is not connected yet; a tab whose input is missing
// comes to the front and says what is missing.
TEST_F(LogonDialogs, OkConnectsTheDatabasesNotConnectedYet) {
    // Nothing is typed yet and host, port and database have defaults, so the first missing input
    // Ok finds is the DB2 user name; the first tab stays in front and the window stays open.
    window_->show();
    auto box = AnswerNextMessageBox();
    window_->OkClicked();
    EXPECT_EQ(box->text, "Please input Username.");
    EXPECT_EQ(Control<QTabWidget>(*window_, "pgcDB").currentIndex(), 0);
    EXPECT_TRUE(window_->isVisible());

    // With DB2 filled, Ok connects it, then stops at the target's missing file name and brings the
    // second tab forward.
    FillDb2(test::TDb2Standin::kPassword);
    box = AnswerNextMessageBox();
    window_->OkClicked();
    EXPECT_TRUE(source_->GetConnection().Connected());
    EXPECT_EQ(box->text, "Please input Sqlite file name.");
    EXPECT_EQ(Control<QTabWidget>(*window_, "pgcDB").currentIndex(), 1);
    EXPECT_TRUE(window_->isVisible());

    // With a file name set, Ok connects the target only, the source being connected already, and
    // the dialog ends accepted.
    Control<QLineEdit>(SqliteForm(), "edtSqliteFile").setText(QString::fromStdString(dir_.File("t.db")));
    window_->OkClicked();
    EXPECT_TRUE(target_->GetConnection().Connected());
    EXPECT_EQ(window_->result(), QDialog::Accepted);
}

// Typing starts in the password box of a remembered connection, and Enter
// there connects, every time.
TEST_F(LogonDialogs, EnterInThePasswordBoxConnectsEveryTime) {
    // A first connect remembers the entry; after disconnect and Restart the window reopens on it
    // with the password box empty, since save-password was never checked.
    FillDb2(test::TDb2Standin::kPassword);
    ASSERT_TRUE(Db2Form().TryConnect());
    source_->GetConnection().Disconnect();
    Restart();
    window_->show();
    // focusWidget only reports a widget of the active window, so the window is made active before
    // the focus is checked.
    QApplication::setActiveWindow(window_.get());
    auto& password = Control<QLineEdit>(Db2Form(), "edtPassword");
    EXPECT_EQ(QApplication::focusWidget(), &password);
    EXPECT_TRUE(password.text().isEmpty());
    test::SaveScreenshot(*window_, "logon_focus.png");
    // Two rounds: the second shows Enter still connects after a disconnect and a cleared box, not
    // only on the first press.
    for (int time = 0; time < 2; ++time) {
        QTest::keyClicks(&password, QString::fromLatin1(test::TDb2Standin::kPassword));
        QTest::keyClick(&password, Qt::Key_Return);
        EXPECT_TRUE(source_->GetConnection().Connected()) << time;
        EXPECT_EQ(Status(Db2Form()), "Connected.");
        EXPECT_TRUE(window_->isVisible());
        // Disconnecting and clearing the box puts the form back in the state the next round starts
        // from.
        source_->GetConnection().Disconnect();
        password.clear();
    }
}

// Connects to old.db, then CreateNewFile with another path must create that file, close the
// connection, reset the status and show the new path in the file box.
TEST_F(LogonDialogs, TheNewButtonLeavesAnEmptyDatabaseAndTheConnectionClosed) {
    const std::string file = dir_.File("made-new.db");
    // SqliteForm() gives a base form reference and CreateNewFile belongs to TSqliteLogonForm;
    // ASSERT_NE stops the test if the form is of another type.
    auto* form = dynamic_cast<TSqliteLogonForm*>(&SqliteForm());
    ASSERT_NE(form, nullptr);
    Control<QLineEdit>(SqliteForm(), "edtSqliteFile").setText(QString::fromStdString(dir_.File("old.db")));
    ASSERT_TRUE(SqliteForm().TryConnect());
    EXPECT_EQ(Status(SqliteForm()), "Connected.");
    form->CreateNewFile(QString::fromStdString(file));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(target_->GetConnection().Connected());
    EXPECT_EQ(Status(SqliteForm()), "Not Connected.");
    EXPECT_EQ(Control<QLineEdit>(SqliteForm(), "edtSqliteFile").text().toStdString(), file);
}

// Drives TConfigCliDlg alone through three folders: one of blanks, an existing empty one with no
// library, and the built library folder, which is the only one stored.
TEST_F(LogonDialogs, TheCliFolderDialogNamesTheLibraryTriedWhenItDoesNotLoad) {
    TConfigCliDlg dialog;
    auto& folder = Control<QLineEdit>(dialog, "edtCliFolder");
    // Read first so the failed attempts can be shown to leave the stored folder unchanged.
    const std::string stored = ReadCliDriverFolder();

    // Three blanks count as no folder at all.
    folder.setText("   ");
    auto box = AnswerNextMessageBox();
    dialog.OkClicked();
    EXPECT_EQ(box->text, "Please enter DB2 CLI driver folder.");

    const std::string empty = dir_.File("no-driver");
    fs::create_directories(empty);
    folder.setText(QString::fromStdString(empty));
    box = AnswerNextMessageBox();
    dialog.OkClicked();
    // rfind(prefix, 0) == 0 is a starts-with test: the message must begin with the exact path
    // tried under the empty folder; the text after the parenthesis is not checked.
    EXPECT_EQ(box->text.rfind("Can not load the DB2 CLI library. Tried: " + empty + "/lib/libdb2.so (", 0), 0u)
        << box->text;
    // Another library loadable elsewhere does not make the folder right.
    EXPECT_EQ(box->text.find(TESSAPORT_BINARY_DIR), std::string::npos) << box->text;
    EXPECT_EQ(ReadCliDriverFolder(), stored);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The stand-in's folder loads, and is kept.
    const std::string standin = std::string(TESSAPORT_BINARY_DIR) + "/db2cli";
    // Storing "/elsewhere" first means the final equality can only hold if OK wrote the new
    // folder.
    StoreCliDriverFolder("/elsewhere");
    folder.setText(QString::fromStdString(standin));
    dialog.OkClicked();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadCliDriverFolder(), standin);
}

}  // namespace
}  // namespace tessaport
