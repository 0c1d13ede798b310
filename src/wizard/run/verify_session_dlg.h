#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "wizard/run/posted_display.h"
#include "wizard/run/verify_table.h"

namespace Ui {
class TVerifySessionDlg;
}

namespace tessaport {

class TSessionObjectFactory;
class TTaskSession;

// Verifies an earlier run of a saved session against its source without
// writing anything: every table's result in a table, the log lines below.
// The verification runs on a thread of its own; Stop ends it before the
// next table or key range.
class TVerifySessionDlg : public QDialog {
public:
    TVerifySessionDlg(TSessionObjectFactory& sessions, const std::string& sessionFile, QWidget* parent = nullptr);
    ~TVerifySessionDlg() override;

    // Loads the session and verifies it; returns when it has ended (the
    // window's events are handled meanwhile). False when the session could
    // not be loaded or verified.
    bool Verify();
    void Stop();
    const TConvertSessionExecutor& Executor() const { return executor_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TVerifySessionDlg> ui_;
    TSessionObjectFactory& sessions_;
    std::string sessionFile_;
    std::unique_ptr<TTaskSession> session_;
    TProgressConvertOutputer outputer_;
    TConvertSessionExecutor executor_;
    std::unique_ptr<TPostedProgressControls> controls_;
    std::unique_ptr<TPostedMessageList> messages_;
    std::unique_ptr<TPostedVerifyTable> table_;
    TDisplayPoster poster_;
    std::thread worker_;
    std::atomic<bool> done_{true};
};

}  // namespace tessaport
