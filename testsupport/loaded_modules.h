// Which DLLs a program loads in one run, seen from outside as its debugger: every load,
// at start-up and later (LoadLibrary, delay-loaded imports), is reported to us.
#pragma once
#include <set>
#include <string>

namespace testsupport {

struct LoadedModules {
    bool ran = false;       // started, and ended within the time allowed
    unsigned long exitCode = 0;
    std::set<std::wstring> dlls;  // file names in lower case, e.g. L"user32.dll"
};

// Runs a full command line to its end (standard handles on NUL, no window) and collects
// the file name of every DLL loaded into it. The program is ended after timeoutMs.
LoadedModules RunAndListLoadedDlls(const std::wstring& commandLine, const std::wstring& workingDir = L"",
                                   unsigned long timeoutMs = 60000);

}  // namespace testsupport
