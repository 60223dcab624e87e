/*
 * Keeps the journal as a vector in recording order. Rollback pops entries from the back and Commit
 * walks them from the front, and both leave the journal empty, so no entry can run twice.
 */
#include "undo_log.h"

namespace lirvosetup {

void UndoLog::Record(std::wstring what, std::function<bool()> undo, std::function<void()> commit) {
    entries_.push_back({std::move(what), std::move(undo), std::move(commit)});
}

std::vector<std::wstring> UndoLog::Rollback() {
    std::vector<std::wstring> failed;
    while (!entries_.empty()) {
        Entry entry = std::move(entries_.back());
        entries_.pop_back();
        if (entry.undo && !entry.undo()) failed.push_back(entry.what);
    }
    return failed;
}

void UndoLog::Commit() {
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (Entry& entry : entries)
        if (entry.commit) entry.commit();
}

}  // namespace lirvosetup
