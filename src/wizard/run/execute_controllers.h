#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "wizard/framework/area_controllers.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/run/posted_display.h"
#include "wizard/run/verify_table.h"

class QTimer;

namespace tessaport {

class TConvertExecuteUIPackage;
class TDBConnection;

// Runs the session of the wizard from its run page. The conversion goes on
// a thread of its own so the window keeps answering, on connections of its
// own opened from the logons, so that it never shares a connection (or a
// transaction) with an SQL window; its progress and output reach the page
// through posted displays. Stop cancels what runs on both databases and
// takes effect before the conversion's next row.
class TConvertSessionExecuteController : public TExecuteAreaController {
public:
    explicit TConvertSessionExecuteController(const TWizardContext& context);
    ~TConvertSessionExecuteController() override;

    void CreateView() override;
    void SetSession(TConvertSession* session) override;
    // Checks both connections, then runs the session and returns when it
    // has ended (the window's events are handled meanwhile).
    bool Run() override;
    void Stop() override;
    bool IsRunning() const override;
    void WaitForEnd() override;

    TProgressConvertOutputer& Outputer() { return outputer_; }
    TConvertSessionExecutor& Executor() { return executor_; }
    TDisplayPoster& Poster() { return poster_; }

protected:
    TConvertExecuteUIPackage& ExecutePackage();
    const TWizardContext& Context() const { return context_; }

private:
    TWizardContext context_;
    TProgressConvertOutputer outputer_;
    TConvertSessionExecutor executor_;
    std::unique_ptr<TPostedProgressControls> controls_;
    std::unique_ptr<TPostedMessageList> messages_;
    std::unique_ptr<TPostedVerifyTable> verifyTable_;
    TDisplayPoster poster_;
    // Opens the run's own connections; false (after saying why) when a
    // database cannot be reached.
    bool OpenWorkConnections();
    // Cancels what runs on the source, and with `target` on the target too.
    void CancelWork(bool target);

    std::thread worker_;
    std::atomic<bool> done_{true};
    bool result_ = false;
    // The logon's connection and the run's own one, per database.
    struct TWorkConnection {
        TDBConnection* shared;
        std::unique_ptr<TDBConnection> own;
        bool target;
    };
    std::vector<TWorkConnection> work_;
    std::unique_ptr<QTimer> cancelAgain_;
    int cancelTicks_ = 0;
};

// The same for sessions of many items, with the progress over the items.
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    using TConvertSessionExecuteController::TConvertSessionExecuteController;
    void CreateView() override;

private:
    std::unique_ptr<TPostedProgressControls> batchControls_;
    TProgressBatchOutputer batchOutputer_;
};

}  // namespace tessaport
