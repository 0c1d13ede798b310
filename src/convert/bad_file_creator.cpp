/*
 * Writes rows handed to it into a comma-separated UTF-8 file with a byte order mark. Setup takes
 * the file name, column count and column names from a TDataReader. The file is opened on the first
 * row, and rows come from that reader or from a TCellTexts table. Finish closes the file and
 * removes it when no row got written. Errors are logged at debug level and never thrown.
 */
#include "convert/bad_file_creator.h"

#include <filesystem>

#include "log/log.h"
#include "convert/data_reader.h"
#include "convert/cell_texts.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport {

namespace {

// Long enough for any two catalogue names, short enough for every file
// system's name limit once "_bad.csv" (or ".bak") is added.
constexpr size_t kMaxStemBytes = 200;

// Bytes from 0x80 up are kept so UTF-8 characters survive; any other character outside letters,
// digits, "_", "-", "." and blank becomes "_", so "sales/q1" becomes "sales_q1".
bool SafeInFileName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '.' || c == ' ';
}

}  // namespace

std::string BadFilePath(const std::string& schema, const std::string& table) {
    const std::filesystem::path folder = std::filesystem::path(DocumentsFolder()) / kProductFolderName;
    MakeUserFolder(folder.string());
    // A blank schema leaves the table alone: schema "HR", table "Emp" give "hr.emp_bad.csv", and
    // table "Emp" alone gives "emp_bad.csv".
    std::string stem = LowerCase(Trim(schema).empty() ? table : schema + "." + table);
    for (char& c : stem)
        if (!SafeInFileName(c)) c = '_';
    if (stem.size() > kMaxStemBytes) {
        size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return (folder / (stem + "_bad.csv")).string();
}

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) {}

TBadFileCreator::~TBadFileCreator() {
    Close();
}

void TBadFileCreator::Setup(TDataReader& reader, const std::string& destTable) {
    reader_ = &reader;
    path_ = reader.BadFileName(destTable);
    // A fresh writer keeps one table's settings from carrying over into the next.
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
        // A bare file name lives in the current folder.
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, error)) {
            // The file keeps its name in the documents folder instead.
            const fs::path fallback = fs::path(DocumentsFolder()) / kProductFolderName;
            MakeUserFolder(fallback.string());
            path_ = (fallback / path.filename()).string();
        }
        writer_->SetFileName(path_);
        writer_->BeforeWork();
        // Set only after BeforeWork succeeds, so after a failure each row calls Open again.
        open_ = true;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Create bad file error: ") + error.what());
    }
}

void TBadFileCreator::WriteBadRow() {
    WriteBadRow(*reader_);
}

void TBadFileCreator::WriteBadRow(TDataReader& rows) {
    WriteRow(static_cast<size_t>(columnCount_), [&rows](int i) { return rows.Value(i); });
}

void TBadFileCreator::WriteBadRow(const TCellTexts& rows, int64_t row) {
    WriteRow(static_cast<size_t>(columnCount_),
             [&rows, row](int i) { return rows.Value(row, static_cast<size_t>(i)); });
}

void TBadFileCreator::WriteRow(size_t columns, const std::function<std::string_view(int)>& valueOf) {
    if (!open_) Open();
    try {
        writer_->StartRow();
        for (int i = 0; i < static_cast<int>(columns); ++i) writer_->SetValue(i, valueOf(i), false);
        writer_->Write();
        rowsWritten_ = true;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::Close() {
    if (!open_) return;
    try {
        // open_ is cleared even when closing failed, so Close runs AfterWork at most once per
        // Open.
        writer_->AfterWork();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("Close bad file error: ") + error.what());
    }
    open_ = false;
}

void TBadFileCreator::Finish() {
    Close();
    // With rows written the file stays. Without rows, any file at the path goes, including one
    // from an earlier run that was never reopened.
    if (rowsWritten_ || path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tessaport
