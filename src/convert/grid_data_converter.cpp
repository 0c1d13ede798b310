#include "convert/grid_data_converter.h"

#include <algorithm>

#include "log/log.h"
#include "convert/bad_file_creator.h"
#include "convert/convert_item.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/read_ahead_reader.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

void NoEvents() {}

TEventPump& EventPump() {
    static TEventPump pump = NoEvents;
    return pump;
}

TLogger& Log() {
    return TLog::GetGlobalLogger();
}

// The values kept for a rollback stay below this size: beyond it the rows
// are committed early.
constexpr size_t kMaxUncommittedBytes = 64u << 20;

}  // namespace

void SetEventPump(TEventPump pump) {
    EventPump() = pump != nullptr ? pump : NoEvents;
}

// ---- TIterativeConverter

TIterativeConverter::TIterativeConverter() : status_(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() = default;

bool TIterativeConverter::Execute() {
    struct TRelease {
        TIterativeConverter* converter;
        ~TRelease() {
            try {
                converter->ReleaseConvert();
            } catch (const std::exception& error) {
                Log().Debug(std::string("ReleaseConvert: ") + error.what());
            }
        }
    } release{this};

    Init();
    StartConvert();
    loopCount_ = 0;
    stepName_ = "HasNext";
    while (HasNext() && !StopConditionMet()) {
        stepName_ = "ConvertOneRecord";
        ConvertOneRecord();
        stepName_ = "DoAfterConvertOneRecord";
        const int64_t processed = CurrentIndex() - status_->ErrorCount;
        status_->ProcessedRows = processed < 0 ? 0 : processed;
        TConvertStatus::Fire(status_->OnProgress);
        EventPump()();
        stepName_ = "Next";
        Next();
        ++loopCount_;
        stepName_ = "HasNext";
    }
    stepName_ = {};
    EndConvert();
    return true;
}

bool TIterativeConverter::StopConditionMet() {
    if (IsStopped()) return true;
    if (maxErrors_ > 0 && status_->ErrorCount > maxErrors_) {
        status_->StopMessage = "Maxinum error count (" + std::to_string(maxErrors_) + ") exceeded. ";
        Log().Info(status_->StopMessage);
        TConvertStatus::Fire(status_->OnMessage);
        return true;
    }
    return status_->TotalRows != -1 && status_->TotalRows < CurrentIndex();
}

void TIterativeConverter::StartConvert() {
    stopped_ = false;
    errorLogCount_ = 0;
    CalcTotalRows();
    status_->Start();
}

void TIterativeConverter::EndConvert() {
    status_->ProcessedRows = status_->ProcessedRows < 0 ? 0 : status_->ProcessedRows;
    status_->CorrectTotal(IsStopped());
    status_->Finish();
}

void TIterativeConverter::RecordRowError(const std::string& text, const std::string& message) {
    status_->ErrorText = text + "\r\n" + message;
    TConvertStatus::Fire(status_->OnError);
    if (errorLogCount_ < 5) {
        Log().Error(message);
        ++errorLogCount_;
    }
}

void TIterativeConverter::RecordStepError(const std::string& message) {
    status_->ErrorText = "On record index " + std::to_string(CurrentIndex()) + ", " + message;
    TConvertStatus::Fire(status_->OnError);
    Log().Error(message);
}

// ---- TGridDataConverter

TGridDataConverter::TGridDataConverter() = default;

TGridDataConverter::~TGridDataConverter() = default;

void TGridDataConverter::Init() {
    if (item_ == nullptr) throw TError("TGridDataConverter: no conversion item");
    TLogger& log = Log();
    StopReadingAhead();
    reader_ = nullptr;
    writer_ = nullptr;
    badFile_ = nullptr;
    log.Debug("TGridDataConverter.Init ConvertItem.Prepare");
    item_->Prepare();
    log.Debug("TGridDataConverter.Init DataReader");
    reader_ = &item_->DataReader();
    log.Debug("TGridDataConverter.Init DataWriter");
    writer_ = &item_->DataWriter();
    writer_->SetNoticeHandler([this](const std::string& text) {
        Log().Info(text);
        Status().Notice = text;
        TConvertStatus::Fire(Status().OnNotice);
    });
    log.Debug("TGridDataConverter.Init BadFileCreator");
    badFile_ = &item_->BadFileCreator();
    SetMaxErrors(item_->MaxErrors());
    Status().FromText = reader_->SourceDescription();
    Status().ToText = writer_->Description();
    log.Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    log.Debug("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    log.Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    item_->DoAfterDataReaderOpen();
    log.Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    badFile_->StartCreate();
    columnCount_ = reader_->ColumnCount();
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (item_->StartsDestination()) {
            Log().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
        }
        keepsRows_ = writer_->UncommittedRows() >= 0;
        uncommittedCount_ = 0;
        uncommittedValues_.Clear(static_cast<size_t>(columnCount_));
        heldPositions_.clear();
        Log().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        reader_->GotoIndex(1);
        StartReadingAhead();
        // A held row's failure is reported from its kept values, which are
        // the values the reader gives when it reads ahead.
        writer_->AllowHeldRows(keepsRows_ && readingAhead_);
        Log().Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        RecordStepError(error.what());
        throw TError(error.what());
    }
}

void TGridDataConverter::StartReadingAhead() {
    StopReadingAhead();
    // Fetching and forming the rows' texts overlaps converting and writing
    // them; the rows, their order and every failure stay as the reader's.
    if (!reader_->ReadsOnAnyThread()) return;
    // The thread and its blocks serve every item of the run.
    if (!readAhead_) readAhead_ = std::make_unique<TReadAheadReader>();
    readAhead_->Start(*reader_, Status().TotalRows);
    readingAhead_ = true;
}

void TGridDataConverter::StopReadingAhead() {
    if (readAhead_) readAhead_->Finish();
    readingAhead_ = false;
}

// The rows come from the reading thread when there is one.
TDataReader& TGridDataConverter::Rows() const {
    if (readingAhead_) return *readAhead_;
    return *reader_;
}

void TGridDataConverter::ConvertOneRecord() {
    TConvertStatus& status = Status();
    TDataReader& rows = Rows();
    writer_->StartRow();
    const size_t held = writer_->HeldRows();
    // Values of a row that failed, or of rows committed since, go.
    if (keepsRows_) uncommittedValues_.Truncate(uncommittedCount_ + static_cast<int64_t>(held));
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        bool isNull = false;
        try {
            value = rows.FilteredCell(i, isNull);
        } catch (const std::exception& error) {
            // The rows before this one are reported first.
            StoreHeldRows();
            Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
            ++status.ErrorCount;
            RecordRowError("Read Data Error, at: " + rows.PositionText(), error.what());
            return;
        }
        if (keepsRows_) uncommittedValues_.Add(value);
        try {
            writer_->SetValue(i, value, isNull);
        } catch (const std::exception& error) {
            StoreHeldRows();
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
            ++status.ErrorCount;
            const std::string text = "Set Value Error, at " + rows.PositionText() + ", Col: " + std::to_string(i) +
                                     " [" + rows.FieldName(i) + "]" + ", Value: " + std::string(value);
            badFile_->WriteBadRow(rows);
            RecordRowError(text, error.what());
            return;
        }
    }
    try {
        writer_->Write();
    } catch (const std::exception& error) {
        ReportWriteError(rows.PositionText(), [&rows](int i) { return rows.Value(i); },
                         [this, &rows] { badFile_->WriteBadRow(rows); }, error.what());
        return;
    }
    if (writer_->HeldRows() > held) {
        heldPositions_.push_back(rows.PositionIndex());
        // No more rows are held than errors may still come before the
        // limit, so the run stops after the same row as when each row is
        // stored at once.
        size_t limit = writer_->HoldLimit();
        if (MaxErrors() > 0)
            limit = std::min(limit, static_cast<size_t>(std::max<int64_t>(MaxErrors() - status.ErrorCount + 1, 1)));
        if (writer_->HeldRows() >= limit) StoreHeldRows();
        return;
    }
    if (keepsRows_) KeepUncommittedRows(1);
}

void TGridDataConverter::ReportWriteError(const std::string& position,
                                          const std::function<std::string_view(int)>& valueOf,
                                          const std::function<void()>& writeBadRow, const std::string& message) {
    TConvertStatus& status = Status();
    // Rows written before this one that the database took back with it
    // come first, in the order they were read.
    if (keepsRows_) AccountRolledBackRows(message, position);
    if (status.ErrorCount < 20) {
        Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + position + ": " + message);
    } else if (status.ErrorCount == 20) {
        Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    }
    ++status.ErrorCount;
    std::string text = "Write Data Error, at: " + position + "\r\n";
    for (int i = 0; i < columnCount_; ++i) {
        const std::string trimmed = Trim(valueOf(i));
        text += "Col: " + std::to_string(i) + "  Value: " + trimmed + "  Length: " + std::to_string(trimmed.size()) +
                "\r\n";
    }
    writeBadRow();
    RecordRowError(text, message);
}

void TGridDataConverter::StoreHeldRows() {
    const size_t held = writer_->HeldRows();
    if (held == 0) return;
    TConvertStatus& status = Status();
    const auto positionOf = [this](size_t row) { return TDataReader::PositionTextOf(heldPositions_.at(row)); };
    const int64_t first = uncommittedCount_;
    std::string rolledBack;
    bool together = false;
    try {
        together = writer_->WriteHeldRows(rolledBack);
    } catch (const std::exception& error) {
        // Stored, but the commit after the last row failed: that row reports
        // it, as its own Write would have.
        uncommittedCount_ += static_cast<int64_t>(held) - 1;
        const int64_t last = first + static_cast<int64_t>(held) - 1;
        ReportWriteError(
            positionOf(held - 1),
            [this, last](int i) { return uncommittedValues_.Value(last, static_cast<size_t>(i)); },
            [this, last] { badFile_->WriteBadRow(uncommittedValues_, last); }, error.what());
        status.ProcessedRows = std::max<int64_t>(status.ProcessedRows - 1, 0);
        heldPositions_.clear();
        return;
    }
    if (together) {
        heldPositions_.clear();
        KeepUncommittedRows(static_cast<int64_t>(held));
        return;
    }
    // One by one, each row's values joining the kept ones once it is stored.
    const auto columns = static_cast<size_t>(columnCount_);
    heldValues_.Clear(columns);
    for (size_t row = 0; row < held; ++row)
        for (size_t i = 0; i < columns; ++i)
            heldValues_.Add(uncommittedValues_.Value(first + static_cast<int64_t>(row), i));
    uncommittedValues_.Truncate(uncommittedCount_);
    if (!rolledBack.empty()) AccountRolledBackRows(rolledBack, positionOf(0));
    for (size_t row = 0; row < held; ++row) {
        const auto at = static_cast<int64_t>(row);
        try {
            writer_->WriteHeldRow(row);
        } catch (const std::exception& error) {
            ReportWriteError(
                positionOf(row), [this, at](int i) { return heldValues_.Value(at, static_cast<size_t>(i)); },
                [this, at] { badFile_->WriteBadRow(heldValues_, at); }, error.what());
            status.ProcessedRows = std::max<int64_t>(status.ProcessedRows - 1, 0);
            continue;
        }
        uncommittedValues_.Truncate(uncommittedCount_);
        for (size_t i = 0; i < columns; ++i) uncommittedValues_.Add(heldValues_.Value(at, i));
        KeepUncommittedRows(1);
    }
    heldPositions_.clear();
}

void TGridDataConverter::KeepUncommittedRows(int64_t rows) {
    if (writer_->UncommittedRows() <= 0) {
        uncommittedCount_ = 0;
        return;
    }
    uncommittedCount_ += rows;
    if (uncommittedValues_.Bytes() < kMaxUncommittedBytes) return;
    try {
        writer_->Commit();
        uncommittedCount_ = 0;
    } catch (const std::exception& error) {
        AccountRolledBackRows(error.what(), Rows().PositionText());
    }
}

int64_t TGridDataConverter::AccountRolledBackRows(const std::string& message, const std::string& position) {
    const int64_t lost = writer_->TakeRolledBackRows();
    const int64_t kept = uncommittedCount_;
    uncommittedCount_ = 0;
    if (lost <= 0) return 0;
    for (int64_t row = std::max<int64_t>(kept - lost, 0); row < kept; ++row) badFile_->WriteBadRow(uncommittedValues_, row);
    TConvertStatus& status = Status();
    status.ErrorCount += lost;
    status.ProcessedRows = std::max<int64_t>(status.ProcessedRows - lost, 0);
    RecordRowError("Rolled Back, at: " + position + ", " + std::to_string(lost) +
                       " rows written since the last commit are not in the target.",
                   message);
    return lost;
}

void TGridDataConverter::EndConvert() {
    // The rows are all taken: the reading thread stops before the writer.
    if (readingAhead_) readAhead_->Finish();
    StoreHeldRows();
    try {
        if (item_->EndsDestination()) {
            Log().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        } else if (keepsRows_) {
            // The next item writes on in the same destination: this item's
            // rows are made permanent first, so that each item counts only
            // its own rows.
            writer_->Commit();
        }
        Log().Debug("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& error) {
        RecordStepError(error.what());
        // A writer that cannot say which rows a failed final commit lost
        // leaves the item's count unknown: the item must not count as done.
        if (!keepsRows_) throw TError(error.what());
        AccountRolledBackRows(error.what(), Rows().PositionText());
    }
    uncommittedCount_ = 0;
    if (badFile_->RowsWritten()) RecordStepError("Please see the Bad File: " + badFile_->Path() + ".");
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::ReleaseConvert() {
    // The reading thread lets go of the reader before it closes.
    StopReadingAhead();
    if (writer_ != nullptr) writer_->SetNoticeHandler(nullptr);
    if (badFile_ != nullptr) badFile_->Finish();
    if (reader_ != nullptr) reader_->Close();
}

// A source that fails ends the item: the rows read before the failure are
// stored first, as they are when each row is stored at once.
bool TGridDataConverter::HasNext() {
    try {
        return Rows().HasNext();
    } catch (const std::exception&) {
        StoreHeldRows();
        throw;
    }
}

void TGridDataConverter::Next() {
    try {
        Rows().Next();
    } catch (const std::exception&) {
        StoreHeldRows();
        throw;
    }
}

int64_t TGridDataConverter::CurrentIndex() {
    return reader_ != nullptr ? Rows().RecordIndex() : 0;
}

void TGridDataConverter::CalcTotalRows() {
    Status().TotalRows = reader_->TotalRows();
    Log().Debug("CalcTotalRows: " + std::to_string(Status().TotalRows));
}

}  // namespace tessaport
