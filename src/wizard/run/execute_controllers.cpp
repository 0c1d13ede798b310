#include "wizard/run/execute_controllers.h"

#include <QEventLoop>
#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <exception>

#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "log/log.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/row_select_options.h"
#include "wizard/run/run_packages.h"

namespace tessaport {

namespace {

void ShowNoticeInBlue(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label.setPalette(palette);
}

}  // namespace

TConvertSessionExecuteController::TConvertSessionExecuteController(const TWizardContext& context)
    : context_(context) {}

TConvertSessionExecuteController::~TConvertSessionExecuteController() {
    // The wizard waits for its run before it ends; this is the last guard.
    if (worker_.joinable()) {
        executor_.Stop();
        CancelWork(true);
        worker_.join();
    }
}

TConvertExecuteUIPackage& TConvertSessionExecuteController::ExecutePackage() {
    return PackageAs<TConvertExecuteUIPackage>(*Package(), "TUIPackage", "TConvertExecuteUIPackage");
}

void TConvertSessionExecuteController::CreateView() {
    TOutputUIPackage& output = ExecutePackage().Output();
    ShowNoticeInBlue(*output.lblNotify);
    controls_ = std::make_unique<TPostedProgressControls>(*output.pbConvert, *output.lblMessage, *output.lblPercent,
                                                          *output.lblNotify);
    messages_ = std::make_unique<TPostedMessageList>(*output.memOutput);
    poster_.Add(*controls_);
    poster_.Add(*messages_);
    if (output.grdVerify != nullptr) {
        verifyTable_ = std::make_unique<TPostedVerifyTable>(*output.grdVerify, output.lblVerify);
        poster_.Add([table = verifyTable_.get()] { table->Flush(); });
        executor_.SetVerifyListener([table = verifyTable_.get()](const TVerifyResult& result) { table->Add(result); });
    }
    outputer_.Bind(controls_.get(), messages_.get());
    executor_.SetOutputer(&outputer_);
    poster_.FlushNow();
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    TExecuteAreaController::SetSession(session);
    executor_.SetSession(session);
}

bool TConvertSessionExecuteController::OpenWorkConnections() {
    work_.clear();
    for (TDBObjectFactory* factory : {context_.sourceFactory, context_.targetFactory}) {
        if (factory == nullptr) continue;
        TDBLogon& logon = factory->GetLogon();
        if (!logon.EnsureConnected()) return false;
        if (!logon.HasConnection()) continue;
        try {
            work_.push_back({&logon.GetConnection(), logon.OpenWorkConnection(), factory == context_.targetFactory});
        } catch (const std::exception& error) {
            work_.clear();
            ShowErrorMessage(error.what());
            return false;
        }
    }
    return true;
}

bool TConvertSessionExecuteController::Run() {
    if (Session() == nullptr || IsRunning()) return false;
    if (!OpenWorkConnections()) return false;
    outputer_.SetLogFile(Session()->MiscOptions().LogFile);
    outputer_.ClearOutput();
    if (verifyTable_) verifyTable_->Clear();
    outputer_.OutputText("Converting...");
    // The session may have been loaded since it was handed over.
    executor_.SetSession(Session());
    result_ = false;
    done_ = false;
    poster_.Start();
    worker_ = std::thread([this] {
        bool result = false;
        {
            // Everything the session runs on a logon's connection runs on
            // the run's own one.
            std::vector<std::unique_ptr<TConnectionRoute>> routes;
            for (const TWorkConnection& work : work_)
                routes.push_back(std::make_unique<TConnectionRoute>(*work.shared, *work.own));
            try {
                result = executor_.Execute();
            } catch (const std::exception& error) {
                // Execute reports its own failures; nothing may escape a thread.
                TLog::GetGlobalLogger().Error(std::string("TConvertSessionExecuteController.Run: ") + error.what());
            }
        }
        result_ = result;
        done_ = true;
        // Wakes the window's thread at once rather than at its next tick.
        QMetaObject::invokeMethod(&poster_, [] {}, Qt::QueuedConnection);
    });
    WaitForEnd();
    return result_;
}

void TConvertSessionExecuteController::WaitForEnd() {
    QEventLoop loop;
    while (!done_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (worker_.joinable()) worker_.join();
    cancelAgain_.reset();
    work_.clear();
    poster_.Stop();
}

bool TConvertSessionExecuteController::IsRunning() const {
    return !done_;
}

void TConvertSessionExecuteController::CancelWork(bool target) {
    for (const TWorkConnection& work : work_)
        if (target || !work.target) work.own->Cancel();
}

void TConvertSessionExecuteController::Stop() {
    if (!IsRunning()) return;
    executor_.Stop();
    // An open, count or fetch running on the source ends now rather than
    // when it would have; a cancel that came between two statements is lost,
    // so it is repeated until the run ends. The target is cancelled only
    // when the run has not ended half a second later: between two rows the
    // run ends by itself and keeps the rows written since the last commit,
    // which an interrupted insert would roll back.
    CancelWork(false);
    if (cancelAgain_ == nullptr) {
        cancelTicks_ = 0;
        cancelAgain_ = std::make_unique<QTimer>();
        QObject::connect(cancelAgain_.get(), &QTimer::timeout, [this] {
            if (IsRunning()) CancelWork(++cancelTicks_ >= 3);
        });
        cancelAgain_->start(200);
    }
    poster_.FlushNow();
}

void TNItemConvertSessionExecuteController::CreateView() {
    TConvertSessionExecuteController::CreateView();
    auto& package = PackageAs<TNItemConvertExecuteUIPackage>(*Package(), "TConvertExecuteUIPackage",
                                                             "TNItemConvertExecuteUIPackage");
    // A page with a grid of the items would show them there; no page of this
    // program has one, so the items get their progress display only.
    TProgressBatchOutputUIPackage* progress = package.Progress();
    if (progress == nullptr) return;
    ShowNoticeInBlue(*progress->lblBatchNotify);
    batchControls_ = std::make_unique<TPostedProgressControls>(*progress->pbBatch, *progress->lblBatchMessage,
                                                               *progress->lblBatchPercent, *progress->lblBatchNotify);
    Poster().Add(*batchControls_);
    const std::string sourceType = Context().typeOptions != nullptr ? Context().typeOptions->SourceType : "TableSet";
    batchOutputer_.Bind(batchControls_.get(), ItemsWord(sourceType));
    Executor().SetBatchOutputer(&batchOutputer_);
    Poster().FlushNow();
}

}  // namespace tessaport
