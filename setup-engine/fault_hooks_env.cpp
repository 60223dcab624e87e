// The test build of the engine: LIRVO_X05_FAIL_AT=<step>[,<step>...] names the steps
// that fail.
#include <windows.h>

#include "fault_switch.h"

namespace lirvosetup {

bool FaultRequested(const std::wstring& step) {
    wchar_t buffer[512];
    DWORD n = GetEnvironmentVariableW(L"LIRVO_X05_FAIL_AT", buffer, 512);
    if (n == 0 || n >= 512) return false;
    return FaultListNames(std::wstring(buffer, n), step);
}

}  // namespace lirvosetup
