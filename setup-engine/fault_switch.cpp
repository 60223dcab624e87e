#include "fault_switch.h"

#include <windows.h>

namespace lirvosetup {

bool FaultListNames(const std::wstring& list, const std::wstring& step) {
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(L',', start);
        std::wstring item = list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (!item.empty() && item == step) return true;
        if (comma == std::wstring::npos) return false;
        start = comma + 1;
    }
}

bool FaultRequested(const std::wstring& step) {
    wchar_t buffer[512];
    DWORD n = GetEnvironmentVariableW(L"LIRVO_X05_FAIL_AT", buffer, 512);
    if (n == 0 || n >= 512) return false;
    return FaultListNames(std::wstring(buffer, n), step);
}

}  // namespace lirvosetup
