// File-system changes of an install, each recorded in the undo log.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "undo_log.h"

namespace lirvosetup {

// Creates dir and every missing parent; each created folder is recorded (undo removes
// it again if it is empty). False with the error when a level cannot be created.
bool CreateDirectoryChain(const std::wstring& dir, UndoLog& log, DWORD& error);

// Writes a file under a temporary name beside target and renames it into place. A file
// already at target is first renamed to a backup name and kept until the run commits
// (then the backup is deleted) or rolls back (then it returns). A crash therefore leaves
// either the old file, the new file, or the old one under its backup name, which the
// next run puts back. writeTemp writes the complete content to the path it is given.
bool PlaceFile(const std::wstring& target, const std::function<bool(const std::wstring&, DWORD&)>& writeTemp,
               UndoLog& log, DWORD& error);

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, DWORD& error);
bool CopyWholeFile(const std::wstring& from, const std::wstring& to, DWORD& error);

inline const wchar_t kNewSuffix[] = L".lirvo-new";
inline const wchar_t kOldSuffix[] = L".lirvo-old";

}  // namespace lirvosetup
