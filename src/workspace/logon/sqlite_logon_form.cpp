/*
 * Connection form for an SQLite database file. It moves the file path, password, save-password
 * flag and Unicode flag between its widgets and a TSqliteDBLogonOption, and checks that input
 * before a connect. In the "Dest" role it shows a "New" button and, just before connecting, makes
 * the file when it does not exist yet. LoadFromOption and SaveToOption expect the SQLite option
 * type and throw TError for any other.
 */
#include "workspace/logon/sqlite_logon_form.h"

#include <QFileDialog>

#include <filesystem>

#include "app/application.h"
#include "db/access/sqlite_provider.h"
#include "db/db_logon.h"
#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "ui_sqlite_logon_form.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// dynamic_cast on a pointer yields null rather than throwing, so a wrong option type ends up as a
// TError that names the real class.
TSqliteDBLogonOption& AsSqlite(TDBLogonOption& options) {
    auto* sqlite = dynamic_cast<TSqliteDBLogonOption*>(&options);
    if (sqlite == nullptr)
        throw TError("Cast Error: TDBLogonOption to TSqliteDBLogonOption, Real type: " + options.ClassName());
    return *sqlite;
}

}  // namespace

TSqliteLogonForm::TSqliteLogonForm(TDBLogon& logon, QWidget* parent)
    : TDBLogonForm(logon, parent), ui_(std::make_unique<Ui::TSqliteLogonForm>()) {
    ui_->setupUi(this);
    // Hidden until ConnectionChanged finds the form in the "Dest" role.
    ui_->btnNew->setVisible(false);
    // Parented to the form, so Qt frees it together with the form. It is built once and reused by
    // each "New" click.
    dlgNewSqliteFile_ = new QFileDialog(this, tr("New SQLite File"), QString(), QString::fromLatin1(kFileFilter));
    dlgNewSqliteFile_->setObjectName(QStringLiteral("dlgNewSqliteFile"));
    dlgNewSqliteFile_->setAcceptMode(QFileDialog::AcceptSave);
    dlgNewSqliteFile_->setDefaultSuffix(QString::fromLatin1(kDefaultExtension));
    connect(ui_->btnNew, &QPushButton::clicked, this, &TSqliteLogonForm::NewClicked);
    connect(ui_->btnBrowse, &QToolButton::clicked, this, &TSqliteLogonForm::BrowseClicked);
    // A long path would show only its end, the file name, with the folders
    // scrolled away: a path put in by the program shows its start, and the
    // tooltip always has the whole of it. Typing keeps its own cursor.
    connect(ui_->edtSqliteFile, &QLineEdit::textChanged, this, [this](const QString& path) {
        ui_->edtSqliteFile->setToolTip(path);
        if (!ui_->edtSqliteFile->hasFocus()) ui_->edtSqliteFile->setCursorPosition(0);
    });
}

TSqliteLogonForm::~TSqliteLogonForm() = default;

void TSqliteLogonForm::ConnectionChanged() {
    FillRecentList();
    // Only the destination may get a brand-new file; every other role keeps the button hidden.
    ui_->btnNew->setVisible(RoleName() == "Dest");
    update();
}

QWidget* TSqliteLogonForm::InitialFocus() {
    // An empty path puts the cursor in the file box; otherwise a single keypress connects.
    if (ui_->edtSqliteFile->text().isEmpty()) return ui_->edtSqliteFile;
    return ui_->btnConnect;
}

bool TSqliteLogonForm::CheckInput() {
    if (ui_->edtSqliteFile->text().isEmpty()) return Refuse(ui_->edtSqliteFile, "Please input Sqlite file name.");
    // A password that IsSqlitePasswordGiven reports as given is refused with
    // kSqlitePasswordRefused.
    if (IsSqlitePasswordGiven(FromQt(ui_->edtPassword->text())))
        return Refuse(ui_->edtPassword, kSqlitePasswordRefused);
    return true;
}

void TSqliteLogonForm::BeforeConnect() {
    const std::string path = FromQt(ui_->edtSqliteFile->text());
    std::error_code error;
    // With an error_code, exists does not throw; a failed check returns false and is handled like
    // a missing file.
    if (RoleName() != "Dest" || std::filesystem::exists(path, error)) return;
    // The file is made on connect, its folder is not: say which is missing
    // (the failure names the file).
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An empty parent means a bare file name, relative to the working folder, which is not
    // checked.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        throw TError("The folder of the SQLite file does not exist.");
    CreateSqliteFile(Connection(), path);
}

std::string TSqliteLogonForm::FailureSuffix() const {
    return "  Sqlite file: " + FromQt(ui_->edtSqliteFile->text());
}

void TSqliteLogonForm::LoadFromOption(TDBLogonOption& base) {
    TSqliteDBLogonOption& options = AsSqlite(base);
    ui_->edtSqliteFile->setText(ToQt(options.Database));
    ui_->edtPassword->setText(ToQt(options.Password));
    ui_->chkSavePassword->setChecked(options.SavePassword);
    ui_->chkUseUnicode->setChecked(options.UseUnicodeOn());
}

void TSqliteLogonForm::SaveToOption(TDBLogonOption& base) {
    TSqliteDBLogonOption& options = AsSqlite(base);
    options.Database = FromQt(ui_->edtSqliteFile->text());
    options.Password = FromQt(ui_->edtPassword->text());
    options.SavePassword = ui_->chkSavePassword->isChecked();
    // Saved as the text "True" or "False", while loading reads it back through UseUnicodeOn().
    options.UseUnicode = ui_->chkUseUnicode->isChecked() ? "True" : "False";
}

void TSqliteLogonForm::CreateNewFile(const QString& path) {
    ui_->edtSqliteFile->setText(path);
    // The path is put in the box before creating, so it stays there even if CreateSqliteFile
    // throws.
    CreateSqliteFile(Connection(), FromQt(path));
    // The new file is not connected yet, whatever the status said before.
    RefreshStatus();
}

void TSqliteLogonForm::NewClicked() {
    if (dlgNewSqliteFile_->exec() != QDialog::Accepted || dlgNewSqliteFile_->selectedFiles().isEmpty()) return;
    try {
        // A failure while creating is reported through TApp::HandleException rather than passed on
        // to Qt's signal dispatch.
        CreateNewFile(dlgNewSqliteFile_->selectedFiles().constFirst());
    } catch (const std::exception& error) {
        TApp::HandleException(error.what());
    }
}

void TSqliteLogonForm::BrowseClicked() {
    // Opens in the folder and file of the current path. AnyFile also accepts a name that does not
    // exist yet, which BeforeConnect later creates for the destination.
    QFileDialog dialog(this, QString(), ui_->edtSqliteFile->text(), QString::fromLatin1(kFileFilter));
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultExtension));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ui_->edtSqliteFile->setText(dialog.selectedFiles().constFirst());
}

}  // namespace tessaport
