/*
 * Runs a program as its debugger and records the lower-case file name of every DLL it loads. For
 * each DLL-load event, the path comes from the event's file handle, or failing that from the name
 * the loader left in the debuggee's memory. The path is cut to its file name and added to a set,
 * so repeats collapse. The event loop continues every event until the process exits or one shared
 * deadline passes. On a timeout the program is terminated and the debugger detaches, and ran stays
 * false.
 */
#include "loaded_modules.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "unique_handle.h"

namespace testsupport {

namespace {

std::wstring FileNameInLowerCase(std::wstring path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.erase(0, slash + 1);
    // "C:\Windows\System32\USER32.dll" becomes "user32.dll". Both kinds of separator are cut.
    std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    return path;
}

std::wstring PathOfHandle(HANDLE file) {
    if (!file) return {};
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetFinalPathNameByHandleW(file, buffer, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    // Names of 2 * MAX_PATH characters or more, and failures, give empty text, so the caller falls
    // back to the debuggee's memory.
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : std::wstring();
}

// The name the loader left in the debuggee's memory: a pointer to a pointer to the text.
std::wstring PathInDebuggee(HANDLE process, const LOAD_DLL_DEBUG_INFO& info) {
    if (!process || !info.lpImageName) return {};
    void* text = nullptr;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, info.lpImageName, &text, sizeof(text), &got) || !text) return {};
    if (info.fUnicode) {
        // Each buffer is zeroed and read one character short of its size, so it always ends in a
        // NUL. A read that copies nothing yields empty text.
        wchar_t buffer[MAX_PATH * 2] = {};
        ReadProcessMemory(process, text, buffer, sizeof(buffer) - sizeof(wchar_t), &got);
        return buffer;
    }
    char buffer[MAX_PATH * 2] = {};
    ReadProcessMemory(process, text, buffer, sizeof(buffer) - 1, &got);
    return std::wstring(buffer, buffer + strlen(buffer));
}

}  // namespace

LoadedModules RunAndListLoadedDlls(const std::wstring& commandLine, const std::wstring& workingDir,
                                   unsigned long timeoutMs) {
    LoadedModules result;
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    // The child's three standard handles all point at one NUL handle. It is opened as inheritable,
    // and the TRUE passed to CreateProcessW hands it on.
    UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    // CreateProcessW may write into the command-line buffer, so it gets a modifiable copy.
    std::wstring command = commandLine;
    PROCESS_INFORMATION info{};
    // DEBUG_ONLY_THIS_PROCESS delivers events of this process alone, not of the processes it
    // starts.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW,
                        nullptr, workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &info))
        return result;
    UniqueHandle process(info.hProcess), thread(info.hThread);

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool ended = false;
    while (!ended) {
        const ULONGLONG now = GetTickCount64();
        DEBUG_EVENT event{};
        // Each wait gets only the time left before the single deadline, so the whole run, not each
        // wait, is bounded by timeoutMs.
        if (now >= deadline || !WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) break;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                // The file handles in these events belong to the debugger. Leaving them open would
                // keep every image file open until this process ends.
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT: {
                std::wstring path = PathOfHandle(event.u.LoadDll.hFile);
                if (path.empty()) path = PathInDebuggee(process.get(), event.u.LoadDll);
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                if (!path.empty()) result.dlls.insert(FileNameInLowerCase(path));
                break;
            }
            case EXCEPTION_DEBUG_EVENT:
                // The loader's breakpoint is ours to pass; anything else is the program's to handle.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                result.exitCode = event.u.ExitProcess.dwExitCode;
                ended = true;
                break;
            default:
                break;
        }
        // Every event, the exit included, must be continued, or the debuggee stays frozen.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    if (!ended) {
        // DLLs seen before the timeout stay in the result even though ran stays false.
        TerminateProcess(process.get(), 1);
        DebugActiveProcessStop(info.dwProcessId);
        return result;
    }
    result.ran = true;
    return result;
}

}  // namespace testsupport
