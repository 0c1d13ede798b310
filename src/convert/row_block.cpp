/*
 * Fills and reads one TRowBlock. Clear resets it for a column count and keeps its buffers. AddRow
 * appends the reader's current row cell by cell, with the NULL flags and the row's indexes. SetEnd
 * records how the reading stopped. Each read first checks for a cell failure that AddRow kept, and
 * raises that failure's message as a TError.
 */
#include "convert/row_block.h"

#include "convert/data_reader.h"
#include "platform/error.h"

namespace tessaport {

void TRowBlock::Clear(int columns) {
    columns_ = columns;
    // The text store is told the column count, so each row is laid out column by column.
    texts_.Clear(static_cast<size_t>(columns));
    nulls_.clear();
    recordIndexes_.clear();
    positionIndexes_.clear();
    failures_.clear();
    end_ = TEnd::More;
    endRecordIndex_ = 0;
    endPositionIndex_ = 0;
    endHasNext_ = false;
    failure_ = nullptr;
}

void TRowBlock::AddRow(TDataReader& reader) {
    // Taken before any push, so it is the index of the row being added.
    const size_t row = RowCount();
    recordIndexes_.push_back(reader.RecordIndex());
    positionIndexes_.push_back(reader.PositionIndex());
    for (int i = 0; i < columns_; ++i) {
        try {
            bool isNull = false;
            const std::string_view value = reader.FilteredCell(i, isNull);
            texts_.Add(value);
            nulls_.push_back(isNull ? 1 : 0);
        } catch (const std::exception& error) {
            // Only the message is kept; a later read raises it as a TError, not as the original
            // exception type.
            failures_.push_back({row, i, error.what()});
            // The failed cell and the ones after it stay empty: the
            // converter never reads past the failure.
            for (int rest = i; rest < columns_; ++rest) {
                // Padding keeps every row exactly columns_ cells long, so Cell stays right: with 4
                // columns, a failure at column 1 of row 2 fills cells 9 to 11.
                nulls_.push_back(0);
                texts_.Add({});
            }
            return;
        }
    }
}

const TRowBlock::TReadFailure* TRowBlock::FailureAt(size_t row, int column) const {
    for (const TReadFailure& failure : failures_)
        if (failure.row == row && column >= failure.column) return &failure;
    return nullptr;
}

std::string_view TRowBlock::Value(size_t row, int column) const {
    bool isNull = false;
    return Read(row, column, isNull);
}

std::string_view TRowBlock::Read(size_t row, int column, bool& isNull) const {
    if (!failures_.empty())
        if (const TReadFailure* failure = FailureAt(row, column)) throw TError(failure->message);
    isNull = nulls_[Cell(row, column)] != 0;
    return texts_.Value(static_cast<int64_t>(row), static_cast<size_t>(column));
}

bool TRowBlock::IsNull(size_t row, int column) const {
    if (!failures_.empty())
        if (const TReadFailure* failure = FailureAt(row, column)) throw TError(failure->message);
    return nulls_[Cell(row, column)] != 0;
}

void TRowBlock::SetEnd(TEnd end, int64_t recordIndex, int64_t positionIndex, bool hasNext,
                       std::exception_ptr failure) {
    end_ = end;
    endRecordIndex_ = recordIndex;
    endPositionIndex_ = positionIndex;
    endHasNext_ = hasNext;
    failure_ = std::move(failure);
}

void TRowBlock::RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
    // When no exception was stored, a plain TError stands in.
    throw TError("The rows could not be read.");
}

}  // namespace tessaport
