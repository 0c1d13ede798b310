#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/table_verifier.h"

namespace tessaport {

class TBatchOutputer;
class TConvertItem;
class TConvertOutputer;
class TDBConnection;
class TDBDictionary;
class TGridDataConverter;
class TOutputer;

// What the executor needs of a session.
class TExecutableSession {
public:
    virtual ~TExecutableSession() = default;
    virtual int GetItemCount() = 0;
    virtual void ConfigOne(int index) = 0;
    virtual void AfterConvertOne(int index) = 0;
    virtual TConvertItem& ConvertItem() = 0;
    // A table source: "DB: " + database + ", Table: " + table; a query
    // source: its text, cut at 80 characters + " ..." when 85 or longer.
    virtual std::string ItemDisplayName(int index) = 0;
    virtual std::string CurrentSourceItemName() = 0;
    virtual std::string CurrentDestTableName() = 0;
    // The database the items write to; none when they write a script.
    virtual TDBConnection* TargetConnection() { return nullptr; }
    // The dictionary the items' source tables are described by, if any.
    virtual TDBDictionary* SourceDictionary() { return nullptr; }
    virtual void WriteOptions(const std::string& fileName) = 0;
    virtual std::string DefaultExtension() = 0;
    // The item noun of the session's source type, e.g. "tables".
    virtual std::string ItemsWord() = 0;
    // The session's own choice to verify a run.
    virtual bool VerifiesRuns() { return false; }
    // While set, ConfigOne creates no table and changes nothing that a
    // run would (a verification of an earlier run).
    virtual void SetWritesNothing(bool) {}
    // What verifying the current item compares. converted: the item has
    // just been converted; otherwise its reader and writer are prepared
    // first (which reads, and writes nothing).
    virtual TVerifyItem VerificationItem(bool converted);
};

class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;
    virtual void SetSession(TExecutableSession* session) { session_ = session; }
    // True when the run ended without an unexpected error.
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    void SetOutputer(TOutputer* outputer) { outputer_ = outputer; }

protected:
    TExecutableSession* session_ = nullptr;
    TOutputer* outputer_ = nullptr;
};

// Runs a conversion session item by item and judges each item.
class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    void SetSession(TExecutableSession* session) override;
    bool Execute() override;
    // May be called from another thread than the one running Execute (the
    // window's, while the run goes on a worker thread): the item being
    // converted ends before its next row and no further item starts.
    void Stop() override;
    void SetBatchOutputer(TBatchOutputer* outputer) { batchOutputer_ = outputer; }
    // AsSession: verify when the session's option says so; AfterRun:
    // always; Only: verify an earlier run instead of running (nothing is
    // written).
    void SetVerifyMode(TVerifyMode mode) { verifyMode_ = mode; }
    // Called with each table's verification as it ends (on the thread that
    // runs Execute).
    void SetVerifyListener(std::function<void(const TVerifyResult&)> listener) { verifyListener_ = std::move(listener); }
    // The verifications of the last run, in item order.
    const std::vector<TVerifyResult>& Verifications() const { return verifications_; }
    // True when the last run's verification found a difference.
    bool VerifyFoundDifferences() const;

    int64_t TotalRecords() const { return totalRecords_; }
    // Names of the items that failed or converted only partly.
    const std::vector<std::string>& FailedNames() const { return failedNames_; }
    // True when the last run converted every item completely.
    bool AllSucceeded() const { return allSucceeded_; }
    TGridDataConverter& Converter() { return *converter_; }

private:
    void DumpSession();
    void RunItems();
    void OutputLine(const std::string& text);
    void ReportItemFailure(const std::string& message, const std::string& where);
    void ReportItemRow(const std::string& word);
    bool Verifying() const;
    void VerifyItem(bool converted);
    void VerifyItems();
    void AddVerification(TVerifyResult result);
    void NoteUnverified(const std::string& name, const std::string& reason);
    void ReportVerifications();

    std::atomic<bool> stop_{false};
    int itemCount_ = 0;
    int64_t totalRecords_ = 0;
    std::unique_ptr<TGridDataConverter> converter_;
    TConvertOutputer* convertOutputer_ = nullptr;
    TBatchOutputer* batchOutputer_ = nullptr;
    std::vector<std::string> failedNames_;
    bool allSucceeded_ = false;
    TVerifyMode verifyMode_ = TVerifyMode::AsSession;
    std::function<void(const TVerifyResult&)> verifyListener_;
    std::vector<TVerifyResult> verifications_;
};

}  // namespace tessaport
