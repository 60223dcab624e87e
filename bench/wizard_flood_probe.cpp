// Measures how the wizard answers while a stand-in engine floods it (bench/wizard_flood.sh
// builds and runs this under Wine). For each mode it starts a copy of the wizard with the
// stand-in beside it, starts the install and, while the engine writes, times
//   - SendMessageTimeout(WM_NULL) round trips (input answered),
//   - repaints: InvalidateRect from here, then how long until the window has painted,
// then the time from Cancel until the window has gone, and the wizard's peak memory.
// Usage: wizard_flood_probe WIZARD.exe STANDIN.exe WORKDIR ROUNDS
#include <windows.h>

#define PSAPI_VERSION 2
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "quote.h"

namespace {

// Elapsed milliseconds from a to b. The counter frequency is queried once, on the first call. With
// a frequency of 10,000,000 and a difference of 25,000 ticks, this returns 2.5.
double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
    static LARGE_INTEGER f = [] { LARGE_INTEGER x; QueryPerformanceFrequency(&x); return x; }();
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}
LARGE_INTEGER Now() {
    LARGE_INTEGER x;
    QueryPerformanceCounter(&x);
    return x;
}

// The process to match, and the window found for it; window stays null until FindTop sets it.
struct Find {
    DWORD pid;
    HWND window;
};
// Returning FALSE stops EnumWindows at the first visible window of that process whose class is
// LirvoSetupWizard. Class names longer than 63 characters are cut off and so never match.
BOOL CALLBACK FindTop(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<Find*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == f->pid && wcscmp(cls, L"LirvoSetupWizard") == 0 && IsWindowVisible(window)) {
        f->window = window;
        return FALSE;
    }
    return TRUE;
}

// Takes a copy, so the caller's order is kept. For an even count it returns the upper middle
// value: {1,2,3,4} gives index 2, that is 3. An empty set gives -1, as Max does, and prints as -1
// in the table.
double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

// A value of -1 marks a figure that was never measured. RunOnce returns early with these defaults
// when the start or the window search fails.
struct Round {
    double firstWindowMs = -1;
    std::vector<double> roundTrips, repaints;
    double cancelMs = -1;
    double peakMb = -1;
};

Round RunOnce(const std::wstring& wizard, const std::wstring& standIn, const std::wstring& work, const wchar_t* mode) {
    Round r;
    const std::wstring dir = work + L"\\" + mode;
    // Each mode gets its own folder under WORKDIR. An existing folder is reused, and the copies
    // overwrite earlier ones because CopyFileW is given FALSE.
    CreateDirectoryW(dir.c_str(), nullptr);
    CopyFileW(wizard.c_str(), (dir + L"\\AILirvoSetup.exe").c_str(), FALSE);
    CopyFileW(standIn.c_str(), (dir + L"\\lirvo-setup.exe").c_str(), FALSE);
    SetEnvironmentVariableW(L"LIRVO_STANDIN_MODE", mode);
    SetEnvironmentVariableW(L"LIRVO_STANDIN_LINES", L"4000000000");
    SetEnvironmentVariableW(L"LIRVO_STANDIN_BYTES", L"4000000000");
    ChildOptions options;
    options.commandLine = QuoteArgument(dir + L"\\AILirvoSetup.exe") + L" --gui";
    // The child's output is discarded. Its window is shown, since the probe must find and repaint
    // it.
    options.output = ChildOptions::Output::Null;
    options.hideWindow = false;
    ChildProcess child;
    const LARGE_INTEGER start = Now();
    if (!child.Start(options)) return r;
    Find f{child.processId(), nullptr};
    // At most 6000 polls with 5 ms sleeps, about 30 s plus enumeration time.
    for (int i = 0; i < 6000 && !f.window; ++i) {
        EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
        if (!f.window) Sleep(5);
    }
    if (!f.window) {
        child.Terminate(1);
        return r;
    }
    // Counted from before child.Start, so it includes process creation.
    r.firstWindowMs = Ms(start, Now());
    // SendMessageW is synchronous, so each of the three clicks of command 122 has been handled
    // before the next is sent.
    for (int i = 0; i < 3; ++i) SendMessageW(f.window, WM_COMMAND, MAKEWPARAM(122, BN_CLICKED), 0);

    // Five seconds of flood: round trips and repaints, one of each every 100 ms.
    Sleep(500);
    // 50 rounds with a 100 ms sleep each, so at least 5 s in total.
    for (int i = 0; i < 50; ++i) {
        DWORD_PTR ignored = 0;
        LARGE_INTEGER a = Now();
        // A timed-out round trip is recorded as the full 10000 ms. A hung wizard then shows up in
        // the median and max instead of dropping out.
        if (SendMessageTimeoutW(f.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored))
            r.roundTrips.push_back(Ms(a, Now()));
        else
            r.roundTrips.push_back(10000);
        a = Now();
        // The window is invalidated without erasing. The loop below waits until the update region
        // is empty, meaning the window has handled WM_PAINT, or until 10 s have passed.
        InvalidateRect(f.window, nullptr, FALSE);
        while (GetUpdateRect(f.window, nullptr, FALSE) && Ms(a, Now()) < 10000) Sleep(1);
        r.repaints.push_back(Ms(a, Now()));
        Sleep(100);
    }
    const LARGE_INTEGER cancel = Now();
    // Posted rather than sent, so the probe is not blocked while the wizard handles Cancel
    // (command 123). The probe then polls IsWindow for up to 10 minutes.
    PostMessageW(f.window, WM_COMMAND, MAKEWPARAM(123, BN_CLICKED), 0);
    while (IsWindow(f.window) && Ms(cancel, Now()) < 600000) Sleep(1);
    r.cancelMs = Ms(cancel, Now());
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    // Read while the process handle is still open. The figure is the larger of peak pagefile use
    // and peak working set, in MiB: 52,428,800 bytes gives 50.0. If the read fails, the value
    // stays -1.
    if (K32GetProcessMemoryInfo(child.process(), &counters, sizeof(counters)))
        r.peakMb = static_cast<double>(std::max(counters.PeakPagefileUsage, counters.PeakWorkingSetSize)) / 1048576.0;
    // Waits up to 30 s for the wizard to end. The result is ignored.
    child.Wait(30000);
    return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    // If ROUNDS is not a number, _wtoi gives 0. Then no rounds run and every column prints -1.
    const int rounds = _wtoi(argv[4]);
    std::printf("| stand-in mode | first window ms | WM_NULL round trip ms, median / max | repaint ms, median / max | "
                "Cancel to window gone ms, median | peak memory MB, max |\n|---|---|---|---|---|---|\n");
    for (const wchar_t* mode : {L"slow", L"flood", L"longline"}) {
        std::vector<double> first, trips, paints, cancels, peaks;
        for (int i = 0; i < rounds; ++i) {
            Round r = RunOnce(argv[1], argv[2], argv[3], mode);
            first.push_back(r.firstWindowMs);
            // Round trips and repaints are pooled over all rounds, so their median and max cover
            // every sample. The first-window, cancel and memory figures contribute one value per
            // round.
            trips.insert(trips.end(), r.roundTrips.begin(), r.roundTrips.end());
            paints.insert(paints.end(), r.repaints.begin(), r.repaints.end());
            cancels.push_back(r.cancelMs);
            peaks.push_back(r.peakMb);
        }
        // One Markdown table row per mode, matching the header printed above.
        std::printf("| %ls | %.0f | %.1f / %.1f | %.1f / %.1f | %.0f | %.0f |\n", mode, Median(first), Median(trips),
                    Max(trips), Median(paints), Max(paints), Median(cancels), Max(peaks));
    }
    return 0;
}
