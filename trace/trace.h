// Optional, time-stamped diagnostic log of one run, switched on by --trace.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include "utf8.h"

struct TraceLogRecord {
    bool enabled = false;       // set once by TraceStart, never cleared
    FILE* file = nullptr;       // null when off or when the file could not be opened
    std::mutex lock;            // serialises time stamp, write and flush of each line
    long long startCount = 0;   // performance counter at start-up: origin of every time stamp
    long long frequency = 0;    // performance counter counts per second
    std::wstring path;          // resolved log file path, computed once
};

extern TraceLogRecord TraceLog;

// Largest formatted message, in bytes, that still makes it into the log.
constexpr size_t kTraceMessageMax = 899;

void TraceStart();
void TraceWrite(const char* format, ...) __attribute__((format(ms_printf, 1, 2)));
void TraceFlush();
std::wstring TraceLogPath();
std::wstring ExeDirectory();


// --- rules, kept apart from the system calls so they can be tested directly ---

// True for "--trace" in any ASCII letter case, and nothing else.
bool IsTraceSwitch(const wchar_t* argument);

// Where the log goes. An empty folderToCreate means no folder is created.
struct TraceLocation {
    std::wstring path;
    std::wstring folderToCreate;
};
// logVariable / localAppData: the environment values (empty when unset or unreadable).
TraceLocation ChooseTraceLocation(const std::wstring& logVariable, const std::wstring& localAppData,
                                  const std::wstring& exeDirectory);

// The folder part of a module path: everything before the last backslash, or the whole
// path when it has none.
std::wstring FolderOfModulePath(const std::wstring& modulePath);

// Whole microseconds between two counter readings; 0 when the frequency is 0.
long long TraceMicroseconds(long long counter, long long startCount, long long frequency);
