#include "convert/bad_file_creator.h"

#include <filesystem>

#include "app/log.h"
#include "convert/data_reader.h"
#include "platform/user_folders.h"

namespace tessaport {

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) {}

TBadFileCreator::~TBadFileCreator() {
    Close();
}

void TBadFileCreator::Setup(TDataReader& reader) {
    reader_ = &reader;
    path_ = reader.BadFileName();
    writer_ = std::make_unique<TTxtWriter>();
    writer_->SetSeparator(",");
    writer_->SetQuoteChar("\"");
    writer_->SetHeaderLine(reader.HasHeaderRow());
    writer_->SetEncoding("UTF-8 + BOM");
    columnCount_ = reader.ColumnCount();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(columnCount_));
    for (int i = 0; i < columnCount_; ++i) names.push_back(reader.FieldName(i));
    writer_->SetFieldNames(names);
}

void TBadFileCreator::Open() {
    namespace fs = std::filesystem;
    rowsWritten_ = false;
    try {
        std::error_code error;
        const fs::path path(path_);
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, error)) {
            // The file keeps its name in the documents folder instead.
            const fs::path fallback = fs::path(DocumentsFolder()) / kProductFolderName;
            MakeUserFolder(fallback.string());
            path_ = (fallback / path.filename()).string();
        }
        writer_->SetFileName(path_);
        writer_->BeforeWork();
        open_ = true;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Create bad file error: ") + error.what());
    }
}

void TBadFileCreator::WriteBadRow() {
    if (!open_) Open();
    try {
        writer_->StartRow();
        for (int i = 0; i < columnCount_; ++i) writer_->SetValue(i, reader_->Value(i), reader_->IsNull(i));
        writer_->Write();
        rowsWritten_ = true;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::Close() {
    if (!open_) return;
    try {
        writer_->AfterWork();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Close bad file error: ") + error.what());
    }
    open_ = false;
}

void TBadFileCreator::Finish() {
    Close();
    if (rowsWritten_ || path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tessaport
