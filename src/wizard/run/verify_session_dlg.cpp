/*
 * Runs a saved session in verify-only mode on a worker thread while the dialog keeps handling
 * events. The constructor wires the executor's output and verify results into posted displays;
 * Verify loads the session, starts the thread, pumps the window's events until the done flag is
 * set, then joins and shows the final state. Stop only asks the executor to stop, and a close is
 * refused until the thread has finished.
 */
#include "wizard/run/verify_session_dlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPushButton>

#include "log/log.h"
#include "session/session_object_factory.h"
#include "session/task_session.h"
#include "ui_verify_session_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

TVerifySessionDlg::TVerifySessionDlg(TSessionObjectFactory& sessions, const std::string& sessionFile, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TVerifySessionDlg>()), sessions_(sessions), sessionFile_(sessionFile) {
    ui_->setupUi(this);
    ui_->lblSession->setText(ToQt("Session: " + sessionFile));
    // Nothing is converted: the bar of a conversion's rows would stay empty.
    ui_->pbConvert->setVisible(false);
    ui_->lblPercent->setVisible(false);
    controls_ = std::make_unique<TPostedProgressControls>(*ui_->pbConvert, *ui_->lblMessage, *ui_->lblPercent,
                                                          *ui_->lblNotify);
    messages_ = std::make_unique<TPostedMessageList>(*ui_->memOutput);
    table_ = std::make_unique<TPostedVerifyTable>(*ui_->grdVerify, ui_->lblVerify);
    poster_.Add(*controls_);
    poster_.Add(*messages_);
    poster_.Add([table = table_.get()] { table->Flush(); });
    outputer_.Bind(controls_.get(), messages_.get());
    executor_.SetOutputer(&outputer_);
    executor_.SetVerifyMode(TVerifyMode::Only);
    executor_.SetVerifyListener([table = table_.get()](const TVerifyResult& result) { table->Add(result); });
    connect(ui_->btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TVerifySessionDlg::~TVerifySessionDlg() {
    if (worker_.joinable()) {
        executor_.Stop();
        worker_.join();
    }
}

bool TVerifySessionDlg::Verify() {
    // done_ starts true and is false only while a verification runs, so a second call made from
    // the event loop meanwhile returns false at once.
    if (!done_) return false;
    outputer_.ClearOutput();
    table_->Clear();
    try {
        // The loaded session is kept in session_, where it outlives the worker that runs it; a
        // load error is shown in the memo rather than passed on.
        session_ = sessions_.OpenSession(sessionFile_);
    } catch (const std::exception& error) {
        outputer_.OutputText(error.what());
        poster_.FlushNow();
        return false;
    }
    // Only sessions that are a TExecutableSession can be handed to the executor.
    auto* executable = dynamic_cast<TExecutableSession*>(session_.get());
    if (executable == nullptr) {
        outputer_.OutputText("The session of \"" + sessionFile_ + "\" cannot be verified.");
        poster_.FlushNow();
        return false;
    }
    executor_.SetSession(executable);
    outputer_.OutputText("Verifying...");
    ui_->btnStop->setEnabled(true);
    ui_->btnClose->setEnabled(false);
    done_ = false;
    bool result = false;
    poster_.Start();
    // Capturing the local result by reference holds because the thread is joined before Verify
    // returns.
    worker_ = std::thread([this, &result] {
        try {
            result = executor_.Execute();
        } catch (const std::exception& error) {
            TLog::GetGlobalLogger().Error(std::string("TVerifySessionDlg.Verify: ") + error.what());
        }
        done_ = true;
        // The empty queued call wakes processEvents, which would otherwise wait for the next timer
        // tick or input event before seeing done_.
        QMetaObject::invokeMethod(&poster_, [] {}, Qt::QueuedConnection);
    });
    // A local event loop keeps the dialog's buttons, including Stop, working while the worker
    // runs.
    QEventLoop loop;
    while (!done_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    worker_.join();
    poster_.Stop();
    ui_->btnStop->setEnabled(false);
    ui_->btnClose->setEnabled(true);
    return result;
}

void TVerifySessionDlg::Stop() {
    if (done_) return;
    executor_.Stop();
    poster_.FlushNow();
}

void TVerifySessionDlg::closeEvent(QCloseEvent* event) {
    // The verification reads through the application's connections: it
    // ends before the dialog does.
    if (!done_) {
        Stop();
        // The close is ignored, not deferred: it has to be asked for again once the run has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace tessaport
