#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "convert/row_block.h"

namespace tessaport {

// The bounded hand-off of row blocks between the thread that reads them and
// the thread that converts them: a fixed set of blocks goes round, empty
// ones to the reader, filled ones to the converter, each side waiting while
// the other holds them all. Blocks are handed over in the order they were
// filled.
class TRowHandOff {
public:
    explicit TRowHandOff(size_t blocks);

    // Reader side. An empty block, or nullptr once the hand-off is closed.
    TRowBlock* TakeEmpty();
    void Deliver(TRowBlock* block);
    bool Closed() const { return closedFlag_.load(std::memory_order_relaxed); }

    // Converter side. The next filled block (waits for it), or nullptr
    // when the hand-off was closed before one came.
    TRowBlock* TakeFilled();
    void Recycle(TRowBlock* block);
    // The converter wants no more rows: the reader stops at its next row.
    void Close();
    // Every block empty and the hand-off open again, for the rows of another
    // reader; only while nobody waits on either side.
    void Reopen();

private:
    // A queue of block pointers that never allocates: it holds at most all
    // the blocks.
    class TQueue {
    public:
        explicit TQueue(size_t capacity) : slots_(capacity) {}
        bool Empty() const { return count_ == 0; }
        void Push(TRowBlock* block) {
            slots_[(head_ + count_) % slots_.size()] = block;
            ++count_;
        }
        TRowBlock* Pop() {
            TRowBlock* block = slots_[head_];
            head_ = (head_ + 1) % slots_.size();
            --count_;
            return block;
        }

    private:
        std::vector<TRowBlock*> slots_;
        size_t head_ = 0;
        size_t count_ = 0;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<TRowBlock>> blocks_;
    TQueue empty_;
    TQueue filled_;
    bool closed_ = false;
    // closed_ for the reader's check between rows, without the lock.
    std::atomic<bool> closedFlag_{false};
};

}  // namespace tessaport
