/*
 * Copies rows of an inner TDataReader into TRowBlocks on a thread of its own and passes them
 * through a TRowHandOff to the converting thread, which reads them back through the TDataReader
 * interface. Start takes the inner reader's columns and starting indexes, reopens the hand-off and
 * sets reading_. Work then runs ReadRows, which fills and delivers blocks until the rows end, fail
 * or the hand-off closes, and afterwards clears reading_. On the converter's side, Advance
 * recycles a used-up block and takes the next one, and the getters read the current block and its
 * end marker. Finish closes the hand-off and waits for reading_ to fall.
 */
#include "convert/read_ahead_reader.h"

#include "platform/error.h"

namespace tessaport {

namespace {

// Three blocks: one filling, one converting, one ready in between. A block
// ends at this many rows, or earlier once its texts reach kBlockBytes, so
// rows with large objects do not pile up.
constexpr size_t kBlocks = 3;
// Rows of 8 KiB each reach kBlockBytes after 128 rows, so such a block ends before kBlockRows.
constexpr size_t kBlockRows = 256;
constexpr size_t kBlockBytes = 1u << 20;
// A block that one very large row made grow gives its buffer back.
constexpr size_t kKeepBlockBytes = 8u << 20;

}  // namespace

// The thread starts in the body, after every member it uses is built, and waits on reading_ until
// the first Start.
TReadAheadReader::TReadAheadReader() : handOff_(kBlocks) {
    thread_ = std::thread([this] { Work(); });
}

TReadAheadReader::TReadAheadReader(TDataReader& inner, int64_t rowLimit) : TReadAheadReader() {
    Start(inner, rowLimit);
}

TReadAheadReader::~TReadAheadReader() {
    // Finishing first means the thread is idle in its wait when quit_ is set, so it wakes only to
    // return.
    Finish();
    {
        const std::lock_guard lock(orderMutex_);
        quit_ = true;
    }
    orderChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TReadAheadReader::Start(TDataReader& inner, int64_t rowLimit) {
    // The thread is idle after Finish, so the fields below can be set without the lock; the mutex
    // taken when reading_ is set publishes them to the thread.
    Finish();
    // The thread waits for its order: what it reads is set up here alone.
    inner_ = &inner;
    rowLimit_ = rowLimit;
    const int columns = inner.ColumnCount();
    names_.clear();
    kinds_.clear();
    names_.reserve(static_cast<size_t>(columns));
    kinds_.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        names_.push_back(inner.FieldName(i));
        kinds_.push_back(inner.FieldKind(i));
    }
    description_ = inner.SourceDescription();
    hasHeader_ = inner.HasHeaderRow();
    // These answer RecordIndex and PositionIndex before the first block is taken.
    recordIndex_ = inner.RecordIndex();
    startPosition_ = inner.PositionIndex();
    // The old block is dropped without Recycle; Reopen puts every block back in the empty queue
    // anyway.
    block_ = nullptr;
    row_ = 0;
    // Must come before reading_ is set: on a hand-off still closed by Finish, TakeEmpty would
    // return nullptr and the thread would read nothing.
    handOff_.Reopen();
    {
        const std::lock_guard lock(orderMutex_);
        reading_ = true;
    }
    orderChanged_.notify_all();
}

void TReadAheadReader::Finish() {
    // Closing wakes a thread blocked in TakeEmpty and stops FillBlock at its next row; if no
    // reading is under way, reading_ is already false and the wait returns at once.
    handOff_.Close();
    std::unique_lock lock(orderMutex_);
    orderChanged_.wait(lock, [this] { return !reading_; });
}

// ---- the reading thread

void TReadAheadReader::Work() {
    for (;;) {
        {
            std::unique_lock lock(orderMutex_);
            orderChanged_.wait(lock, [this] { return reading_ || quit_; });
            if (quit_) return;
        }
        ReadRows();
        {
            const std::lock_guard lock(orderMutex_);
            // Clearing reading_ and notifying is what releases a waiting Finish.
            reading_ = false;
        }
        orderChanged_.notify_all();
    }
}

void TReadAheadReader::ReadRows() {
    for (;;) {
        // nullptr means the hand-off was closed, so the reading ends.
        TRowBlock* block = handOff_.TakeEmpty();
        if (block == nullptr) return;
        const bool more = FillBlock(*block);
        // The last block is delivered too, even when empty, so the converter sees how the rows
        // ended.
        handOff_.Deliver(block);
        if (!more) return;
    }
}

bool TReadAheadReader::FillBlock(TRowBlock& block) {
    block.Clear(static_cast<int>(names_.size()));
    bool inNext = false;
    try {
        while (block.RowCount() < kBlockRows && block.Bytes() < kBlockBytes) {
            // Nobody takes the rows any more.
            if (handOff_.Closed()) return false;
            inNext = false;
            const bool hasNext = inner_->HasNext();
            // Ends once the source's record index passes the limit: with rowLimit 10, the row with
            // index 11 is not copied. The end keeps the source's own HasNext answer.
            if (!hasNext || (rowLimit_ != -1 && rowLimit_ < inner_->RecordIndex())) {
                block.SetEnd(TRowBlock::TEnd::Done, inner_->RecordIndex(), inner_->PositionIndex(), hasNext);
                return false;
            }
            block.AddRow(*inner_);
            // From here an exception comes from Next, so the block ends as FailedNext; earlier
            // ones count as FailedHasNext.
            inNext = true;
            inner_->Next();
        }
        return true;
    } catch (...) {
        int64_t recordIndex = 0;
        int64_t positionIndex = 0;
        // The indexes are only best effort here; if they throw too, they stay 0.
        try {
            recordIndex = inner_->RecordIndex();
            positionIndex = inner_->PositionIndex();
        } catch (...) {
            // The failure to hand on is the first one.
        }
        block.SetEnd(inNext ? TRowBlock::TEnd::FailedNext : TRowBlock::TEnd::FailedHasNext, recordIndex, positionIndex,
                     false, std::current_exception());
        return false;
    }
}

// ---- the converting thread

const TRowBlock& TReadAheadReader::Current() const {
    // Cell reads outside a row raise here instead of reading past the block.
    if (block_ == nullptr || row_ >= block_->RowCount()) throw TError("No current row");
    return *block_;
}

void TReadAheadReader::Advance() {
    // Moves on only from a used-up block whose end is More; a block that ended any other way stays
    // current so HasNext can report its end.
    while (block_ == nullptr || (row_ >= block_->RowCount() && block_->End() == TRowBlock::TEnd::More)) {
        if (block_ != nullptr) {
            // Capping the buffers at 8 MiB before reuse lets one huge row's memory go.
            block_->Trim(kKeepBlockBytes);
            handOff_.Recycle(block_);
        }
        block_ = handOff_.TakeFilled();
        row_ = 0;
        // nullptr comes only once the hand-off is closed and no filled block is left.
        if (block_ == nullptr) throw TError("TReadAheadReader: the reading has been finished");
    }
}

bool TReadAheadReader::HasNext() {
    Advance();
    if (row_ < block_->RowCount()) return true;
    // A failed end rethrows the source's exception at this HasNext, where the source itself
    // failed.
    if (block_->End() != TRowBlock::TEnd::Done) block_->RethrowFailure();
    return block_->EndHasNext();
}

void TReadAheadReader::Next() {
    // Next past the last row does nothing.
    if (block_ == nullptr || row_ >= block_->RowCount()) return;
    ++row_;
    // The source's Next failed on this block's last row, so the failure is raised by the Next that
    // moves past that row.
    if (row_ == block_->RowCount() && block_->End() == TRowBlock::TEnd::FailedNext) block_->RethrowFailure();
}

int64_t TReadAheadReader::RecordIndex() const {
    if (block_ == nullptr) return recordIndex_;
    if (row_ < block_->RowCount()) return block_->RecordIndex(row_);
    if (block_->End() != TRowBlock::TEnd::More) return block_->EndRecordIndex();
    // Between two blocks: the row after the block's last.
    return block_->RowCount() > 0 ? block_->RecordIndex(block_->RowCount() - 1) + 1 : recordIndex_;
}

int64_t TReadAheadReader::PositionIndex() const {
    if (block_ == nullptr) return startPosition_;
    if (row_ < block_->RowCount()) return block_->PositionIndex(row_);
    if (block_->End() != TRowBlock::TEnd::More) return block_->EndPositionIndex();
    return block_->RowCount() > 0 ? block_->PositionIndex(block_->RowCount() - 1) + 1 : startPosition_;
}

void TReadAheadReader::Open() {
    throw TError("TReadAheadReader.Open: the rows are read by the inner reader");
}

void TReadAheadReader::Close() {
    // Only the reading stops; the inner reader is not closed here.
    Finish();
}

void TReadAheadReader::GotoIndex(int64_t) {
    throw TError("TReadAheadReader.GotoIndex: the rows are read by the inner reader");
}

std::string TReadAheadReader::BadFileName(const std::string&) {
    throw TError("TReadAheadReader.BadFileName: the rows are read by the inner reader");
}

}  // namespace tessaport
