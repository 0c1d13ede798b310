/*
 * Runs a conversion session item by item through one TGridDataConverter, or, in verify-only mode,
 * checks earlier results without writing. Execute resets the run's state, requires the outputer to
 * be a TConvertOutputer, and calls VerifyItems or RunItems. RunItems configures each item, runs
 * the converter, optionally verifies, counts rows and failures, and reports each item to the batch
 * outputer and a summary to the outputer and the log. stop_, shared with the converter and the
 * verifier, ends the item loops and is cleared when a loop ends. allSucceeded_ tells whether the
 * last run fully succeeded.
 */
#include "convert/session_executor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "convert/convert_global_store.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "log/log.h"
#include "convert/bad_file_creator.h"
#include "convert/convert_item.h"
#include "convert/grid_data_converter.h"
#include "convert/outputers.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "platform/text_file.h"

namespace tessaport {

namespace {

// The target's bulk-write mode held around a whole run, so that the items'
// tables are created and filled without the file's journal being switched
// (and the log checkpointed) once per item.
class TBulkWriteHold {
public:
    // A null connection turns the hold into a no-op.
    explicit TBulkWriteHold(TDBConnection* connection) : connection_(connection) {
        if (connection_ != nullptr) connection_->BeginBulkWrite();
    }
    ~TBulkWriteHold() {
        if (connection_ == nullptr) return;
        try {
            // Errors here are only logged, since the destructor may run while an exception
            // unwinds.
            connection_->EndBulkWrite();
        } catch (const std::exception& error) {
            TLog::GetGlobalLogger().Debug(std::string("EndBulkWrite: ") + error.what());
        }
    }
    TBulkWriteHold(const TBulkWriteHold&) = delete;
    TBulkWriteHold& operator=(const TBulkWriteHold&) = delete;

private:
    TDBConnection* connection_;
};

}  // namespace

TConvertSessionExecutor::TConvertSessionExecutor() : converter_(std::make_unique<TGridDataConverter>()) {
    // The converter polls the same stop_ flag that Stop sets.
    converter_->SetStopRequest(&stop_);
}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TExecutableSession* session) {
    TSessionExecutor::SetSession(session);
    // The converter works on the session's own convert item.
    converter_->SetConvertItem(session != nullptr ? &session->ConvertItem() : nullptr);
}

bool TConvertSessionExecutor::Execute() {
    DumpSession();
    bool result = false;
    // Stays false unless the item loop completes and sets it.
    allSucceeded_ = false;
    try {
        if (session_ == nullptr) throw TError("No session to run.");
        itemCount_ = session_->GetItemCount();
        if (batchOutputer_ != nullptr) {
            batchOutputer_->ResetItems();
            batchOutputer_->SetItemCount(itemCount_);
        }
        // The downcast gives the converter's status to the outputer; any other outputer fails the
        // run.
        convertOutputer_ = dynamic_cast<TConvertOutputer*>(outputer_);
        if (convertOutputer_ == nullptr) throw TError("The outputer of a conversion run must be a TConvertOutputer.");
        convertOutputer_->SetConvertStatus(&converter_->Status());
        convertOutputer_->AttachStatus();
        verifications_.clear();
        if (verifyMode_ == TVerifyMode::Only)
            VerifyItems();
        else
            RunItems();
        result = true;
    } catch (const std::exception& error) {
        if (outputer_ != nullptr) outputer_->OutputText(error.what());
        TLog::GetGlobalLogger().Error(std::string("In TConvertSessionExecutor.Execute, ") + error.what());
        allSucceeded_ = false;
    }
    // Reported whether the run succeeded or not.
    TExceptionStat::ReportErrors("Convert Has Exception.");
    return result;
}

void TConvertSessionExecutor::DumpSession() {
    // Only in window mode and only with a session; every failure below is logged at debug level
    // and not raised.
    if (!UConvertGlobalStore::windowMode || session_ == nullptr) return;
    TLogger& log = TLog::GetGlobalLogger();
    std::string path;
    try {
        path = GetAppDataFolder("Tessaport") + "recent." + session_->DefaultExtension();
        // Append mode checks that the file can be created without truncating an existing one.
        std::FILE* probe = std::fopen(path.c_str(), "ab");
        if (probe == nullptr) {
            log.Debug("Cannot create template session file \"" + path + "\": " + std::strerror(errno));
            return;
        }
        std::fclose(probe);
        session_->WriteOptions(path);
        log.Debug(ReadTextFile(path));
    } catch (const std::exception& error) {
        log.Debug(std::string("Cannot dump session file: ") + error.what());
    }
}

void TConvertSessionExecutor::OutputLine(const std::string& text) {
    // Requires outputer_ to be set.
    outputer_->OutputText(text);
    TLog::GetGlobalLogger().Debug(text);
}

void TConvertSessionExecutor::RunItems() {
    const std::string noun = session_->ItemsWord();
    totalRecords_ = 0;
    failedNames_.clear();
    std::vector<std::string> succeededNames;
    int attempted = 0;
    // The run log stays open while the items write their lines to it.
    const TAppendFileHold runLog(outputer_->LogFile());
    OutputLine("Start Convert");
    // Bulk write is held until RunItems returns, so ending it comes after the summary lines.
    const TBulkWriteHold bulkWrite(session_->TargetConnection());
    // The items' tables are described from one look at their schema's
    // columns once there are many of them.
    const TColumnsSnapshotHold columns(itemCount_ > 1 ? session_->SourceDictionary() : nullptr);
    TConvertItem& item = session_->ConvertItem();
    // stop_ is checked before each item; a stop during an item ends it through the converter.
    for (int i = 0; i < itemCount_ && !stop_; ++i) {
        ++attempted;
        const std::string name = session_->ItemDisplayName(i);
        try {
            session_->ConfigOne(i);
        } catch (const std::exception& error) {
            ReportItemFailure(error.what(), "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
            // An unnamed item is listed by its index.
            failedNames_.push_back(name.empty() ? "Item on index: " + std::to_string(i) : name);
            if (Verifying()) NoteUnverified(name, "the item failed");
            continue;
        }
        TConvertStatus& status = converter_->Status();
        // The status is shared across items, so its counts restart for each one.
        status.ProcessedRows = 0;
        status.ErrorCount = 0;
        status.ItemName = session_->CurrentSourceItemName();
        if (status.ItemName.empty()) status.ItemName = name;
        status.ItemNumber = i + 1;
        status.ItemCount = itemCount_;
        // An item that is not ready skips conversion and is reported as Success, with its rows not
        // added to the total.
        if (item.IsReady()) {
            try {
                converter_->Execute();
            } catch (const std::exception& error) {
                // A stop that interrupts the source counts as a partial item and keeps the rows
                // already processed.
                if (stop_) {
                    // Stop cancelled what the source was doing: the item ends
                    // stopped, as it would between two rows, not failed.
                    outputer_->OutputText(error.what());
                    TLog::GetGlobalLogger().Info("Stopped in GridDataConverter.Execute: " + std::string(error.what()));
                    totalRecords_ += status.ProcessedRows;
                    failedNames_.push_back(name);
                    ReportItemRow("Partly");
                    if (Verifying()) NoteUnverified(session_->CurrentDestTableName(), "the conversion was stopped");
                    continue;
                }
                // The converter's step name, when it has one, is logged as the likely reason
                // instead of the message.
                const std::string reason =
                    converter_->StepName().empty() ? std::string(error.what()) : std::string(converter_->StepName());
                TLog::GetGlobalLogger().Debug("MaybeExceptReason: " + reason + " , DataIndex: " +
                                              std::to_string(converter_->LoopCount()) + ". ");
                ReportItemFailure(error.what(), "GridDataConverter.Execute");
                failedNames_.push_back(name);
                if (Verifying()) NoteUnverified(session_->CurrentDestTableName(), "the conversion failed");
                continue;
            }
        }
        // Verification runs before AfterConvertOne.
        if (Verifying()) VerifyItem(true);
        try {
            session_->AfterConvertOne(i);
        } catch (const std::exception& error) {
            // A failure in AfterConvertOne is only logged; it does not fail the item.
            TLog::GetGlobalLogger().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + error.what());
        }
        const bool ready = item.IsReady();
        totalRecords_ += ready ? status.ProcessedRows : 0;
        // Partly means the item ran but was stopped or had row errors.
        const bool partly = ready && (converter_->IsStopped() || status.ErrorCount > 0);
        if (partly)
            failedNames_.push_back(name);
        else
            succeededNames.push_back(name);
        ReportItemRow(partly ? "Partly" : "Success");
    }
    // Reads and clears the stop request, so the next run starts unstopped.
    const bool stopped = stop_.exchange(false);
    OutputLine("Total Convert Records: " + std::to_string(totalRecords_));
    OutputLine("End Convert");
    if (itemCount_ > 1) {
        const int failed = static_cast<int>(failedNames_.size());
        OutputLine("Total " + std::to_string(itemCount_) + " " + noun);
        OutputLine("Converted " + std::to_string(attempted) + " " + noun);
        // Failures include partial items: 5 items stopped after 3 attempts, 1 of them failed,
        // print Converted 3, Succeeded 2, Failed (partly) 1.
        OutputLine("Succeeded " + std::to_string(attempted - failed) + " " + noun);
        OutputLine("Failed (partly) " + std::to_string(failed) + " " + noun);
        if (failed > 0) {
            OutputLine("Failed (partly) " + noun + ":");
            for (const std::string& failedName : failedNames_) OutputLine(failedName);
        }
    }
    if (Verifying()) ReportVerifications();
    if (batchOutputer_ != nullptr) batchOutputer_->ItemsDone(totalRecords_);
    // A stop or an unattempted item makes the run unsuccessful even with no failed names.
    allSucceeded_ = failedNames_.empty() && !stopped && attempted == itemCount_;
}

bool TConvertSessionExecutor::Verifying() const {
    // AsSession follows the session's own setting; Off disables verification, and any other mode
    // enables it.
    if (verifyMode_ == TVerifyMode::AsSession) return session_ != nullptr && session_->VerifiesRuns();
    return verifyMode_ != TVerifyMode::Off;
}

void TConvertSessionExecutor::AddVerification(TVerifyResult result) {
    for (const std::string& line : result.lines) OutputLine(line);
    verifications_.push_back(std::move(result));
    // The listener sees the stored copy, after its lines are printed.
    if (verifyListener_) verifyListener_(verifications_.back());
}

void TConvertSessionExecutor::NoteUnverified(const std::string& name, const std::string& reason) {
    TVerifyItem item;
    item.name = name;
    item.notVerifiable = reason;
    AddVerification(TTableVerifier().Verify(item));
}

void TConvertSessionExecutor::VerifyItem(bool converted) {
    TVerifyItem item;
    try {
        // If the session cannot describe the item, it is passed on as not verifiable with the
        // error as its reason.
        item = session_->VerificationItem(converted);
    } catch (const std::exception& error) {
        item.name = session_->CurrentDestTableName();
        item.notVerifiable = error.what();
    }
    if (converted && item.notVerifiable.empty()) {
        item.rowsWritten = converter_->Status().ProcessedRows;
        const TBadFileCreator& badFile = session_->ConvertItem().BadFileCreator();
        // badRows is -1 whenever the bad file had rows written, and 0 otherwise.
        item.badRows = badFile.RowsWritten() ? -1 : 0;
        item.badFile = badFile.RowsWritten() ? badFile.Path() : std::string();
    }
    TTableVerifier verifier;
    // A stop request also reaches the verifier.
    verifier.SetStopRequest(&stop_);
    AddVerification(verifier.Verify(item));
}

// Verifies an earlier run of every item without converting anything.
void TConvertSessionExecutor::VerifyItems() {
    struct TWritesNothing {
        TExecutableSession& session;
        // Writes stay off for the whole scope and are restored on return or exception.
        explicit TWritesNothing(TExecutableSession& s) : session(s) { session.SetWritesNothing(true); }
        ~TWritesNothing() { session.SetWritesNothing(false); }
    } writesNothing(*session_);
    OutputLine("Start Verify");
    int attempted = 0;
    for (int i = 0; i < itemCount_ && !stop_; ++i) {
        ++attempted;
        try {
            session_->ConfigOne(i);
        } catch (const std::exception& error) {
            const std::string name = session_->ItemDisplayName(i);
            NoteUnverified(name.empty() ? "Item on index: " + std::to_string(i) : name, error.what());
            continue;
        }
        VerifyItem(false);
        if (batchOutputer_ != nullptr) {
            batchOutputer_->ItemStarted(session_->CurrentSourceItemName());
            // The batch status is the verdict of the result VerifyItem just added.
            batchOutputer_->SetItemStatus(VerdictWord(verifications_.back().verdict));
            batchOutputer_->SetItemDest(session_->CurrentDestTableName());
        }
    }
    const bool stopped = stop_.exchange(false);
    ReportVerifications();
    OutputLine("End Verify");
    // Fails on a stop, an unattempted item, or any NotVerified result; Differs verdicts do not
    // count against it.
    allSucceeded_ = !stopped && attempted == itemCount_ &&
                    std::none_of(verifications_.begin(), verifications_.end(), [](const TVerifyResult& result) {
                        return result.verdict == TVerifyVerdict::NotVerified;
                    });
}

void TConvertSessionExecutor::ReportVerifications() {
    int match = 0;
    int differ = 0;
    int unverified = 0;
    for (const TVerifyResult& result : verifications_) {
        // Any verdict other than Match or Differs counts as not verified.
        if (result.verdict == TVerifyVerdict::Match) ++match;
        else if (result.verdict == TVerifyVerdict::Differs) ++differ;
        else ++unverified;
    }
    OutputLine("Verification: " + std::to_string(match) + " match, " + std::to_string(differ) + " differ, " +
               std::to_string(unverified) + " not verified");
}

bool TConvertSessionExecutor::VerifyFoundDifferences() const {
    return std::any_of(verifications_.begin(), verifications_.end(),
                       [](const TVerifyResult& result) { return result.verdict == TVerifyVerdict::Differs; });
}

// The default for sessions that cannot be verified: each item is reported as not verifiable.
TVerifyItem TExecutableSession::VerificationItem(bool) {
    TVerifyItem item;
    item.name = CurrentDestTableName();
    item.notVerifiable = "this kind of session cannot be verified";
    return item;
}

void TConvertSessionExecutor::ReportItemFailure(const std::string& message, const std::string& where) {
    outputer_->OutputText("Convert Failed");
    outputer_->OutputText("ConvertSessionExecutor.Convert " + where + " Exception");
    outputer_->OutputText(message);
    // The extra hint appears only when the message equals this text after trimming.
    if (Trim(message) == "I/O error 32")
        outputer_->OutputText("Please close data file if it is opened in other application.");
    ReportItemRow("Failed");
    TLog::GetGlobalLogger().Error("In " + where + ", " + message);
}

void TConvertSessionExecutor::ReportItemRow(const std::string& word) {
    if (batchOutputer_ == nullptr) return;
    batchOutputer_->ItemStarted(session_->CurrentSourceItemName());
    batchOutputer_->SetItemStatus(word);
    // A failed item gets no row count in the batch output.
    if (word != "Failed") batchOutputer_->SetItemRows(converter_->Status().ProcessedRows);
    batchOutputer_->SetItemDest(session_->CurrentDestTableName());
}

void TConvertSessionExecutor::Stop() {
    // The flag is set first so loops checking it stop; the converter's own Stop is then called
    // without waiting for it to end.
    stop_ = true;
    converter_->Stop();
    if (outputer_ != nullptr) outputer_->OutputText("Stopped");
}

}  // namespace tessaport
