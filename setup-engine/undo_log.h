// The journal of one install run: every change is recorded together with the way to
// take it back. A failure rolls the run back newest first; success commits it, which
// runs the clean-ups (for instance deleting the backups of replaced files).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lirvosetup {

class UndoLog {
public:
    // undo returns false when the change could not be taken back; commit may be empty.
    void Record(std::wstring what, std::function<bool()> undo, std::function<void()> commit = {});

    // Undoes every recorded change, newest first, going on past failures. Returns the
    // descriptions of the changes that could not be undone, in the order tried.
    std::vector<std::wstring> Rollback();

    // Keeps every change: runs the clean-ups oldest first and forgets the journal.
    void Commit();

    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::wstring what;
        std::function<bool()> undo;
        std::function<void()> commit;
    };
    std::vector<Entry> entries_;
};

}  // namespace lirvosetup
