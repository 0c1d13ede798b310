#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "convert/cell_texts.h"

namespace tessaport {

class TDataReader;

// A block of source rows copied out of a reader, so that one thread can read
// ahead while another converts: every value's text back to back in one
// buffer, its NULL flag, and each row's record and position index. Clear
// keeps the buffers, so a block reused for the next rows allocates nothing
// once it has grown to the data's size.
class TRowBlock {
public:
    // How the rows of the source went on after the block's last row.
    enum class TEnd {
        More,          // more blocks follow
        Done,          // HasNext was false, or the row range was reached
        FailedHasNext, // HasNext failed after the last row
        FailedNext,    // Next failed on the last row
    };

    void Clear(int columns);
    // Copies the reader's current row. A value the reader cannot give ends
    // the row's values there; the failure is kept and handed out when the
    // column is read from the block.
    void AddRow(TDataReader& reader);

    size_t RowCount() const { return recordIndexes_.size(); }
    size_t Bytes() const { return texts_.Bytes(); }
    int64_t RecordIndex(size_t row) const { return recordIndexes_[row]; }
    int64_t PositionIndex(size_t row) const { return positionIndexes_[row]; }
    // Throws the reader's failure for a column it could not give.
    std::string_view Value(size_t row, int column) const;
    bool IsNull(size_t row, int column) const;
    // Value and IsNull together.
    std::string_view Read(size_t row, int column, bool& isNull) const;

    // The end of the rows: the source's record and position index after the
    // last row, whether it still had a row, and the failure that ended the
    // reading.
    void SetEnd(TEnd end, int64_t recordIndex, int64_t positionIndex, bool hasNext,
                std::exception_ptr failure = nullptr);
    TEnd End() const { return end_; }
    int64_t EndRecordIndex() const { return endRecordIndex_; }
    int64_t EndPositionIndex() const { return endPositionIndex_; }
    bool EndHasNext() const { return endHasNext_; }
    [[noreturn]] void RethrowFailure() const;
    // Gives back buffers that one very large row made grow.
    void Trim(size_t keepBytes) { texts_.Trim(keepBytes); }

private:
    struct TReadFailure {
        size_t row;
        int column;
        std::string message;
    };
    size_t Cell(size_t row, int column) const { return row * static_cast<size_t>(columns_) + static_cast<size_t>(column); }
    const TReadFailure* FailureAt(size_t row, int column) const;

    int columns_ = 0;
    TCellTexts texts_;
    // Per cell: its NULL flag.
    std::vector<unsigned char> nulls_;
    std::vector<int64_t> recordIndexes_;
    std::vector<int64_t> positionIndexes_;
    std::vector<TReadFailure> failures_;
    TEnd end_ = TEnd::More;
    int64_t endRecordIndex_ = 0;
    int64_t endPositionIndex_ = 0;
    bool endHasNext_ = false;
    std::exception_ptr failure_;
};

}  // namespace tessaport
