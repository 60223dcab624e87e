/*
 * Finds the wizard's stop event once, from the handle value in the environment, and lets callers
 * poll it without waiting.
 */
#include "cancel_signal.h"

#include <windows.h>

#include <string>

#include "cancel_event.h"

namespace lirvosetup {
namespace {

HANDLE CancelEvent() {
    // The static is set up on the first call only, so the variable is read and checked once per
    // process.
    static const HANDLE event = [] {
        wchar_t buffer[32];
        const DWORD n = GetEnvironmentVariableW(kCancelEventVariable, buffer, 32);
        // Zero means the variable is absent; 32 or more is the size a longer value would need, so
        // it is treated as absent too.
        if (n == 0 || n >= 32) return HANDLE{nullptr};
        HANDLE handle = ParseHandleValue(std::wstring(buffer, n));
        // A number that names no handle of ours is ignored.
        if (!handle || WaitForSingleObject(handle, 0) == WAIT_FAILED) return HANDLE{nullptr};
        return handle;
    }();
    return event;
}

}  // namespace

bool CancelRequested() {
    const HANDLE event = CancelEvent();
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

}  // namespace lirvosetup
