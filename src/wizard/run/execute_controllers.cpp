#include "wizard/run/execute_controllers.h"

#include <QEventLoop>
#include <QLabel>
#include <QPalette>

#include <exception>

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

bool TConvertSessionExecuteController::Run() {
    if (Session() == nullptr || IsRunning()) return false;
    for (TDBObjectFactory* factory : {context_.sourceFactory, context_.targetFactory}) {
        if (factory != nullptr && !factory->GetLogon().EnsureConnected()) return false;
    }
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
        try {
            result = executor_.Execute();
        } catch (const std::exception& error) {
            // Execute reports its own failures; nothing may escape a thread.
            TLog::GetGlobalLogger().Error(std::string("TConvertSessionExecuteController.Run: ") + error.what());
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
    poster_.Stop();
}

bool TConvertSessionExecuteController::IsRunning() const {
    return !done_;
}

void TConvertSessionExecuteController::Stop() {
    if (!IsRunning()) return;
    executor_.Stop();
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
