/*
 * Prepares one conversion item. Prepare asks the source for its reader and, when needed, the
 * destination for its writer. It may wrap the reader in a row range, then gives the writer the
 * source's structure and sample rows when it asks for them. DoAfterDataReaderOpen runs once the
 * reader is open: it sets up the bad-row file and rejects a writer that takes fewer columns than
 * the reader gives. A destination shared by many items keeps the writer of its first item for the
 * items after it.
 */
#include "convert/convert_item.h"

#include <cstdio>

#include "log/log.h"
#include "convert/bad_file_creator.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/filter_data_reader.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

TConvertItem::TConvertItem() : badFileCreator_(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

bool TConvertItem::StartsDestination() const {
    // A destination of its own always starts with its item. A shared destination starts only with
    // its first item.
    return !destination_->ManyToOne() || destination_->FirstOfMany();
}

bool TConvertItem::EndsDestination() const {
    return !destination_->ManyToOne() || destination_->LastOfMany();
}

bool TConvertItem::IsReady() const {
    return destination_ != nullptr && destination_->HasRows();
}

TDataReader& TConvertItem::DataReader() const {
    if (reader_ == nullptr) throw TError("The conversion item has no data reader.");
    return *reader_;
}

TDataWriter& TConvertItem::DataWriter() const {
    if (writer_ == nullptr) throw TError("The conversion item has no data writer.");
    return *writer_;
}

void TConvertItem::Prepare() {
    if (source_ == nullptr || destination_ == nullptr) throw TError("The conversion item is not configured.");
    TLogger& log = TLog::GetGlobalLogger();
    log.Debug("SourceOptions.PrepareConvert");
    source_->PrepareConvert();
    log.Debug("SourceOptions.DataReader");
    // This drops the previous item's range wrapper. reader_ may still point at it until the next
    // line replaces it.
    rowRange_.reset();
    reader_ = &source_->ConvertDataReader();
    // Later items of a shared destination skip this block and reuse the first item's writer.
    if (StartsDestination() || writer_ == nullptr) {
        log.Debug("DestOptions.PrepareConvert");
        destination_->PrepareConvert();
        log.Debug("DestOptions.DataWriter");
        writer_ = &destination_->ConvertDataWriter();
    }
    log.Debug("ConfigDataReaderWithConvertRowsSelectOptions");
    ConfigDataReaderWithConvertRowsSelectOptions();
    if (writer_->NeedInitBySourceTableStruct()) {
        log.Debug("FDataWriter.InitBySourceTableStruct");
        writer_->InitBySourceTableStruct(source_->ConvertTableStruct());
    }
    if (writer_->NeedReadSourceSample()) {
        log.Debug("FDataWriter.ReadSourceSample");
        writer_->ReadSourceSample(source_->ConvertSampleRows());
    }
    if (log.IsEnabled(TLogLevel::Debug)) {
        log.Debug(source_->ConvertDescription());
        log.Debug(destination_->ConvertDescription());
        log.Debug(reader_->Describe());
        log.Debug(writer_->Describe());
    }
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
    if (LowerCase(limits_.loadRowsType) != "part") return;
    // The count a first-rows preview left behind is not the table's.
    reader_->RecountRows();
    const int64_t total = reader_->TotalRows();
    // A total of zero or less skips the check. Skipping 100 of exactly 100 rows throws.
    if (total > 0 && total <= limits_.skipRows)
        throw TError("Error: Skip rows (" + std::to_string(limits_.skipRows) + ") >= Total rows (" +
                     std::to_string(total) + ")");
    // The range is given skipRows + 1, so skipping 10 hands it 11. From here the item reads
    // through the wrapper, which rowRange_ owns.
    rowRange_ = std::make_unique<TPartRowDataReader>(*reader_, limits_.skipRows + 1, limits_.loadRows);
    reader_ = rowRange_.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
    badFileCreator_->Setup(*reader_, destination_->ConvertTableName());
    const int readColumns = reader_->ColumnCount();
    const int writeColumns = writer_->WriteColumnCount();
    // A writer with more columns than the reader is accepted; only fewer columns is an error.
    if (writeColumns < readColumns) {
        char text[256];
        // snprintf cuts the message to the 256-byte buffer.
        std::snprintf(text, sizeof text,
                      "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                      "SourceOptions.OriginColumnCount: %d. ",
                      readColumns, writeColumns, source_->SelectedColumnCount(), source_->OriginColumnCount());
        throw TError(text);
    }
}

}  // namespace tessaport
