#include "install_worker.h"

#include <cwchar>
#include <memory>

#include "default_root.h"
#include "quote.h"

namespace {

constexpr UINT kMsgEngineLine = WM_APP + 1;
constexpr UINT kMsgEngineFinished = WM_APP + 2;

void PostExitCode(HWND window, DWORD code) { PostMessageW(window, kMsgEngineFinished, static_cast<WPARAM>(code), 0); }

}  // namespace

std::wstring StartFailureLine(unsigned long error) {
    wchar_t line[160];
    swprintf(line, 160, L"装不起来：拉不起 lirvo-setup.exe（GetLastError=%lu）", error);
    return line;
}

void PostEngineLine(HWND window, const std::wstring& line) {
    wchar_t* copy = new wchar_t[line.size() + 1];
    wmemcpy(copy, line.c_str(), line.size() + 1);
    if (!PostMessageW(window, kMsgEngineLine, 0, reinterpret_cast<LPARAM>(copy))) delete[] copy;
}

DWORD WINAPI InstallWorker(void* parameter) {
    std::unique_ptr<InstallJob> job(static_cast<InstallJob*>(parameter));

    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 4096)) {
        PostEngineLine(job->window, L"SETUP GUI FAIL reason=pipe");
        PostExitCode(job->window, 2);
        return 0;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = QuoteArgument(job->enginePath) + L" " + job->arguments;
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    BOOL started =
        CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    DWORD startError = started ? 0 : GetLastError();
    CloseHandle(writeEnd);

    if (!started) {
        PostEngineLine(job->window, StartFailureLine(startError));
        PostEngineLine(job->window,
                       L"这个向导只负责说话，真正干活的是同一个目录里的 lirvo-setup.exe；它不在，安装和卸载都不能开始。");
        CloseHandle(readEnd);
        PostExitCode(job->window, 2);
        return 0;
    }
    CloseHandle(pi.hThread);

    EngineLineSplitter splitter;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        for (const std::wstring& line : splitter.Feed(chunk, got)) PostEngineLine(job->window, line);

    CloseHandle(readEnd);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    std::wstring rest;
    if (splitter.TakeRest(rest)) PostEngineLine(job->window, rest);
    PostExitCode(job->window, exitCode);
    return 0;
}
