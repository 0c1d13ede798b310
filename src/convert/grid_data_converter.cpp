#include "convert/grid_data_converter.h"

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
    if (stopped_) return true;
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
    status_->CorrectTotal(stopped_);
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
    }
}

void TGridDataConverter::EndConvert() {
    try {
        if (item_->EndsDestination()) {
            Log().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        }
        Log().Debug("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& error) {
        // A failed final commit loses rows: the item must not count as done.
        RecordStepError(error.what());
        throw TError(error.what());
    }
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
