/*
 * The worker's Add appends under the lock, trims the oldest lines and asks for a wake-up only when
 * none is outstanding, and Finish records the exit code. The window's Take moves out every live
 * line with the dropped count. Dropped lines stay behind as freed slots before head_ until
 * compaction, so dropping costs no shifting.
 */
#include "output_queue.h"

#include <utility>

bool EngineOutputQueue::NeedsWake() {
    if (wakePending_) return false;
    wakePending_ = true;
    return true;
}

void EngineOutputQueue::Trim() {
    // At least one live line is kept, so a single line longer than kMaxChars still stays; the swap
    // frees each dropped string's memory at once.
    while (lines_.size() - head_ > kMaxLines || (chars_ > kMaxChars && lines_.size() - head_ > 1)) {
        chars_ -= lines_[head_].size();
        std::wstring().swap(lines_[head_]);
        ++head_;
        ++dropped_;
    }
    // Compact now and then, so the dropped slots do not pile up.
    if (head_ > kMaxLines) {
        // This runs only once head_ passes kMaxLines, so the erase cost is spread over many drops.
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

bool EngineOutputQueue::Add(std::vector<std::wstring> lines) {
    if (lines.empty()) return false;
    std::lock_guard<std::mutex> guard(lock_);
    for (std::wstring& line : lines) {
        chars_ += line.size();
        lines_.push_back(std::move(line));
    }
    Trim();
    return NeedsWake();
}

bool EngineOutputQueue::Add(std::wstring line) {
    std::vector<std::wstring> one;
    one.push_back(std::move(line));
    return Add(std::move(one));
}

void EngineOutputQueue::Finish(unsigned long exitCode) {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
    exitCode_ = exitCode;
}

void EngineOutputQueue::WakeFailed() {
    std::lock_guard<std::mutex> guard(lock_);
    wakePending_ = false;
}

EngineOutputQueue::Batch EngineOutputQueue::Take(bool tick) {
    std::lock_guard<std::mutex> guard(lock_);
    Batch batch;
    // With nothing dropped, the whole vector is swapped out without moving any string.
    if (head_ == 0) {
        batch.lines.swap(lines_);
    } else {
        batch.lines.assign(std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(head_)),
                           std::make_move_iterator(lines_.end()));
        lines_.clear();
        head_ = 0;
    }
    chars_ = 0;
    batch.dropped = std::exchange(dropped_, 0);
    // These two are copied but never reset, so every Take after Finish reports the end again.
    batch.finished = finished_;
    batch.exitCode = exitCode_;
    // Only a tick clears the flag; after a Take on a wake-up, further Adds stay quiet until the
    // timer.
    if (tick) wakePending_ = false;
    return batch;
}

bool EngineOutputQueue::finished() const {
    std::lock_guard<std::mutex> guard(lock_);
    return finished_;
}
