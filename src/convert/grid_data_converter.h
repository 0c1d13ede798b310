#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_status.h"
#include "convert/cell_texts.h"

namespace tessaport {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;
class TReadAheadReader;

// Lets the user interface handle its pending events; called after every row
// of a conversion. The window sets it; on the command line it does nothing.
using TEventPump = void (*)();
void SetEventPump(TEventPump pump);

// The row loop of one item.
class TIterativeConverter {
public:
    TIterativeConverter();
    virtual ~TIterativeConverter();

    // True, or fails with the failure of Init, StartConvert or the loop.
    bool Execute();
    // Safe to call while Execute runs, from a handler of the window or from
    // another thread; the loop checks it before each row.
    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_ || (stopRequest_ != nullptr && *stopRequest_); }
    // A flag of the caller's that stops the loop as Stop does; unlike the
    // converter's own flag it is not cleared when an item starts, so a stop
    // asked for while an item is being prepared is not lost. Not owned.
    void SetStopRequest(const std::atomic<bool>* request) { stopRequest_ = request; }

    TConvertStatus& Status() { return *status_; }
    std::string_view StepName() const { return stepName_; }
    int64_t LoopCount() const { return loopCount_; }

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void ReleaseConvert() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual void CalcTotalRows() = 0;
    virtual int64_t CurrentIndex() = 0;

    // Records a failed row: its text and the error message.
    void RecordRowError(const std::string& text, const std::string& message);
    // A failure outside the rows: the status and the log, no count.
    void RecordStepError(const std::string& message);
    int MaxErrors() const { return maxErrors_; }
    void SetMaxErrors(int value) { maxErrors_ = value; }

private:
    bool StopConditionMet();

    std::atomic<bool> stopped_{false};
    const std::atomic<bool>* stopRequest_ = nullptr;
    int maxErrors_ = 0;
    std::unique_ptr<TConvertStatus> status_;
    int errorLogCount_ = 0;
    int64_t loopCount_ = 0;
    // One of the loop's step names (literals): set four times a row.
    std::string_view stepName_;
};

// Converts the rows of the session's conversion item.
class TGridDataConverter : public TIterativeConverter {
public:
    TGridDataConverter();
    ~TGridDataConverter() override;
    void SetConvertItem(TConvertItem* item) { item_ = item; }
    TConvertItem* ConvertItem() const { return item_; }

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void ReleaseConvert() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void CalcTotalRows() override;
    int64_t CurrentIndex() override;

private:
    // The reader the row loop takes its rows from: the item's reader, or
    // the one that reads it ahead on a thread of its own.
    TDataReader& Rows() const;
    void StartReadingAhead();
    void StopReadingAhead();
    // Counts rows stored since the writer's last commit, committing early
    // when their kept values grow large.
    void KeepUncommittedRows(int64_t rows);
    // Counts the rows the destination rolled back as failed and writes them
    // to the bad-row file; returns how many there were. position names the
    // row whose failure told of the rollback.
    int64_t AccountRolledBackRows(const std::string& message, const std::string& position);
    // A row the writer failed to store: counted, logged, written to the
    // bad-row file (writeBadRow) with its values (valueOf).
    void ReportWriteError(const std::string& position, const std::function<std::string_view(int)>& valueOf,
                          const std::function<void()>& writeBadRow, const std::string& message);
    // Has the writer store the rows it holds, and reports each that failed
    // as if it had failed at its own Write; then the kept values hold the
    // stored rows only.
    void StoreHeldRows();

    TConvertItem* item_ = nullptr;
    int columnCount_ = 0;
    // The values of the rows written since the writer's last commit, row
    // after row (columnCount_ each), so that a rollback can report them.
    bool keepsRows_ = false;
    TCellTexts uncommittedValues_;
    int64_t uncommittedCount_ = 0;
    // The rows the writer holds: their places in the source (their values
    // follow the uncommitted rows' in uncommittedValues_), and their values
    // while they are stored one by one.
    std::vector<int64_t> heldPositions_;
    TCellTexts heldValues_;
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    TBadFileCreator* badFile_ = nullptr;
    // Kept from item to item; readingAhead_ while it reads this item's rows.
    std::unique_ptr<TReadAheadReader> readAhead_;
    bool readingAhead_ = false;
};

}  // namespace tessaport
