// Stand-in engine that answers the default-root query with its own working directory.
#include <windows.h>

#include <string>

// Prints "SETUP DEFAULT_ROOT=<working directory>" with a CRLF, as UTF-8, to standard output, and
// exits 0. When the directory cannot be read or does not fit the 4096-character buffer, it writes
// nothing and exits 1.
int wmain() {
    wchar_t directory[4096];
    DWORD n = GetCurrentDirectoryW(4096, directory);
    if (n == 0 || n >= 4096) return 1;
    const std::wstring line = L"SETUP DEFAULT_ROOT=" + std::wstring(directory, n) + L"\r\n";
    int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &bytes[0], size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return 0;
}
