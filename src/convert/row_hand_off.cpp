/*
 * Cycles a fixed set of TRowBlocks, owned by blocks_, between an empty and a filled queue under
 * one mutex and condition variable. The reader takes empty blocks and delivers filled ones; the
 * converter takes filled blocks and recycles them. Close wakes both sides, and Reopen puts every
 * block back in the empty queue.
 */
#include "convert/row_hand_off.h"

namespace tessaport {

TRowHandOff::TRowHandOff(size_t blocks) : empty_(blocks), filled_(blocks) {
    blocks_.reserve(blocks);
    for (size_t i = 0; i < blocks; ++i) {
        blocks_.push_back(std::make_unique<TRowBlock>());
        empty_.Push(blocks_.back().get());
    }
}

TRowBlock* TRowHandOff::TakeEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !empty_.Empty(); });
    // Once closed, the reader gets nullptr even when empty blocks remain.
    return closed_ ? nullptr : empty_.Pop();
}

void TRowHandOff::Deliver(TRowBlock* block) {
    {
        const std::lock_guard lock(mutex_);
        filled_.Push(block);
    }
    changed_.notify_all();
}

TRowBlock* TRowHandOff::TakeFilled() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !filled_.Empty(); });
    // After Close, blocks already delivered are still handed out until the queue is drained, so
    // the converter still receives the block that marks the end.
    return filled_.Empty() ? nullptr : filled_.Pop();
}

void TRowHandOff::Recycle(TRowBlock* block) {
    {
        const std::lock_guard lock(mutex_);
        empty_.Push(block);
    }
    changed_.notify_all();
}

void TRowHandOff::Close() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        // Mirrored for FillBlock's check between rows, which takes no lock.
        closedFlag_ = true;
    }
    changed_.notify_all();
}

void TRowHandOff::Reopen() {
    const std::lock_guard lock(mutex_);
    while (!empty_.Empty()) empty_.Pop();
    while (!filled_.Empty()) filled_.Pop();
    // Every block goes back wherever it was; each queue holds as many slots as there are blocks,
    // so these pushes never overrun.
    for (const auto& block : blocks_) empty_.Push(block.get());
    closed_ = false;
    closedFlag_ = false;
}

}  // namespace tessaport
