/*
 * Binds the DB2 logon dialog's fields to a TDB2DBLogonOption: LoadFromOption fills them from a
 * stored entry, and SaveToOption writes them back. The protocol choice decides whether the host
 * and port rows are shown and required. Through AsDb2, both option methods fail on options of
 * another kind.
 */
#include "workspace/logon/db2_logon_form.h"

#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "ui_db2_logon_form.h"
#include "workspace/logon/config_cli_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

TDB2DBLogonOption& AsDb2(TDBLogonOption& options) {
    auto* db2 = dynamic_cast<TDB2DBLogonOption*>(&options);
    // The message names the actual class of the options passed, from ClassName.
    if (db2 == nullptr) throw TError("Cast Error: TDBLogonOption to TDB2DBLogonOption, Real type: " + options.ClassName());
    return *db2;
}

}  // namespace

TDB2LogonForm::TDB2LogonForm(TDBLogon& logon, QWidget* parent)
    : TDBLogonForm(logon, parent), ui_(std::make_unique<Ui::TDB2LogonForm>()) {
    ui_->setupUi(this);
    configCli_ = std::make_unique<TConfigCliDlg>(this);
    // toggled fires on both checking and unchecking, so switching either radio button updates the
    // rows.
    connect(ui_->rbTCPIP, &QRadioButton::toggled, this, &TDB2LogonForm::ProtocolChanged);
    // Opens the CLI folder dialog; its result is not used here.
    connect(ui_->lnkConfigCli, &QLabel::linkActivated, this, [this] { configCli_->Execute(); });
}

TDB2LogonForm::~TDB2LogonForm() = default;

void TDB2LogonForm::ConnectionChanged() {
    FillRecentList();
    update();
}

QString TDB2LogonForm::Protocol() const {
    // The stored protocol is the choice's caption without its mnemonic.
    return (ui_->rbStandard->isChecked() ? ui_->rbStandard->text() : ui_->rbTCPIP->text()).remove(QLatin1Char('&'));
}

void TDB2LogonForm::ProtocolChanged() {
    // A substring test: any protocol caption containing "TCP" counts.
    const bool tcp = Protocol().contains(QStringLiteral("TCP"));
    for (QWidget* row : {static_cast<QWidget*>(ui_->lblHostname), static_cast<QWidget*>(ui_->edtHostname),
                         static_cast<QWidget*>(ui_->lblPort), static_cast<QWidget*>(ui_->edtPort)})
        row->setVisible(tcp);
}

QWidget* TDB2LogonForm::InitialFocus() {
    // Checked in field order; once the database and user are filled, the password is chosen even
    // when it is filled too.
    if (ui_->edtServer->currentText().isEmpty()) return ui_->edtServer;
    if (ui_->edtUsername->text().isEmpty()) return ui_->edtUsername;
    return ui_->edtPassword;
}

bool TDB2LogonForm::CheckInput() {
    // Host and port are required only for a TCP protocol; the first missing field stops the check
    // and gets the message and the focus.
    if (Protocol().contains(QStringLiteral("TCP"))) {
        if (ui_->edtHostname->text().isEmpty()) return Refuse(ui_->edtHostname, "Please input Hostname.");
        if (ui_->edtPort->text().isEmpty()) return Refuse(ui_->edtPort, "Please input Port.");
    }
    if (ui_->edtServer->currentText().isEmpty()) return Refuse(ui_->edtServer, "Please input Database.");
    if (ui_->edtUsername->text().isEmpty()) return Refuse(ui_->edtUsername, "Please input Username.");
    if (ui_->edtPassword->text().isEmpty()) return Refuse(ui_->edtPassword, "Please input Password.");
    return true;
}

void TDB2LogonForm::LoadFromOption(TDBLogonOption& base) {
    TDB2DBLogonOption& options = AsDb2(base);
    (ToQt(options.Protocol) == ui_->rbStandard->text().remove(QLatin1Char('&')) ? ui_->rbStandard : ui_->rbTCPIP)
        ->setChecked(true);
    // setChecked emits toggled only when the state changes, so the rows are synced here even when
    // that button was already checked.
    ProtocolChanged();
    ui_->edtHostname->setText(ToQt(options.Hostname));
    const auto port = ParseInt(options.Port);
    if (!port) throw TError("'" + options.Port + "' is not a valid integer value");
    // The parsed value is narrowed to int for the spin box.
    ui_->edtPort->setValue(static_cast<int>(*port));
    ui_->edtServer->setCurrentText(ToQt(options.Database));
    ui_->edtUsername->setText(ToQt(options.Username));
    ui_->edtPassword->setText(ToQt(options.Password));
    ui_->chkSavePassword->setChecked(options.SavePassword);
    ui_->grpUseSSH->setChecked(options.UseSSH);
    ui_->edtSSHHost->setText(ToQt(options.SSHOptions.Host));
    ui_->edtSSHPort->setValue(options.SSHOptions.Port);
    ui_->edtSSHUserName->setText(ToQt(options.SSHOptions.UserName));
    ui_->edtSSHPassword->setText(ToQt(options.SSHOptions.Password));
}

void TDB2LogonForm::SaveToOption(TDBLogonOption& base) {
    TDB2DBLogonOption& options = AsDb2(base);
    options.Protocol = FromQt(Protocol());
    options.Hostname = FromQt(ui_->edtHostname->text());
    // Stored back as decimal text, the form LoadFromOption parses.
    options.Port = std::to_string(ui_->edtPort->value());
    options.Database = FromQt(ui_->edtServer->currentText());
    options.Username = FromQt(ui_->edtUsername->text());
    options.Password = FromQt(ui_->edtPassword->text());
    options.SavePassword = ui_->chkSavePassword->isChecked();
    // DB2 text always travels as Unicode (the CLI provider fixes the application
    // code page at UTF-8), so the dialog offers no choice and stores the truth.
    options.UseUnicode = "True";
    options.UseSSH = ui_->grpUseSSH->isChecked();
    options.SSHOptions.Host = FromQt(ui_->edtSSHHost->text());
    options.SSHOptions.Port = ui_->edtSSHPort->value();
    options.SSHOptions.UserName = FromQt(ui_->edtSSHUserName->text());
    options.SSHOptions.Password = FromQt(ui_->edtSSHPassword->text());
    // One choice for both passwords of the entry.
    options.SSHOptions.SavePassword = options.SavePassword;
}

}  // namespace tessaport
