#include "uninstall_handoff.h"

#include <cwchar>

#include "child_process.h"
#include "console_out.h"
#include "exit_codes.h"
#include "quote.h"
#include "setup_args.h"
#include "unique_handle.h"
#include "win_env.h"

namespace lirvosetup {

std::wstring TempDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, n);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

int HandOffToTemporaryCopy(const std::vector<std::wstring>& rawArgs) {
    const std::wstring temp = TempDirectory();
    const std::wstring copy = temp + L"\\" + kCopyPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L".exe";
    if (!CopyFileW(ModulePath().c_str(), copy.c_str(), FALSE)) {
        Say(L"失败：无法把卸载程序复制到临时目录（" + ErrorText(GetLastError()) + L"）");
        return ToInt(EngineExit::WriteFailed);
    }
    UniqueHandle resultRead, resultWrite;
    if (!CreatePipe(resultRead.put(), resultWrite.put(), nullptr, 0)) {
        Say(L"失败：无法准备临时卸载副本（" + ErrorText(GetLastError()) + L"）");
        DeleteFileW(copy.c_str());
        return ToInt(EngineExit::WriteFailed);
    }
    wchar_t handoff[32];
    swprintf(handoff, 32, L"%llx",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(resultWrite.get())));
    std::wstring command = QuoteArgument(copy);
    for (const auto& a : rawArgs) command += L" " + QuoteArgument(a);
    command += std::wstring(L" ") + kHandoffSwitch + L" " + handoff;

    Say(L"卸载程序在安装目录里，改由临时副本继续卸载");
    // Neither process keeps the install folder as its current directory, so that it can go.
    SetCurrentDirectoryW(temp.c_str());
    ChildOptions options;
    options.application = copy;
    options.commandLine = command;
    options.workingDir = temp;
    options.input = ChildOptions::Input::Inherit;
    options.output = ChildOptions::Output::Inherit;
    options.hideWindow = false;  // the copy shares this console, if there is one
    // Without a console here (the wizard starts the engine so), the copy gets none either: a
    // console program started without one would get a new, visible console window.
    options.noConsole = GetConsoleCP() == 0;
    options.inherit = {resultWrite.get()};
    ChildProcess child;
    if (!child.Start(options)) {
        DeleteFileW(copy.c_str());
        Say(L"失败：无法启动临时卸载副本（" + ErrorText(child.startError()) + L"）");
        return ToInt(EngineExit::WriteFailed);
    }
    resultWrite.reset();  // the pipe ends with the copy

    // The copy reports its final code just before it ends; a copy that ended without a
    // report answers with its exit code.
    DWORD code = 0, got = 0;
    const bool reported = ReadFile(resultRead.get(), &code, sizeof(code), &got, nullptr) && got == sizeof(code);
    child.Wait(INFINITE);
    if (!reported) code = static_cast<DWORD>(child.ExitCode());
    return static_cast<int>(code);
}

bool ParseHandoff(const std::wstring& text, HANDLE& resultWrite) {
    unsigned long long value = 0;
    wchar_t tail = 0;
    if (text.empty() || swscanf(text.c_str(), L"%llx%lc", &value, &tail) != 1) return false;
    resultWrite = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    return true;
}

void ReportToFirstProcess(HANDLE resultWrite, int code) {
    if (!resultWrite) return;
    DWORD value = static_cast<DWORD>(code), put = 0;
    WriteFile(resultWrite, &value, sizeof(value), &put, nullptr);
    CloseHandle(resultWrite);
}

void CleanStaleUninstallCopies() {
    const std::wstring temp = TempDirectory();
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((temp + L"\\" + kCopyPrefix + L"*.exe").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((temp + L"\\" + fd.cFileName).c_str());  // fails quietly for one still running
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

}  // namespace lirvosetup
