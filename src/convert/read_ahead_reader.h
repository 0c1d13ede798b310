#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/data_reader.h"
#include "convert/row_hand_off.h"

namespace tessaport {

// Reads the rows of an open reader on a thread of its own, a block of rows
// ahead, and hands them out one by one as a reader of its own: the same
// values, NULL flags, record and position indexes, in the same order, and
// the source's failures where the source would have raised them (a value
// that cannot be read when that value is read, a failed HasNext or Next at
// that call). So the converter reading it sees the source as it is while
// the source's fetching and text forming overlap its own work.
//
// It starts reading at the inner reader's current row and stops after the
// row whose record index is rowLimit (-1: no limit), as the converter does.
// The inner reader belongs to the reading thread until Finish, which stops
// the reading and waits for it; the destructor finishes too. The thread and
// its blocks outlive a reader: Start hands them the rows of the next one, so
// a run of many small tables starts no thread and grows no buffer per table.
class TReadAheadReader : public TDataReader {
public:
    // A reading thread waiting for its first reader.
    TReadAheadReader();
    TReadAheadReader(TDataReader& inner, int64_t rowLimit);
    ~TReadAheadReader() override;
    TReadAheadReader(const TReadAheadReader&) = delete;
    TReadAheadReader& operator=(const TReadAheadReader&) = delete;

    // Finishes the reader read so far and reads the rows of inner.
    void Start(TDataReader& inner, int64_t rowLimit);
    // Stops the reading thread's work and waits for it; the reader keeps its
    // place, the thread waits for the next Start.
    void Finish();

    int64_t RecordIndex() const override;
    int64_t PositionIndex() const override;
    bool HasNext() override;
    void Next() override;
    std::string FieldName(int index) override { return names_.at(static_cast<size_t>(index)); }
    std::string_view Value(int index) override { return Current().Value(row_, index); }
    bool IsNull(int index) override { return Current().IsNull(row_, index); }
    std::string_view FilteredValue(int index) override { return Current().Value(row_, index); }
    std::string_view FilteredCell(int index, bool& isNull) override { return Current().Read(row_, index, isNull); }
    TFieldType FieldKind(int index) override { return kinds_.at(static_cast<size_t>(index)); }
    int64_t TotalRows() override { return rowLimit_; }
    int ColumnCount() override { return static_cast<int>(names_.size()); }
    std::string SourceDescription() override { return description_; }

    // The cursor belongs to the inner reader: these are not for a reader
    // that only hands out rows read elsewhere.
    void Open() override;
    void Close() override;
    void GotoIndex(int64_t index) override;
    std::string BadFileName(const std::string& destTable) override;

private:
    // The thread's life: a reader's rows after each Start, until the end.
    void Work();
    void ReadRows();
    // Fills one block; false when the rows ended in it.
    bool FillBlock(TRowBlock& block);
    const TRowBlock& Current() const;
    // Moves to the next block when the current one is used up.
    void Advance();

    TDataReader* inner_ = nullptr;
    int64_t rowLimit_ = -1;
    std::vector<std::string> names_;
    std::vector<TFieldType> kinds_;
    std::string description_;
    TRowHandOff handOff_;
    // The thread's orders: reading_ from Start until the thread has read the
    // rows it was asked for; quit_ at the end.
    std::mutex orderMutex_;
    std::condition_variable orderChanged_;
    bool reading_ = false;
    bool quit_ = false;
    std::thread thread_;
    // The converter's side: the block it reads and its row there.
    TRowBlock* block_ = nullptr;
    size_t row_ = 0;
    int64_t startPosition_ = 0;
};

}  // namespace tessaport
