// bench_probe.exe: the measuring half of the benchmark, run under Wine by bench/run.sh.
//
//   bench_probe window <exe> [args...]   starts the program, waits for its first visible
//                                        top-level window, prints "ms=<time>", closes it
//   bench_probe run <exe> [args...]      starts the program, waits for it to end, prints
//                                        "ms=<time> exit=<code> peak_ws=<bytes> peak_pf=<bytes>"
//   bench_probe copy <to-dir> <file>...  copies the files into to-dir with CopyFileW and
//                                        prints "ms=<time> bytes=<total>"
//   bench_probe noop                     does nothing: the cost of one process start
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "child_process.h"
#include "quote.h"

namespace {

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Starts argv[first] with the arguments after it, its window shown and the console shared.
bool Start(int argc, wchar_t** argv, int first, ChildProcess& child) {
    ChildOptions options;
    options.application = argv[first];
    for (int i = first; i < argc; ++i) options.commandLine += (i > first ? L" " : L"") + QuoteArgument(argv[i]);
    options.input = ChildOptions::Input::Inherit;
    options.output = ChildOptions::Output::Inherit;
    options.hideWindow = false;
    return child.Start(options);
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->pid && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

int Window(int argc, wchar_t** argv) {
    double start = NowMs();
    ChildProcess child;
    if (!Start(argc, argv, 2, child)) return 2;
    Search s{child.processId(), nullptr};
    while (!s.found) {
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&s));
        if (s.found) break;
        if (child.Wait(1)) {
            std::printf("ms=-1 (ended without a window)\n");
            return 3;
        }
        if (NowMs() - start > 120000) {
            child.Terminate(1);
            std::printf("ms=-1 (no window in 120 s)\n");
            return 3;
        }
    }
    double ms = NowMs() - start;
    std::printf("ms=%.1f\n", ms);
    std::fflush(stdout);
    PostMessageW(s.found, WM_CLOSE, 0, 0);
    if (!child.Wait(10000)) child.Terminate(1);
    return 0;
}

int Run(int argc, wchar_t** argv) {
    double start = NowMs();
    ChildProcess child;
    if (!Start(argc, argv, 2, child)) return 2;
    // The peak figures of an ended process cannot always be read (not under Wine), so
    // they are sampled while it runs; both only ever grow.
    SIZE_T peakWs = 0, peakPf = 0;
    for (;;) {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(child.process(), &counters, sizeof(counters))) {
            if (counters.PeakWorkingSetSize > peakWs) peakWs = counters.PeakWorkingSetSize;
            if (counters.PeakPagefileUsage > peakPf) peakPf = counters.PeakPagefileUsage;
        }
        if (child.Wait(2)) break;
    }
    double ms = NowMs() - start;
    const unsigned long code = child.ExitCode();
    std::printf("ms=%.1f exit=%lu peak_ws=%llu peak_pf=%llu\n", ms, code, static_cast<unsigned long long>(peakWs),
                static_cast<unsigned long long>(peakPf));
    return 0;
}

int Copy(int argc, wchar_t** argv) {
    const std::wstring to = argv[2];
    unsigned long long bytes = 0;
    double start = NowMs();
    for (int i = 3; i < argc; ++i) {
        std::wstring from = argv[i];
        size_t slash = from.find_last_of(L"\\/");
        std::wstring target = to + L"\\" + (slash == std::wstring::npos ? from : from.substr(slash + 1));
        if (!CopyFileW(from.c_str(), target.c_str(), FALSE)) {
            std::printf("copy failed: error %lu\n", GetLastError());
            return 2;
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data))
            bytes += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    std::printf("ms=%.1f bytes=%llu\n", NowMs() - start, bytes);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"noop") return 0;
    if (mode == L"window" && argc > 2) return Window(argc, argv);
    if (mode == L"run" && argc > 2) return Run(argc, argv);
    if (mode == L"copy" && argc > 3) return Copy(argc, argv);
    std::fprintf(stderr, "usage: bench_probe window|run <exe> [args...] | copy <dir> <file>... | noop\n");
    return 1;
}
