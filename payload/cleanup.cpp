#include "cleanup.h"

#include <windows.h>

#include "payload.h"
#include "trace.h"

void CleanupStaging() {
    if (PayloadState.stagedDir.empty()) return;
    for (const PayloadMember& member : PayloadState.members) {
        const std::wstring path = PayloadState.stagedDir + L"\\" + member.name;
        if (!DeleteFileW(path.c_str())) {
            DWORD error = GetLastError();
            TraceWrite("setupgui cleanup_fail %s err=%lu", member.nameUtf8.c_str(), error);
        }
    }
    if (RemoveDirectoryW(PayloadState.stagedDir.c_str())) {
        TraceWrite("setupgui cleanup ok");
    } else {
        DWORD error = GetLastError();
        TraceWrite("setupgui cleanup_dir_fail err=%lu", error);
    }
    PayloadState.stagedDir.clear();
}
