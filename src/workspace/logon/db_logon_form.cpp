/*
 * Provides the logon dialog shared by each database kind. Derived forms lay out and check the
 * fields; this class binds the status label, the connect and help buttons and the recent list by
 * object name once SetFormUseMode is called. Choosing a recent entry loads it from the registry
 * into the options and then into the fields. A connect writes the fields into the options and
 * connects through the TDBLogon; on success it stores the entry and marks it as the last one of
 * the dialog's role.
 */
#include "workspace/logon/db_logon_form.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <vector>

#include "db/access/db_access.h"
#include "db/db_global_store.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "db/ssh/ssh_connection.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "workspace/logon/db2_logon_form.h"
#include "workspace/logon/sqlite_logon_form.h"
#include "app/application.h"
#include "workspace/qt_text.h"
#include "workspace/support_services.h"
#include "workspace/wait_cursor.h"

namespace tessaport {

namespace {

struct TModeTexts {
    const char* success;
    const char* notConnected;
};

// Status texts by mode: switching shows none, configuring shows only a success text, and the two
// logon modes show both.
TModeTexts TextsOf(TFormUseMode mode) {
    switch (mode) {
        case TFormUseMode::fumConfig:
            return {"Successful!", ""};
        case TFormUseMode::fumSwitchLogon:
            return {"", ""};
        case TFormUseMode::fumSingleLogon:
        case TFormUseMode::fumMultiLogon:
        default:
            return {"Connected.", "Not Connected."};
    }
}

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

}  // namespace

TDBLogonForm::TDBLogonForm(TDBLogon& logon, QWidget* parent) : QDialog(parent), logon_(logon) {
    // An unknown server key is put to the user; a changed one is refused by
    // the tunnel without asking.
    logon_.GetTunnel().SetServerKeyPrompt([this](const std::string& question) {
        return QMessageBox::question(this, tr("Confirm"), ToQt(question), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    });
}

TDBLogonForm::~TDBLogonForm() {
    // The prompt captures this dialog, so it is cleared before the dialog is gone.
    logon_.GetTunnel().SetServerKeyPrompt({});
}

TDBConnection& TDBLogonForm::Connection() {
    return logon_.GetConnection();
}

TSSHConnection& TDBLogonForm::SSHConnection() {
    return logon_.GetTunnel();
}

TDBLogonOption& TDBLogonForm::DBLogonOption() {
    return logon_.GetLogonOption();
}

template <class T>
T* TDBLogonForm::FindControl(const char* name) const {
    // findChild searches all descendants, so the control may sit anywhere in the derived form's
    // layout; a missing one throws with its name and the form's object name.
    T* control = findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw TError(std::string("Can not find '") + name + "' in '" + FromQt(objectName()) + "'");
    return control;
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    // Binding happens on the first call only, with the label as the marker, so later mode changes
    // do not connect the signals twice.
    if (lblConnect_ == nullptr) {
        lblConnect_ = FindControl<QLabel>("lblConnect");
        btnConnect_ = FindControl<QPushButton>("btnConnect");
        btnHelp_ = FindControl<QPushButton>("btnHelp");
        cbbRecentDatabases_ = FindControl<QComboBox>("cbbRecentDatabases");
        connect(btnConnect_, &QPushButton::clicked, this, &TDBLogonForm::ConnectClicked);
        connect(btnHelp_, &QPushButton::clicked, this, [this] { OpenHelpTopic(this, HelpTopic()); });
        connect(cbbRecentDatabases_, &QComboBox::activated, this, &TDBLogonForm::RecentChosen);
    }
    mode_ = mode;
    btnConnect_->setText(mode == TFormUseMode::fumConfig ? tr("&Test Connection") : tr("&Connect"));
    if (mode == TFormUseMode::fumConfig) btnConnect_->setMinimumWidth(btnConnect_->sizeHint().width() + 16);
    const bool switching = mode == TFormUseMode::fumSwitchLogon;
    btnConnect_->setVisible(!switching);
    btnHelp_->setVisible(!switching);
    lblConnect_->setVisible(!switching);
    if (mode == TFormUseMode::fumSingleLogon) setWindowTitle(tr("Logon - Tessaport"));
    // Each mode change resets the status to the not-connected text in the normal text colour.
    ShowStatus(QString::fromLatin1(TextsOf(mode).notConnected), palette().color(QPalette::WindowText));
}

std::string TDBLogonForm::RoleName() const {
    TDBObjectFactory* source = UDBGlobalStore::sourceFactory;
    TDBObjectFactory* target = UDBGlobalStore::targetFactory;
    if (source == nullptr || target == nullptr || source == target) return {};
    // Compared by identity: a logon whose connection is not the source factory's is "Dest".
    return &source->GetConnection() == &logon_.GetConnection() ? "Source" : "Dest";
}

void TDBLogonForm::FillRecentList() {
    QComboBox* list = FindControl<QComboBox>("cbbRecentDatabases");
    std::vector<std::string> entries;
    DBLogonOption().ListEntries(entries);
    // The list's signals are held while it is rebuilt; the chosen entry is loaded by the explicit
    // call below instead.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& entry : entries) list->addItem(ToQt(entry));
    if (entries.empty()) return;
    // Selects the last entry used for this role, or the first entry when that one is no longer
    // listed.
    const int last = list->findText(ToQt(DBLogonOption().ReadLastEntry(RoleName())), Qt::MatchExactly);
    list->setCurrentIndex(last >= 0 ? last : 0);
    // A stored entry that cannot be loaded is reported, not allowed to stop
    // the window that is being built.
    RecentChosen(list->currentIndex());
}

void TDBLogonForm::RecentChosen(int index) {
    // currentIndex is -1 when the list has no current item.
    if (index < 0) return;
    try {
        DBLogonOption().LoadFromRegistry(FromQt(FindControl<QComboBox>("cbbRecentDatabases")->itemText(index)));
        LoadFromOption(DBLogonOption());
    } catch (const std::exception& error) {
        TApp::HandleException(error.what());
    }
}

void TDBLogonForm::ShowStatus(const QString& text, const QColor& colour) {
    // A no-op until SetFormUseMode has bound the label.
    if (lblConnect_ == nullptr) return;
    QPalette palette = lblConnect_->palette();
    palette.setColor(QPalette::WindowText, colour);
    lblConnect_->setPalette(palette);
    lblConnect_->setText(text);
}

void TDBLogonForm::RefreshStatus() {
    if (logon_.IsConnected())
        ShowStatus(QString::fromLatin1(TextsOf(mode_).success), kGreen);
    else
        ShowStatus(QString::fromLatin1(TextsOf(mode_).notConnected), palette().color(QPalette::WindowText));
}

void TDBLogonForm::DoConnect() {
    logon_.Connect();
}

bool TDBLogonForm::TryConnect() {
    if (!CheckInput()) return false;
    ShowStatus(tr("Connecting ..."), palette().color(QPalette::WindowText));
    // Painted at once, because the connect below runs before the event loop can repaint.
    if (lblConnect_ != nullptr) lblConnect_->repaint();
    // The wait cursor lasts until the method leaves, including when it leaves by an exception.
    const TWaitCursor wait;
    try {
        BeforeConnect();
        // The fields are written into the options before the connect and before the entry is saved
        // under its display name.
        SaveToOption(DBLogonOption());
        DoConnect();
        if (logon_.IsConnected()) {
            const std::string name = logon_.ConnectionDisplayName();
            DBLogonOption().SaveToRegistry(name);
            DBLogonOption().WriteLastEntry(RoleName(), name);
            TLog::GetGlobalLogger().Debug(DBLogonOption().Describe());
        }
        ShowStatus(QString::fromLatin1(TextsOf(mode_).success), kGreen);
    } catch (const std::exception& error) {
        ShowStatus(tr("Cannot Connect."), kRed);
        // The caught exception becomes a TError whose text has the derived form's suffix appended.
        throw TError(error.what() + FailureSuffix());
    }
    return logon_.IsConnected();
}

void TDBLogonForm::keyPressEvent(QKeyEvent* event) {
    // Enter counts with no modifier, or with only the keypad modifier that the keypad's Enter key
    // carries.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // When the connect button is hidden, as in switch-logon mode, or disabled, Enter falls through
    // to QDialog's handling.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnConnect_ != nullptr &&
        btnConnect_->isVisible() && btnConnect_->isEnabled()) {
        event->accept();
        ConnectClicked();
        return;
    }
    // Ignored so the key goes on to the parent window; QDialog's handler would reject this
    // embedded form instead.
    if (event->key() == Qt::Key_Escape && !isWindow()) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDBLogonForm::ConnectClicked() {
    try {
        TryConnect();
    } catch (const std::exception& error) {
        TApp::HandleException(error.what());
        return;
    }
    // Only a single-logon dialog closes itself after a successful connect.
    if (mode_ == TFormUseMode::fumSingleLogon && logon_.IsConnected()) accept();
}

bool TDBLogonForm::Refuse(QWidget* field, const char* message) {
    QMessageBox::information(this, QStringLiteral("Tessaport"), QString::fromLatin1(message));
    field->setFocus();
    // Returns false so CheckInput can return its result in one statement.
    return false;
}

std::string TDBLogonForm::HelpTopic() const {
    // A provider named "DB2" gives "logon/db2_logon.html".
    return "logon/" + LowerCase(logon_.GetConnection().ProviderName()) + "_logon.html";
}

std::unique_ptr<TDBLogonForm> CreateLogonForm(TDBLogon& logon, QWidget* parent) {
    std::unique_ptr<TDBLogonForm> form;
    // The kind is matched without regard to case; every kind other than sqlite gets the DB2 form.
    if (LowerCase(logon.Kind()) == "sqlite")
        form = std::make_unique<TSqliteLogonForm>(logon, parent);
    else
        form = std::make_unique<TDB2LogonForm>(logon, parent);
    // The new form fills its recent list before it is returned.
    form->ConnectionChanged();
    return form;
}

}  // namespace tessaport
