/*
 * Splits a path at its last separator and finds this program's own path, growing the buffer as
 * needed.
 */
#include "paths.h"

#include <windows.h>

std::wstring FolderOfPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return buffer.substr(0, n);
        // n equal to the size means the path was cut off; once the buffer has reached 32768
        // characters and is still too small, the result is empty.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}
