// Runs the wizard's default-root query from wherever this program lies and prints
// "ROOT=<result>" and "STAGED=<staging directory>" in UTF-8, so tests can place it beside
// an engine or give it a payload. Removes the staging directory before it exits.
#include <windows.h>

#include <string>

#include "cleanup.h"
#include "default_root.h"
#include "payload.h"

int wmain() {
    const std::wstring root = QueryDefaultRoot();
    const std::wstring line = L"ROOT=" + root + L"\nSTAGED=" + PayloadState.stagedDir + L"\n";
    int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &bytes[0], size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CleanupStaging();
    return 0;
}
