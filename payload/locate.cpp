#include "locate.h"

#include <windows.h>

#include <vector>

#include "payload.h"
#include "stage.h"
#include "paths.h"
#include "trace.h"

namespace st = payload_status;

std::wstring OwnDirectory() { return FolderOfPath(ModulePath()); }

bool IsRegularFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool LocateEngine(std::wstring& enginePath, std::wstring& sourceOrMessage) {
    // Without a known folder of our own there is no sibling to look at; a bare
    // "\lirvo-setup.exe" would name whatever lies at the root of the current drive.
    const std::wstring own = OwnDirectory();
    if (!own.empty()) {
        const std::wstring candidate = own + L"\\" + kEngineFileName;
        // Only a file counts: a folder of that name would win over a sound payload and
        // then fail to start.
        if (IsRegularFile(candidate)) {
            enginePath = candidate;
            sourceOrMessage = L"sibling";
            return true;
        }
    }

    std::wstring message;
    PayloadState.parseStatus = ParsePayload(message);
    if (!SameStatus(PayloadState.parseStatus, st::kOk)) {
        enginePath.clear();
        sourceOrMessage = message;
        TraceWrite("setupgui payload_fail %s code=%s", ToUtf8(message).c_str(),
                   ToUtf8(PayloadState.parseStatus).c_str());
        return false;
    }
    PayloadState.stageStatus = StagePayload(message);
    if (!SameStatus(PayloadState.stageStatus, st::kOk)) {
        enginePath.clear();
        sourceOrMessage = message;
        TraceWrite("setupgui stage_fail %s code=%s", ToUtf8(message).c_str(),
                   ToUtf8(PayloadState.stageStatus).c_str());
        return false;
    }
    enginePath = PayloadState.stagedDir + L"\\" + kEngineFileName;
    sourceOrMessage = L"payload";
    TraceWrite("setupgui engine=payload dir=%s", ToUtf8(PayloadState.stagedDir).c_str());
    return true;
}
