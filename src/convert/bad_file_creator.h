#pragma once

#include <functional>
#include <memory>
#include <string>

#include "convert/file_writer.h"

namespace tessaport {

class TDataReader;
class TCellTexts;

// The bad-row file of a table in the Tessaport documents folder (created
// when missing): the lower-case schema and table joined by "." + "_bad.csv",
// every character that is not safe in a file name replaced by "_", so the
// file stays inside the folder whatever the names hold.
std::string BadFilePath(const std::string& schema, const std::string& table);

// Writes the rows of an item that failed to a CSV file (UTF-8 with mark)
// named after the source table; the file exists after the run only when a
// row failed.
class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();

    // destTable names the file of a source without a table of its own (a
    // query).
    void Setup(TDataReader& reader, const std::string& destTable);
    void StartCreate() { rowsWritten_ = false; }
    // The reader's current row.
    void WriteBadRow();
    // The current row of another reader of the same columns (one that hands
    // out the reader's rows).
    void WriteBadRow(TDataReader& rows);
    // A row kept earlier.
    void WriteBadRow(const TCellTexts& rows, int64_t row);
    void Close();
    void Finish();

    bool RowsWritten() const { return rowsWritten_; }
    const std::string& Path() const { return path_; }

private:
    void Open();
    void WriteRow(size_t columns, const std::function<std::string_view(int)>& valueOf);

    std::string path_;
    bool rowsWritten_ = false;
    TDataReader* reader_ = nullptr;
    std::unique_ptr<TTxtWriter> writer_;
    int columnCount_ = 0;
    bool open_ = false;
};

}  // namespace tessaport
