#include "convert/grid_data_converter.h"

#include <algorithm>
#include <span>

#include "log/log.h"
#include "convert/bad_file_creator.h"
#include "convert/convert_item.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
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
    stepName_.clear();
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

void TGridDataConverter::Init() {
    if (item_ == nullptr) throw TError("TGridDataConverter: no conversion item");
    TLogger& log = Log();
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
        uncommittedBytes_ = 0;
        Log().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        reader_->GotoIndex(1);
        Log().Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        RecordStepError(error.what());
        throw TError(error.what());
    }
}

void TGridDataConverter::ConvertOneRecord() {
    TConvertStatus& status = Status();
    writer_->StartRow();
    const size_t kept = static_cast<size_t>(uncommittedCount_) * static_cast<size_t>(columnCount_);
    if (keepsRows_ && uncommittedValues_.size() < kept + static_cast<size_t>(columnCount_))
        uncommittedValues_.resize(kept + static_cast<size_t>(columnCount_));
    size_t rowBytes = 0;
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        bool isNull = false;
        try {
            value = reader_->FilteredValue(i);
            isNull = reader_->IsNull(i);
        } catch (const std::exception& error) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
            ++status.ErrorCount;
            RecordRowError("Read Data Error, at: " + reader_->PositionText(), error.what());
            return;
        }
        if (keepsRows_) {
            uncommittedValues_[kept + static_cast<size_t>(i)].assign(value);
            rowBytes += value.size();
        }
        try {
            writer_->SetValue(i, value, isNull);
        } catch (const std::exception& error) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
            ++status.ErrorCount;
            const std::string text = "Set Value Error, at " + reader_->PositionText() + ", Col: " + std::to_string(i) +
                                     " [" + reader_->FieldName(i) + "]" + ", Value: " + std::string(value);
            badFile_->WriteBadRow();
            RecordRowError(text, error.what());
            return;
        }
    }
    try {
        writer_->Write();
    } catch (const std::exception& error) {
        // Rows written before this one that the database took back with it
        // come first, in the order they were read.
        if (keepsRows_) AccountRolledBackRows(error.what());
        if (status.ErrorCount < 20) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + reader_->PositionText() + ": " +
                        error.what());
        } else if (status.ErrorCount == 20) {
            Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        ++status.ErrorCount;
        std::string text = "Write Data Error, at: " + reader_->PositionText() + "\r\n";
        for (int i = 0; i < columnCount_; ++i) {
            const std::string trimmed = Trim(reader_->Value(i));
            text += "Col: " + std::to_string(i) + "  Value: " + trimmed + "  Length: " + std::to_string(trimmed.size()) +
                    "\r\n";
        }
        badFile_->WriteBadRow();
        RecordRowError(text, error.what());
        return;
    }
    if (keepsRows_) {
        uncommittedBytes_ += rowBytes;
        KeepUncommittedRow();
    }
}

void TGridDataConverter::KeepUncommittedRow() {
    if (writer_->UncommittedRows() <= 0) {
        uncommittedCount_ = 0;
        uncommittedBytes_ = 0;
        return;
    }
    ++uncommittedCount_;
    if (uncommittedBytes_ < kMaxUncommittedBytes) return;
    try {
        writer_->Commit();
        uncommittedCount_ = 0;
        uncommittedBytes_ = 0;
    } catch (const std::exception& error) {
        AccountRolledBackRows(error.what());
    }
}

int64_t TGridDataConverter::AccountRolledBackRows(const std::string& message) {
    const int64_t lost = writer_->TakeRolledBackRows();
    const int64_t kept = uncommittedCount_;
    uncommittedCount_ = 0;
    uncommittedBytes_ = 0;
    if (lost <= 0) return 0;
    const auto columns = static_cast<size_t>(columnCount_);
    for (int64_t row = std::max<int64_t>(kept - lost, 0); row < kept; ++row)
        badFile_->WriteBadRow(std::span<const std::string>(uncommittedValues_).subspan(static_cast<size_t>(row) * columns,
                                                                                      columns));
    TConvertStatus& status = Status();
    status.ErrorCount += lost;
    status.ProcessedRows = std::max<int64_t>(status.ProcessedRows - lost, 0);
    RecordRowError("Rolled Back, at: " + reader_->PositionText() + ", " + std::to_string(lost) +
                       " rows written since the last commit are not in the target.",
                   message);
    return lost;
}

void TGridDataConverter::EndConvert() {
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
        AccountRolledBackRows(error.what());
    }
    uncommittedCount_ = 0;
    uncommittedBytes_ = 0;
    if (badFile_->RowsWritten()) RecordStepError("Please see the Bad File: " + badFile_->Path() + ".");
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::ReleaseConvert() {
    if (writer_ != nullptr) writer_->SetNoticeHandler(nullptr);
    if (badFile_ != nullptr) badFile_->Finish();
    if (reader_ != nullptr) reader_->Close();
}

bool TGridDataConverter::HasNext() {
    return reader_->HasNext();
}

void TGridDataConverter::Next() {
    reader_->Next();
}

int64_t TGridDataConverter::CurrentIndex() {
    return reader_ != nullptr ? reader_->RecordIndex() : 0;
}

void TGridDataConverter::CalcTotalRows() {
    Status().TotalRows = reader_->TotalRows();
    Log().Debug("CalcTotalRows: " + std::to_string(Status().TotalRows));
}

}  // namespace tessaport
