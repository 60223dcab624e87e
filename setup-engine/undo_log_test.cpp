/*
 * Exercises UndoLog with lambdas that append to local vectors or bump counters. This lets the
 * tests check the order in which undo and commit actions run, which failures Rollback reports, and
 * that both Rollback and Commit leave nothing to run again.
 */
#include "undo_log.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

TEST(UndoLog, RollbackUndoesNewestFirstAndGoesOnPastFailures) {
    UndoLog log;
    std::vector<std::wstring> order;
    log.Record(L"a", [&] { order.push_back(L"a"); return true; });
    log.Record(L"b", [&] { order.push_back(L"b"); return false; });
    log.Record(L"c", [&] { order.push_back(L"c"); return true; });
    log.Record(L"d", [&] { order.push_back(L"d"); return false; });
    std::vector<std::wstring> failed = log.Rollback();
    EXPECT_EQ(order, (std::vector<std::wstring>{L"d", L"c", L"b", L"a"}));
    EXPECT_EQ(failed, (std::vector<std::wstring>{L"d", L"b"}));
    EXPECT_EQ(log.Size(), 0u);
    order.clear();
    // A second rollback finds an empty journal and calls nothing.
    EXPECT_TRUE(log.Rollback().empty());
    EXPECT_TRUE(order.empty());
}

TEST(UndoLog, CommitRunsCleanupsOldestFirstAndNeverUndoes) {
    UndoLog log;
    std::vector<std::wstring> events;
    log.Record(L"a", [&] { events.push_back(L"undo a"); return true; }, [&] { events.push_back(L"keep a"); });
    log.Record(L"b", [&] { events.push_back(L"undo b"); return true; });
    log.Record(L"c", [&] { events.push_back(L"undo c"); return true; }, [&] { events.push_back(L"keep c"); });
    log.Commit();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"keep a", L"keep c"}));
    EXPECT_TRUE(log.Rollback().empty());
    EXPECT_EQ(events.size(), 2u);
}

TEST(UndoLog, RollbackSkipsCleanups) {
    UndoLog log;
    int kept = 0, undone = 0;
    log.Record(L"a", [&] { ++undone; return true; }, [&] { ++kept; });
    log.Rollback();
    // Rollback already emptied the journal, so this commit has no clean-up left to run.
    log.Commit();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(kept, 0);
}
