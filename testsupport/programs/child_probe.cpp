// A child for the process-runner tests. Modes:
//   print TEXT CODE        writes TEXT and a line feed to standard output, exits with CODE
//   sleep MS               sleeps, then exits 0
//   has-handle HEX         exits 1 when the handle value is open in this process, else 0
//   leave-holder MS        starts "sleep MS" sharing this output, prints "parent done", exits 3
//   console -              prints "console" when this process has a console, else "none"
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

void Put(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 100;
    const std::wstring mode = argv[1];
    if (mode == L"print" && argc >= 4) {
        std::string text;
        for (const wchar_t* p = argv[2]; *p; ++p) text.push_back(static_cast<char>(*p));
        Put(text + "\n");
        return _wtoi(argv[3]);
    }
    if (mode == L"console") {
        Put(GetConsoleCP() != 0 ? "console\n" : "none\n");
        return 0;
    }
    if (mode == L"sleep") {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])));
        return 0;
    }
    if (mode == L"has-handle") {
        const HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wcstoull(argv[2], nullptr, 16)));
        DWORD flags = 0;
        return GetHandleInformation(h, &flags) ? 1 : 0;
    }
    if (mode == L"leave-holder") {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" sleep " + argv[2];
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        // Under a heavily loaded Wine server a start can fail now and then; this program tests the
        // runner, not the start, so it tries again and says why when it gives up.
        DWORD error = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
                error = 0;
                break;
            }
            error = GetLastError();
            Sleep(200);
        }
        if (error != 0) {
            Put("grandchild not started, error " + std::to_string(error) + "\n");
            return 101;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        Put("parent done\n");
        return 3;
    }
    return 100;
}
