#include "cleanup.h"

#include <windows.h>

#include "payload.h"
#include "trace.h"

namespace {

// The engine has exited when cleanup runs, but the system may need a moment to let go of
// its program file and its working folder (and a virus scanner may be reading a fresh
// file): a failed removal is tried again for a short, bounded time.
constexpr DWORD kRetryForMs = 3000;
constexpr DWORD kRetryStepMs = 50;

template <typename Removal>
bool RemoveWithRetry(Removal remove) {
    const ULONGLONG deadline = GetTickCount64() + kRetryForMs;
    while (!remove()) {
        const DWORD error = GetLastError();
        const bool lasting = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIR_NOT_EMPTY;
        if (lasting || GetTickCount64() >= deadline) {
            SetLastError(error);
            return false;
        }
        Sleep(kRetryStepMs);
    }
    return true;
}

}  // namespace

void CleanupStaging() {
    if (PayloadState.stagedDir.empty()) return;
    for (const PayloadMember& member : PayloadState.members) {
        const std::wstring path = PayloadState.stagedDir + L"\\" + member.name;
        if (!RemoveWithRetry([&path] { return DeleteFileW(path.c_str()) != FALSE; })) {
            DWORD error = GetLastError();
            TraceWrite("setupgui cleanup_fail %s err=%lu", member.nameUtf8.c_str(), error);
        }
    }
    if (RemoveWithRetry([] { return RemoveDirectoryW(PayloadState.stagedDir.c_str()) != FALSE; })) {
        TraceWrite("setupgui cleanup ok");
    } else {
        DWORD error = GetLastError();
        TraceWrite("setupgui cleanup_dir_fail err=%lu", error);
    }
    PayloadState.stagedDir.clear();
}
