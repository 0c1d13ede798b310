#include "wizard/run/convert_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui_convert_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

constexpr const char* kStopToClose = "The conversion is still running. Stop it and close the wizard?";

}  // namespace

TConvertDlg::TConvertDlg(QWidget* parent) : TWizardDlg(parent), ui_(std::make_unique<Ui::TConvertDlg>()) {
    // The run buttons sit in the frame's button row after Back; Next and
    // Cancel have no part here (Close ends the wizard).
    auto* buttons = new QWidget(this);
    ui_->setupUi(buttons);
    if (auto* row = findChild<QHBoxLayout*>(QStringLiteral("layButtons"))) {
        const int back = row->indexOf(findChild<QPushButton*>(QStringLiteral("btnBack")));
        row->insertWidget(back + 1, buttons);
    }
    for (const char* name : {"btnNext", "btnCancel"})
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name))) button->hide();
    connect(ui_->btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(ui_->btnSaveConfig, &QPushButton::clicked, this, [this] { btnSaveConfigClick(); });
    connect(ui_->btnView, &QPushButton::clicked, this, [this] { btnViewClick(); });
}

TConvertDlg::~TConvertDlg() = default;

void TConvertDlg::BeforeRun() {
    stopAsked_ = false;
    if (auto* back = findChild<QPushButton*>(QStringLiteral("btnBack"))) back->setEnabled(false);
    ui_->btnClose->setEnabled(false);
    ui_->btnSaveConfig->setEnabled(false);
    ui_->btnView->setEnabled(false);
    ui_->btnStop->setEnabled(true);
}

void TConvertDlg::AfterRun() {
    if (auto* back = findChild<QPushButton*>(QStringLiteral("btnBack"))) back->setEnabled(true);
    ui_->btnClose->setEnabled(true);
    ui_->btnSaveConfig->setEnabled(true);
    ui_->btnView->setEnabled(true);
    ui_->btnStop->setEnabled(false);
}

void TConvertDlg::AddOutputLine(const std::string& text) {
    if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("memOutput"))) memo->appendPlainText(ToQt(text));
}

// The executor writes "Stopped" into the output (and the run's log) itself.
void TConvertDlg::btnStopClick() {
    stopAsked_ = true;
    if (OnStop) OnStop();
    ui_->btnStop->setEnabled(false);
    ui_->btnClose->setEnabled(true);
}

void TConvertDlg::btnCloseClick() {
    // Close is offered during a run only once it was told to stop: the
    // pages are saved into the session only after the run let go of it.
    if (Running() && OnWaitForRun) OnWaitForRun();
    if (OnCloseQuery && !OnCloseQuery()) return;
    close();
}

void TConvertDlg::btnSaveConfigClick() {
    if (OnSaveSession) OnSaveSession();
}

void TConvertDlg::btnViewClick() {
    if (OnView) OnView();
}

bool TConvertDlg::EndRunBeforeClosing() {
    if (!Running()) return true;
    if (!stopAsked_) {
        const auto answer = QMessageBox::question(this, windowTitle(), QString::fromLatin1(kStopToClose),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return false;
        stopAsked_ = true;
        if (OnStop) OnStop();
    }
    if (OnWaitForRun) OnWaitForRun();
    return true;
}

void TConvertDlg::closeEvent(QCloseEvent* event) {
    if (!EndRunBeforeClosing()) {
        event->ignore();
        return;
    }
    TWizardDlg::closeEvent(event);
}

}  // namespace tessaport
