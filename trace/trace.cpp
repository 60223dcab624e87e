/*
 * Keeps an optional, time-stamped log of one run in the shared TraceLog record. TraceStart must
 * run first: it sets the counter origin, enables logging when an argument after the program name
 * is --trace in any case, and opens the file that TraceLogPath resolves. TraceWrite formats each
 * message, stamps it in microseconds since start and appends it under the lock. TraceFlush also
 * flushes under the lock. The rule functions take plain values so they can be tested without
 * system calls.
 */
#include "trace.h"

#include "argv_split.h"
#include "paths.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdarg>
#include <vector>

TraceLogRecord TraceLog;

namespace {

// A copy of an environment value; empty when unset or unreadable.
std::wstring ReadEnvironment(const wchar_t* name) {
    // The first call returns the size including the terminator. For "abc" that is 4, the second
    // call returns 3, and the string is cut to 3.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // A length of size or more means the value grew between the two calls, and it is treated as
    // unreadable.
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return value;
}

}  // namespace

bool IsTraceSwitch(const wchar_t* argument) {
    static const wchar_t kSwitch[] = L"--trace";
    if (!argument) return false;
    // Only the argument's letters are lower-cased, and the terminators are compared too. "--TRACE"
    // matches, while "--trace2" fails at '2' against '\0'.
    for (size_t i = 0;; ++i) {
        wchar_t a = argument[i];
        wchar_t b = kSwitch[i];
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
        if (a != b) return false;
        if (b == L'\0') return true;
    }
}

TraceLocation ChooseTraceLocation(const std::wstring& logVariable, const std::wstring& localAppData,
                                  const std::wstring& exeDirectory) {
    // LIRVO_LOG is taken as a full file path and no folder is made for it. LOCALAPPDATA comes next
    // and the exe folder last.
    if (!logVariable.empty()) return {logVariable, L""};
    if (!localAppData.empty()) {
        std::wstring folder = localAppData + L"\\AILirvo";
        return {folder + L"\\lirvo_trace.log", folder};
    }
    return {exeDirectory + L"\\lirvo_trace.log", L""};
}

long long TraceMicroseconds(long long counter, long long startCount, long long frequency) {
    if (frequency == 0) return 0;
    // Converted through double and truncated toward zero. A difference of 5,000,000 counts at
    // 10,000,000 per second gives 500000.
    return static_cast<long long>(static_cast<double>(counter - startCount) * 1000000.0 /
                                  static_cast<double>(frequency));
}

std::wstring ExeDirectory() {
    const std::wstring folder = FolderOfPath(ModulePath());
    // "." stands in when the module path yields no folder.
    return folder.empty() ? std::wstring(L".") : folder;
}

std::wstring TraceLogPath() {
    if (!TraceLog.path.empty()) return TraceLog.path;
    TraceLocation where =
        ChooseTraceLocation(ReadEnvironment(L"LIRVO_LOG"), ReadEnvironment(L"LOCALAPPDATA"), ExeDirectory());
    // This runs only on the first call, because later calls return the cached path. The result of
    // SHCreateDirectoryExW is not checked, and a failure shows up when the file is opened.
    if (!where.folderToCreate.empty()) SHCreateDirectoryExW(nullptr, where.folderToCreate.c_str(), nullptr);
    TraceLog.path = where.path;
    return TraceLog.path;
}

void TraceStart() {
    LARGE_INTEGER value;
    TraceLog.frequency = QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
    TraceLog.startCount = QueryPerformanceCounter(&value) ? value.QuadPart : 0;

    // The system's splitting rule in plain code: a run without --trace loads no shell DLL for it.
    const std::vector<std::wstring> args = SplitCommandLine(GetCommandLineW());
    // Index 0 is the program name. Any later argument can switch tracing on, and nothing switches
    // it off.
    for (size_t i = 1; i < args.size(); ++i)
        if (IsTraceSwitch(args[i].c_str())) TraceLog.enabled = true;
    if (!TraceLog.enabled) return;

    // "wb" overwrites an earlier log. If the open fails, enabled stays true, and TraceWrite still
    // formats each message before dropping it at the null file check.
    TraceLog.file = _wfopen(TraceLogPath().c_str(), L"wb");
    if (!TraceLog.file) OutputDebugStringA("lirvo: --trace on but the log file could not be opened\n");
    TraceWrite("begin pid=%lu exe=%s", GetCurrentProcessId(), ToUtf8(ExeDirectory()).c_str());
}

void TraceWrite(const char* format, ...) {
    if (!TraceLog.enabled) return;
    char message[kTraceMessageMax + 1];
    va_list args;
    va_start(args, format);
    int length = _vsnprintf_s(message, sizeof(message), _TRUNCATE, format, args);
    va_end(args);
    if (length < 0) return;  // did not fit, or formatting failed: the whole line is dropped

    // The time stamp, write and flush happen under one lock, so lines from several threads appear
    // in time order. Each line is flushed at once, so the log survives an abrupt end.
    std::lock_guard<std::mutex> guard(TraceLog.lock);
    if (!TraceLog.file) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    long long t = TraceMicroseconds(now.QuadPart, TraceLog.startCount, TraceLog.frequency);
    fprintf(TraceLog.file, "t=%lld %s\n", t, message);
    fflush(TraceLog.file);
}

void TraceFlush() {
    std::lock_guard<std::mutex> guard(TraceLog.lock);
    if (TraceLog.file) fflush(TraceLog.file);
}

