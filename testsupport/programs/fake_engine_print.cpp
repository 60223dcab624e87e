// Stand-in engine for the default-root query tests. Answers only the exact command line
// "<program> --print-default-root"; anything else gets "BAD ARGS" and exit code 64.
//   LIRVO_FAKE_OUT     text to write, as UTF-8
//   LIRVO_FAKE_STREAM  "stderr" writes to standard error, anything else to standard output
//   LIRVO_FAKE_SPLIT   byte offset: write up to there, pause, then the rest
//   LIRVO_FAKE_EXIT    exit code (default 0)
//   LIRVO_FAKE_LINGER  milliseconds to keep running after closing the output
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return (n == 0 || n >= 32768) ? std::wstring() : std::wstring(buffer, n);
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void WriteAll(HANDLE out, const char* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(out, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return;
        data += written;
        size -= written;
    }
}

}  // namespace

int wmain() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool asked = argv && argc == 2 && std::wstring(argv[1]) == L"--print-default-root";
    if (argv) LocalFree(argv);

    HANDLE out = GetStdHandle(Env(L"LIRVO_FAKE_STREAM") == L"stderr" ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!asked) {
        WriteAll(out, "BAD ARGS\n", 9);
        return 64;
    }
    const std::string text = Utf8(Env(L"LIRVO_FAKE_OUT"));
    const std::wstring split = Env(L"LIRVO_FAKE_SPLIT");
    size_t first = split.empty() ? text.size() : std::stoul(split);
    if (first > text.size()) first = text.size();
    WriteAll(out, text.data(), first);
    if (first < text.size()) {
        FlushFileBuffers(out);  // returns once the reader has taken the first piece on its own
        WriteAll(out, text.data() + first, text.size() - first);
    }

    const std::wstring linger = Env(L"LIRVO_FAKE_LINGER");
    if (!linger.empty()) {
        // Standard output and standard error are the same inherited pipe handle.
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        if (GetStdHandle(STD_ERROR_HANDLE) != GetStdHandle(STD_OUTPUT_HANDLE)) CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
        Sleep(std::stoul(linger));
    }
    const std::wstring exitCode = Env(L"LIRVO_FAKE_EXIT");
    return exitCode.empty() ? 0 : std::stoi(exitCode);
}
