// The hand-over of an installation's output from the worker thread to the window: the
// worker adds lines as they come, the window takes everything at once when it is woken or
// its timer ticks. The backlog is bounded (the oldest lines go first, and are counted) and
// the exit code is never dropped. Lines ask for a wake-up only when none has been given
// since the window's last timer tick, so however fast the engine writes, the window is
// woken at most once per tick and its input and painting are never starved.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class EngineOutputQueue {
public:
    // What the log box can take in one go without keeping the window from its input and
    // painting for long (the window takes everything each 50 ms tick).
    static constexpr size_t kMaxLines = 200;
    static constexpr size_t kMaxChars = 8 * 1024;

    struct Batch {
        std::vector<std::wstring> lines;
        size_t dropped = 0;          // lines that went before `lines`, unseen, to keep the bound
        bool finished = false;       // the exit code is in
        unsigned long exitCode = 0;
    };

    // Worker side. Add returns true when the window should be woken; the end is always
    // worth a wake-up of its own (one message, so it cannot flood anything).
    bool Add(std::vector<std::wstring> lines);
    bool Add(std::wstring line);
    void Finish(unsigned long exitCode);
    // A wake-up could not be delivered: the next Add asks again.
    void WakeFailed();

    // Window side: everything waiting. `tick`: taken on the window's timer, so the next
    // lines may wake it again.
    Batch Take(bool tick);
    bool finished() const;

private:
    bool NeedsWake();  // with the lock held
    void Trim();       // with the lock held

    mutable std::mutex lock_;
    std::vector<std::wstring> lines_;
    size_t head_ = 0;   // lines_[0, head_) are dropped already
    size_t chars_ = 0;  // characters in lines_[head_, end)
    size_t dropped_ = 0;
    bool finished_ = false;
    unsigned long exitCode_ = 0;
    bool wakePending_ = false;
};
