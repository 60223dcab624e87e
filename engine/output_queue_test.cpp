/*
 * Single-threaded cases check when Add asks for a wake-up and that the bounds keep the newest
 * lines in order. A two-thread case checks that a reader taking batches sees every line once, in
 * order, or counts it as dropped.
 */
#include "output_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::wstring> Numbered(size_t from, size_t count) {
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < count; ++i) lines.push_back(L"line " + std::to_wstring(from + i));
    return lines;
}

// A wake-up is asked for once, then not again until the window's timer has taken a batch.
TEST(EngineOutputQueue, WakesOncePerTick) {
    EngineOutputQueue queue;
    // An empty Add returns before touching wakePending_, so the next Add still asks.
    EXPECT_FALSE(queue.Add(std::vector<std::wstring>{})) << "nothing to show, nothing to wake for";
    EXPECT_TRUE(queue.Add(L"a"));
    EXPECT_FALSE(queue.Add(L"b"));
    EngineOutputQueue::Batch woken = queue.Take(false);
    EXPECT_EQ(woken.lines, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_FALSE(queue.Add(L"c")) << "taken on a wake-up: the next lines wait for the tick";
    EngineOutputQueue::Batch ticked = queue.Take(true);
    EXPECT_EQ(ticked.lines, (std::vector<std::wstring>{L"c"}));
    EXPECT_TRUE(queue.Add(L"d")) << "after a tick the next lines wake the window again";
    // WakeFailed clears the flag that the Add of "d" set, so "e" asks again.
    queue.WakeFailed();
    EXPECT_TRUE(queue.Add(L"e")) << "a wake-up that was not delivered is asked for again";
}

// However much comes, the backlog keeps the newest lines within both bounds and counts
// what it dropped; the exit code is there whatever was dropped.
TEST(EngineOutputQueue, KeepsTheNewestLinesWithinItsBoundsAndTheExitCode) {
    struct Case {
        const char* what;
        size_t lines;
        size_t lineLength;
    };
    const Case cases[] = {
        {"few lines", 10, 5},
        {"many short lines", 200000, 8},
        {"long lines", 5000, 4000},
    };
    for (const Case& c : cases) {
        EngineOutputQueue queue;
        // Worked numbers: 200000 lines of "N:xxxxxxxx" are at most 15 characters each, so 200
        // lines stay under kMaxChars and the line bound governs: 199800 are dropped. For "long
        // lines", two lines of 4005 characters total 8010, within 8192, so two are kept.
        for (size_t i = 0; i < c.lines; i += 100) {
            std::vector<std::wstring> batch;
            for (size_t j = i; j < std::min(c.lines, i + 100); ++j)
                batch.push_back(std::to_wstring(j) + L":" + std::wstring(c.lineLength, L'x'));
            queue.Add(std::move(batch));
        }
        queue.Finish(3);
        EngineOutputQueue::Batch batch = queue.Take(true);
        size_t chars = 0;
        for (const auto& line : batch.lines) chars += line.size();
        EXPECT_LE(batch.lines.size(), EngineOutputQueue::kMaxLines) << c.what;
        EXPECT_LE(chars, EngineOutputQueue::kMaxChars) << c.what;
        EXPECT_EQ(batch.dropped + batch.lines.size(), c.lines) << c.what;
        ASSERT_FALSE(batch.lines.empty()) << c.what;
        EXPECT_EQ(batch.lines.back(), std::to_wstring(c.lines - 1) + L":" + std::wstring(c.lineLength, L'x'))
            << c.what << ": the last line is kept";
        // Drops always come from the front, so the first kept line's number equals the dropped
        // count.
        EXPECT_EQ(batch.lines.front().substr(0, batch.lines.front().find(L':')), std::to_wstring(batch.dropped))
            << c.what << ": the lines kept follow each other";
        EXPECT_TRUE(batch.finished) << c.what;
        EXPECT_EQ(batch.exitCode, 3u) << c.what;
        // The count goes out with the batch, so a second Take reports zero.
        EXPECT_EQ(queue.Take(true).dropped, 0u) << c.what << ": the count goes with the batch";
    }
}

// One thread adds while another takes: every line arrives once, in order, or is counted
// as dropped, and the end is seen.
TEST(EngineOutputQueue, AWriterAndAReaderAtOnce) {
    EngineOutputQueue queue;
    const size_t total = 300000;
    std::thread writer([&] {
        for (size_t i = 0; i < total; i += 50) queue.Add(Numbered(i, 50));
        queue.Finish(0);
    });
    size_t seen = 0, next = 0;
    bool finished = false;
    // The reader takes without waiting. Finish follows the last Add, so the batch that reports
    // finished also holds every remaining line.
    while (!finished) {
        EngineOutputQueue::Batch batch = queue.Take(true);
        // Dropped lines came before this batch's lines, so the expected number skips past them
        // first.
        next += batch.dropped;
        for (const auto& line : batch.lines) {
            ASSERT_EQ(line, L"line " + std::to_wstring(next));
            ++next;
            ++seen;
        }
        finished = batch.finished;
    }
    writer.join();
    // Reaching total shows that each line was either seen in order or counted as dropped.
    EXPECT_EQ(next, total);
    EXPECT_GT(seen, 0u);
}

}  // namespace
