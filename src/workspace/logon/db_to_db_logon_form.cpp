#include "workspace/logon/db_to_db_logon_form.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include "app/application.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/strings.h"
#include "ui_db_to_db_logon_form.h"
#include "workspace/logon/db_logon_form.h"
#include "workspace/qt_text.h"
#include "workspace/support_services.h"
#include "workspace/tab_order.h"

namespace tessaport {

namespace {

// Puts a logon dialog into its tab as a borderless part of the window.
std::unique_ptr<TDBLogonForm> EmbedLogonForm(TDBObjectFactory& factory, QWidget& tab) {
    std::unique_ptr<TDBLogonForm> form = CreateLogonForm(factory.GetLogon(), nullptr);
    form->setWindowFlags(Qt::Widget);
    tab.layout()->addWidget(form.get());
    form->setVisible(true);
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    return form;
}

}  // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDBToDBLogonForm>()), source_(source), target_(target) {
    ui_->setupUi(this);
    sourceForm_ = EmbedLogonForm(source_, *ui_->tsSource);
    targetForm_ = EmbedLogonForm(target_, *ui_->tsDest);
    // The logon forms came in after the dialog's buttons.
    PutRowLastInTabOrder(*ui_->layButtons);
    ui_->pgcDB->setTabText(0, ToQt(source_.GetConnection().ProviderName()) + QStringLiteral(" (Source)"));
    ui_->pgcDB->setTabText(1, ToQt(target_.GetConnection().ProviderName()) + QStringLiteral(" (Target)"));
    setWindowTitle(QStringLiteral("Tessaport Logon"));
    connect(ui_->btConnect, &QPushButton::clicked, this, &TDBToDBLogonForm::OkClicked);
    connect(ui_->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { OpenHelpTopic(this, HelpTopic()); });
}

TDBToDBLogonForm::~TDBToDBLogonForm() = default;

void TDBToDBLogonForm::showEvent(QShowEvent* event) {
    sourceForm_->RefreshStatus();
    targetForm_->RefreshStatus();
    QDialog::showEvent(event);
    // Typing starts in the first database still to connect, at the box the
    // user has to fill (the password of a remembered connection).
    const bool sourceFirst = !source_.GetConnection().Connected() || target_.GetConnection().Connected();
    ui_->pgcDB->setCurrentIndex(sourceFirst ? 0 : 1);
    if (QWidget* field = (sourceFirst ? sourceForm_ : targetForm_)->InitialFocus()) field->setFocus();
}

bool TDBToDBLogonForm::Execute() {
    exec();
    return source_.GetConnection().Connected() && target_.GetConnection().Connected();
}

void TDBToDBLogonForm::OkClicked() {
    // Ok connects what is not connected yet, with the tabs' fields; a tab
    // whose input is missing or whose connect fails stays in front.
    const std::pair<TDBLogonForm*, int> tabs[] = {{sourceForm_.get(), 0}, {targetForm_.get(), 1}};
    for (const auto& [form, index] : tabs) {
        if (form->Logon().IsConnected()) continue;
        ui_->pgcDB->setCurrentIndex(index);
        try {
            if (!form->TryConnect()) return;
        } catch (const std::exception& error) {
            TApp::HandleException(error.what());
            return;
        }
    }
    if (!source_.GetConnection().Connected()) {
        ui_->pgcDB->setCurrentIndex(0);
        QMessageBox::information(this, QStringLiteral("Tessaport"),
                                 QStringLiteral("Please log on to source ") + ToQt(source_.GetConnection().ProviderName()));
        return;
    }
    if (!target_.GetConnection().Connected()) {
        ui_->pgcDB->setCurrentIndex(1);
        QMessageBox::information(this, QStringLiteral("Tessaport"),
                                 QStringLiteral("Please log on to target ") + ToQt(target_.GetConnection().ProviderName()));
        return;
    }
    accept();
}

std::string TDBToDBLogonForm::HelpTopic() const {
    return "logon/" + LowerCase(FromQt(ui_->pgcDB->tabText(ui_->pgcDB->currentIndex()))) + "_logon.html";
}

}  // namespace tessaport
