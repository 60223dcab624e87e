/*
 * Runs the two console modes and shares one exit path with them. RunConsoleMode picks the engine
 * check only when index 1 is exactly "--engine-check"; every other command line goes to the
 * passthrough. Both modes find the engine through FindEngine and read the parse status, stage
 * status and member list from the shared PayloadState. The check writes a single UTF-8 report
 * line, then removes staging and drops the payload data. The passthrough may append the engine's
 * default root, runs the engine with its output piped, copies that output to standard output
 * unchanged and returns the engine's exit code.
 */
#include "console_mode.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "child_process.h"
#include "cleanup.h"
#include "default_root.h"
#include "exit_codes.h"
#include "locate.h"
#include "payload.h"
#include "quote.h"
#include "trace.h"

namespace {

// The report goes out as UTF-8 bytes through WriteFile on the standard output handle, so a pipe or
// file gets the same bytes whatever the console code page is.
void WriteReport(const std::wstring& line) {
    const std::string bytes = ToUtf8(line);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool FindEngine(std::wstring& path, std::wstring& source) {
    // Finding the engine takes both steps: LocateEngine must succeed, and the path it returns must
    // exist on disk.
    return LocateEngine(path, source) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int RunEngineCheck() {
    std::wstring discarded;
    // The parse result is stored in PayloadState so the report can print it; the text that
    // ParsePayload writes into its argument is not used.
    PayloadState.parseStatus = ParsePayload(discarded);

    std::wstring path, source;
    const bool found = FindEngine(path, source);
    const size_t members = PayloadState.members.size();
    WriteReport(EngineCheckReport(found, source, PayloadState.parseStatus, PayloadState.stageStatus, members, path));

    // The check removes staging and drops the payload members and bytes before it returns, so it
    // leaves nothing in the temporary folder.
    CleanupStaging();
    PayloadState.members.clear();
    PayloadState.bytes = {};
    // Found gives Ok, otherwise NoEngine; the tests expect 0 and 3.
    return ToInt(found ? WizardExit::Ok : WizardExit::NoEngine);
}

int RunPassthrough(int count, wchar_t** arguments) {
    std::wstring enginePath, source;
    if (!FindEngine(enginePath, source)) {
        WriteReport(PassthroughMissingReport(PayloadState.parseStatus, PayloadState.stageStatus,
                                             PayloadState.members.size()));
        CleanupStaging();
        return ToInt(WizardExit::NoEngine);
    }

    // An install without --root goes to the engine's default root, as the wizard proposes it.
    std::wstring defaultRoot;
    // For example, "--install --no-thumb" leads to a query. If the query returns an empty root,
    // the trace shows "unknown" and the command line stays unchanged, because
    // PassthroughCommandLine appends only a root that is not empty.
    if (NeedsDefaultRoot(count, arguments)) {
        defaultRoot = RunDefaultRootQuery(enginePath, DefaultRootWorkingDirectory());
        TraceWrite("setupgui passthrough default root=%s", defaultRoot.empty() ? "unknown" : ToUtf8(defaultRoot).c_str());
    }
    ChildOptions options;
    options.commandLine = PassthroughCommandLine(enginePath, count, arguments, defaultRoot);
    // Its output comes down the pipe: no console host of its own (under Wine some 60 ms).
    options.noConsole = true;
    ChildProcess engine;
    if (!engine.Start(options)) {
        CleanupStaging();
        return ToInt(WizardExit::EngineStartFailed);
    }

    // The engine's bytes go out unchanged until it and everything it started have let go
    // of the pipe.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    char chunk[4096];
    DWORD got = 0;
    // A blocking read with no timeout; the loop stops at the first result that is not Data.
    while (engine.Read(chunk, sizeof(chunk), got, INFINITE) == ChildProcess::ReadStatus::Data) {
        DWORD written = 0;
        WriteFile(out, chunk, got, &written, nullptr);
    }
    // The wait comes after the pipe closes, so ExitCode reads the engine's final code.
    engine.Wait(INFINITE);
    const unsigned long exitCode = engine.ExitCode();
    TraceWrite("setupgui passthrough rc=%lu", exitCode);
    // An unsigned code such as 4294967295 becomes -1 as an int and keeps the same 32 bits as the
    // process exit code; the tests expect 4294967295 back.
    return static_cast<int>(exitCode);
}

}  // namespace

std::wstring EngineCheckReport(bool found, const std::wstring& source, const wchar_t* parseStatus,
                               const wchar_t* stageStatus, size_t memberCount, const std::wstring& path) {
    // When found is false, source and path print "none" whatever was passed in.
    return std::wstring(L"INSTALLER engine=") + (found ? L"found" : L"missing") + L" source=" +
           (found ? source : L"none") + L" payload=" + parseStatus + L" staged=" + stageStatus + L" members=" +
           std::to_wstring(memberCount) + L" path=" + (found ? path : L"none") + L"\r\n";
}

std::wstring PassthroughMissingReport(const wchar_t* parseStatus, const wchar_t* stageStatus, size_t memberCount) {
    return std::wstring(L"INSTALLER engine=missing source=none payload=") + parseStatus + L" staged=" + stageStatus +
           L" members=" + std::to_wstring(memberCount) + L"\r\n";
}

std::wstring PassthroughCommandLine(const std::wstring& enginePath, int count, const wchar_t* const* arguments,
                                   const std::wstring& addedRoot) {
    // Index 0 (the wizard's own path) is replaced by the engine path. Every other argument is
    // quoted on its own, so empty arguments and arguments with spaces survive.
    std::wstring line = QuoteArgument(enginePath);
    for (int i = 1; i < count; ++i) line += L" " + QuoteArgument(arguments[i]);
    if (!addedRoot.empty()) line += L" --root " + QuoteArgument(addedRoot);
    return line;
}

bool NeedsDefaultRoot(int count, const wchar_t* const* arguments) {
    bool install = false;
    for (int i = 1; i < count; ++i) {
        // A "--root" anywhere returns false at once, whether it comes before or after "--install".
        // The comparisons are exact and case-sensitive.
        if (std::wcscmp(arguments[i], L"--root") == 0) return false;
        if (std::wcscmp(arguments[i], L"--install") == 0) install = true;
    }
    return install;
}

int RunConsoleMode(int count, wchar_t** arguments) {
    // Only index 1 is tested, so "--engine-check" in any later position is passed on to the
    // engine.
    if (count >= 2 && std::wcscmp(arguments[1], L"--engine-check") == 0) return RunEngineCheck();
    return RunPassthrough(count, arguments);
}
