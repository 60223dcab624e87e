#include "default_root.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "locate.h"
#include "payload.h"
#include "quote.h"

namespace {

constexpr wchar_t kDefaultRootKey[] = L"SETUP DEFAULT_ROOT=";
constexpr size_t kDefaultRootKeyLength = 19;
constexpr DWORD kReadChunk = 2048;
constexpr DWORD kFinalWaitMs = 15000;

}  // namespace

std::wstring FromUtf8(const std::string& bytes) {
    if (bytes.empty()) return {};
    // The API takes a 32-bit count; output that large is not text this program reads.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring text(static_cast<size_t>(units), L'\0');
    const int written = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, &text[0], units);
    if (written <= 0) return {};
    text.resize(static_cast<size_t>(written));
    return text;
}

std::wstring ExtractDefaultRoot(const std::wstring& output) {
    const size_t key = output.find(kDefaultRootKey);
    if (key == std::wstring::npos) return {};
    const size_t start = key + kDefaultRootKeyLength;
    const size_t end = output.find_first_of(L"\r\n", start);
    return output.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::wstring DefaultRootWorkingDirectory() {
    // An engine taken out of the payload runs in the staging directory, a sibling
    // engine in the wizard's own folder.
    if (!PayloadState.stagedDir.empty()) return PayloadState.stagedDir;
    return OwnDirectory();
}

std::wstring RunDefaultRootQuery(const std::wstring& enginePath, const std::wstring& workingDir) {
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &security, 4096)) return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const std::wstring commandText = QuoteArgument(enginePath) + L" --print-default-root";
    std::vector<wchar_t> commandLine(commandText.begin(), commandText.end());
    commandLine.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);

    PROCESS_INFORMATION process{};
    // An unknown folder of our own leaves the child in the wizard's current directory;
    // an empty string would make the start fail.
    const wchar_t* directory = workingDir.empty() ? nullptr : workingDir.c_str();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        directory, &startup, &process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return {};
    }
    // Only the child may hold the write end now, so the pipe ends when the child does.
    CloseHandle(writeEnd);

    std::string output;
    char buffer[kReadChunk];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(readEnd, buffer, kReadChunk, &got, nullptr) || got == 0) break;
        output.append(buffer, got);
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, kFinalWaitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // Converted only once everything is in, so a character split between reads survives.
    return ExtractDefaultRoot(FromUtf8(output));
}

std::wstring QueryDefaultRoot() {
    std::wstring enginePath;
    std::wstring sourceOrMessage;
    if (!LocateEngine(enginePath, sourceOrMessage)) return {};
    return RunDefaultRootQuery(enginePath, DefaultRootWorkingDirectory());
}
