#include "file_ops.h"

#include "win_env.h"

namespace lirvosetup {

bool CreateDirectoryChain(const std::wstring& dir, UndoLog& log, DWORD& error) {
    // Walk from the top: "C:\a\b" -> "C:\a", "C:\a\b" (the drive or share itself exists).
    size_t start = dir.rfind(L"\\\\", 0) == 0 ? dir.find(L'\\', dir.find(L'\\', 2) + 1) : dir.find(L'\\');
    if (start == std::wstring::npos) start = dir.size();
    for (size_t pos = start;;) {
        size_t next = dir.find(L'\\', pos + 1);
        std::wstring level = dir.substr(0, next);
        if (!level.empty() && level.back() != L'\\' && level.back() != L':') {
            DWORD attrs = GetFileAttributesW(level.c_str());
            if (attrs == INVALID_FILE_ATTRIBUTES) {
                if (!CreateDirectoryW(level.c_str(), nullptr)) {
                    error = GetLastError();
                    return false;
                }
                log.Record(L"目录 " + level, [level] { return RemoveDirectoryW(level.c_str()) != 0; });
            } else if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
                error = ERROR_DIRECTORY;
                return false;
            }
        }
        if (next == std::wstring::npos) return true;
        pos = next;
    }
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, DWORD& error) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    DWORD put = 0;
    bool ok = bytes.empty() ||
              (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size());
    if (!ok) error = GetLastError();
    if (ok && !FlushFileBuffers(h)) {
        error = GetLastError();
        ok = false;
    }
    CloseHandle(h);
    return ok;
}

bool CopyWholeFile(const std::wstring& from, const std::wstring& to, DWORD& error) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        error = GetLastError();
        return false;
    }
    // A copied read-only file could not be replaced by the next install. Copies are not
    // reopened to be flushed one by one: the old file stays under its backup name until the
    // run commits, and the manifest written after them is flushed.
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
}

bool PlaceFile(const std::wstring& target, const std::function<bool(const std::wstring&, DWORD&)>& writeTemp,
               UndoLog& log, DWORD& error) {
    const std::wstring temp = target + kNewSuffix;
    const std::wstring backup = target + kOldSuffix;
    DeleteFileW(temp.c_str());  // a leftover of an interrupted run
    if (!writeTemp(temp, error)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    // An interrupted earlier run may have left the old file only under its backup name.
    if (!FileExists(target) && FileExists(backup)) MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);

    const bool hadOld = FileExists(target);
    if (hadOld && !MoveFileExW(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        if (hadOld) MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        DeleteFileW(temp.c_str());
        return false;
    }
    log.Record(
        L"文件 " + target,
        [target, backup, hadOld] {
            if (!DeleteFileW(target.c_str())) return false;
            return !hadOld || MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        },
        [backup, hadOld] {
            if (hadOld) DeleteFileW(backup.c_str());
        });
    return true;
}

}  // namespace lirvosetup
