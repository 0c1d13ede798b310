/*
 * Shows an error message with a critical icon in a modal dialog, with a details text in a hidden
 * memo that the Details button shows and hides. InstallErrorDialog registers ShowErrorDialog as
 * the error-message hook, and ShowErrorDialog always opens the dialog on the application's thread.
 */
#include "workspace/error_dialog.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QThread>

#include "log/log.h"
#include "ui_error_dialog.h"
#include "workspace/qt_text.h"

namespace tessaport {

TErrorDialog::TErrorDialog(const std::string& message, const std::string& details, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TErrorDialog>()) {
    ui_->setupUi(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    ui_->imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    ui_->lblMessage->setText(ToQt(message));
    ui_->memDetails->setPlainText(ToQt(details));
    // Hidden at first, so adjustSize below sizes the dialog for the message alone.
    ui_->memDetails->setVisible(false);
    connect(ui_->btnDetails, &QPushButton::clicked, this, &TErrorDialog::ToggleDetails);
    connect(ui_->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Enter closes the dialog: OK has the focus and Details never becomes
    // the default.
    ui_->btnDetails->setAutoDefault(false);
    ui_->btnOk->setFocus();
    adjustSize();
}

TErrorDialog::~TErrorDialog() = default;

void TErrorDialog::ToggleDetails() {
    const bool show = !ui_->memDetails->isVisible();
    ui_->memDetails->setVisible(show);
    ui_->btnDetails->setText(show ? tr("Hide &Details") : tr("&Details"));
    if (show) {
        // The memo gets at least 640 by 460: a dialog 500 wide becomes 640 by 460, one 800 wide
        // becomes 800 by 460. It is then scrolled to the end, where the newest lines are.
        resize(width() < 640 ? 640 : width(), 460);
        auto* bar = ui_->memDetails->verticalScrollBar();
        bar->setValue(bar->maximum());
    } else {
        adjustSize();
    }
}

namespace {

void ShowErrorDialog(const std::string& message, const std::string& details) {
    auto show = [message, details] {
        TErrorDialog dialog(message, details, QApplication::activeWindow());
        dialog.exec();
    };
    // A blocking queued call made from the GUI thread would wait on itself, so that thread calls
    // directly; another thread waits until the dialog closes, and the lambda holds its own copies
    // of both strings.
    if (QThread::currentThread() == qApp->thread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
}

}  // namespace

void InstallErrorDialog() {
    SetErrorMessageHook(ShowErrorDialog);
}

}  // namespace tessaport
