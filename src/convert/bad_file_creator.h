#pragma once

#include <memory>
#include <string>

#include "convert/file_writer.h"

namespace tessaport {

class TDataReader;

// Writes the rows of an item that failed to a CSV file (UTF-8 with mark)
// named after the source table; the file exists after the run only when a
// row failed.
class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();

    void Setup(TDataReader& reader);
    void StartCreate() { rowsWritten_ = false; }
    void WriteBadRow();
    void Close();
    void Finish();

    bool RowsWritten() const { return rowsWritten_; }
    const std::string& Path() const { return path_; }

private:
    void Open();

    std::string path_;
    bool rowsWritten_ = false;
    TDataReader* reader_ = nullptr;
    std::unique_ptr<TTxtWriter> writer_;
    int columnCount_ = 0;
    bool open_ = false;
};

}  // namespace tessaport
