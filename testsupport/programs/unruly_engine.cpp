// Stands in for lirvo-setup.exe beside a copy of the wizard, and misbehaves on purpose.
// --print-default-root answers at once, except in mode hang-query. --install behaves by
// LIRVO_STANDIN_MODE and exits with LIRVO_STANDIN_EXIT (default 3):
//   flood       LIRVO_STANDIN_LINES short lines (default 200000), then "LAST LINE flood"
//   longline    LIRVO_STANDIN_BYTES bytes without a line feed (default 50 MB), then a line
//               feed and "LAST LINE longline"
//   nul         a line with a NUL in it, one with bytes that are not UTF-8, and
//               "LAST LINE nul" without a line feed
//   grandchild  starts a copy of itself that holds the output pipe for 30 s, prints
//               "LAST LINE grandchild" and exits
//   never       prints one line and never exits, whatever it is asked
//   slow        prints a line every 100 ms for a minute; between lines it looks at the
//               wizard's cancel request and, once asked, exits 10 (stopped on request)
// Every process appends "start PID" to the file LIRVO_STANDIN_PIDS names, and "exit PID
// CODE" when it exits by itself.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "cancel_signal.h"

namespace {

void Put(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n == 0 || n >= 1024 ? std::wstring() : std::wstring(buffer, n);
}

unsigned long EnvNumber(const wchar_t* name, unsigned long fallback) {
    const std::wstring text = Env(name);
    return text.empty() ? fallback : wcstoul(text.c_str(), nullptr, 10);
}

void Record(const std::string& line) {
    const std::wstring path = Env(L"LIRVO_STANDIN_PIDS");
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

int Exit(int code) {
    Record("exit " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(code));
    return code;
}

void StartHolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --hold";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Record("start " + std::to_string(GetCurrentProcessId()));
    const std::wstring mode = Env(L"LIRVO_STANDIN_MODE");
    const std::wstring first = argc > 1 ? argv[1] : L"";
    if (first == L"--hold") {
        Sleep(30000);
        return Exit(0);
    }
    if (first == L"--print-default-root") {
        if (mode == L"hang-query") Sleep(INFINITE);
        Put("SETUP DEFAULT_ROOT=C:\\StandIn\\AiLirvo\r\n");
        return Exit(0);
    }
    const int code = static_cast<int>(EnvNumber(L"LIRVO_STANDIN_EXIT", 3));
    if (mode == L"flood") {
        const unsigned long lines = EnvNumber(L"LIRVO_STANDIN_LINES", 200000);
        std::string chunk;
        for (unsigned long i = 0; i < lines; ++i) {
            chunk += "flood line " + std::to_string(i) + "\n";
            if (chunk.size() > 60000) {
                Put(chunk);
                chunk.clear();
            }
        }
        Put(chunk + "LAST LINE flood\n");
    } else if (mode == L"longline") {
        const unsigned long bytes = EnvNumber(L"LIRVO_STANDIN_BYTES", 50ul * 1024 * 1024);
        const std::string chunk(64 * 1024, 'x');
        for (unsigned long done = 0; done < bytes; done += chunk.size())
            Put(bytes - done < chunk.size() ? chunk.substr(0, bytes - done) : chunk);
        Put("\nLAST LINE longline\n");
    } else if (mode == L"nul") {
        Put(std::string("abc\0def\n", 8));
        Put("bad \xFF\xFE\xC3( end\n");
        Put("LAST LINE nul");
    } else if (mode == L"grandchild") {
        StartHolder();
        Put("LAST LINE grandchild\n");
    } else if (mode == L"never") {
        Put("waiting for ever\n");
        Sleep(INFINITE);
    } else if (mode == L"slow") {
        for (int step = 0; step < 600; ++step) {
            if (lirvosetup::CancelRequested()) {
                Put("asked to stop\n");
                return Exit(10);
            }
            Put("step " + std::to_string(step) + "\n");
            Sleep(100);
        }
    }
    return Exit(code);
}
