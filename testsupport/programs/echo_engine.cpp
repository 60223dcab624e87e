// Stands in for lirvo-setup.exe in console-mode tests. It prints every argument it
// received, one per line as "ARG <index> <utf-8 text>", writes a line to standard
// error, optionally writes raw bytes, and exits with a chosen code:
//   ECHO_ENGINE_EXIT  decimal exit code (default 0)
//   ECHO_ENGINE_RAW   when set, also writes bytes that are not valid UTF-8
//   ECHO_ENGINE_DEFAULT_ROOT  when set, also answers as the engine does to --print-default-root
//   ECHO_ENGINE_CONSOLE  when set, also writes "CONSOLE yes" or "CONSOLE no": whether it has a console
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

void Put(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; args && i < count; ++i) Put(out, "ARG " + std::to_string(i) + " " + Utf8(args[i]) + "\n");
    if (args) LocalFree(args);
    Put(err, "echo-engine stderr\n");
    wchar_t value[32] = {};
    if (GetEnvironmentVariableW(L"ECHO_ENGINE_RAW", value, 32)) Put(out, std::string("raw:\xff\xfe\xc3(\r\x00z\n", 12));
    wchar_t root[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ECHO_ENGINE_DEFAULT_ROOT", root, MAX_PATH))
        Put(out, "SETUP DEFAULT_ROOT=" + Utf8(root) + "\r\n");
    if (GetEnvironmentVariableW(L"ECHO_ENGINE_CONSOLE", value, 32))
        Put(out, GetConsoleCP() != 0 ? "CONSOLE yes\n" : "CONSOLE no\n");
    DWORD code = 0;
    if (GetEnvironmentVariableW(L"ECHO_ENGINE_EXIT", value, 32)) code = wcstoul(value, nullptr, 10);
    return static_cast<int>(code);
}
