// The real wizard driving a misbehaving stand-in engine (testsupport/programs/unruly_engine)
// placed beside a copy of it, as the release package allows: whatever the engine writes,
// the last line is shown and the exit code arrives; closing while it runs stops it.
#include <windows.h>

#define PSAPI_VERSION 2
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"
#include "wizard_process.h"

using testsupport::TempDir;
using testsupport::WaitFor;

namespace {

constexpr int kRoot = 101, kLog = 106, kStatus = 110, kNext = 122, kCancel = 123;
constexpr wchar_t kExitThreeStatus[] = L"文件或目录没建成，安装已停下";
// A generous ceiling for the wizard's memory: the faulty splitter took 363 MB for a 50 MB line.
constexpr SIZE_T kMemoryBound = 200u * 1024 * 1024;

// The wizard with the stand-in beside it as lirvo-setup.exe; the stand-in records the ids
// of its runs and the wizard writes its trace, both in a folder of the test's.
class StandInWizard {
public:
    explicit StandInWizard(const std::wstring& mode, testsupport::EnvChanges env = {})
        : wizard_(Launch(mode, std::move(env))), window(wizard_.window), temp(wizard_.temp) {}
    ~StandInWizard() {
        wizard_.Stop();
        for (DWORD pid : EnginePids())
            if (HANDLE p = OpenEngine(pid)) {
                TerminateProcess(p, 99);
                CloseHandle(p);
            }
    }

    HWND Find(const wchar_t* cls, int seconds) const { return wizard_.Find(cls, seconds); }
    HWND Item(int id) const { return wizard_.Item(id); }
    std::wstring Text(int id) const { return wizard_.Text(id); }
    void Click(int id) const { wizard_.Click(id); }
    DWORD WaitExit(DWORD ms) { return wizard_.WaitExit(ms); }

    // Welcome, location (a folder of the test's), ready, install.
    void Install() {
        Click(kNext);
        wizard_.SetText(kRoot, temp / L"target");
        Click(kNext);
        Click(kNext);
    }
    bool LogHas(const std::wstring& text) const { return Text(kLog).find(text) != std::wstring::npos; }

    SIZE_T PeakMemory() const {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (!K32GetProcessMemoryInfo(wizard_.process(), &counters, sizeof(counters))) return 0;
        return std::max(counters.PeakPagefileUsage, counters.PeakWorkingSetSize);
    }

    std::string Records() const {
        std::string text;
        testsupport::ReadBytes(pids_, text);
        return text;
    }
    std::vector<DWORD> EnginePids() const {
        std::vector<DWORD> pids;
        std::istringstream in(Records());
        std::string word;
        DWORD pid = 0;
        while (in >> word)
            if (word == "start" && in >> pid) pids.push_back(pid);
        return pids;
    }
    // An engine process of this test that still runs (the id is checked against the
    // program's path, ids are reused); nullptr when it has gone.
    HANDLE OpenEngine(DWORD pid) const {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (!process) return nullptr;
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const std::wstring engine = wizard_.folder() + L"\\lirvo-setup.exe";
        const bool ours = QueryFullProcessImageNameW(process, 0, path, &size) && _wcsicmp(path, engine.c_str()) == 0;
        if (!ours || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            CloseHandle(process);
            return nullptr;
        }
        return process;
    }
    int RunningEngines() const {
        int running = 0;
        for (DWORD pid : EnginePids())
            if (HANDLE p = OpenEngine(pid)) {
                ++running;
                CloseHandle(p);
            }
        return running;
    }
    std::string Trace() const {
        std::string text;
        testsupport::ReadBytes(trace_, text);
        return text;
    }

private:
    testsupport::WizardLaunch Launch(const std::wstring& mode, testsupport::EnvChanges env) const {
        env.push_back({L"LIRVO_STANDIN_MODE", mode});
        env.push_back({L"LIRVO_STANDIN_PIDS", pids_});
        env.push_back({L"LIRVO_LOG", trace_});
        return {L"--gui --trace", std::move(env), testsupport::BuildPath(L"tests\\unruly_engine.exe")};
    }

    TempDir records_{L"unruly"};
    std::wstring pids_ = records_ / L"pids.txt";
    std::wstring trace_ = records_ / L"trace.log";
    testsupport::WizardProcess wizard_;

public:
    HWND window;
    const TempDir& temp;
};

// Whatever comes down the pipe, the install ends with the engine's exit code and its last
// line in the log, and the wizard's memory stays bounded.
TEST(WizardUnderAnUnrulyEngine, TheLastLineAndTheExitCodeArrive) {
    struct Case {
        const wchar_t* mode;
        const wchar_t* last;              // the log's last line
        std::vector<std::wstring> shown;  // also in the log
    };
    const Case cases[] = {
        {L"flood", L"LAST LINE flood", {L"已略去"}},  // lines dropped for the bound, with a marker
        {L"longline", L"LAST LINE longline", {L"xxxx\x2026\r\nxxxx"}},
        {L"nul", L"LAST LINE nul", {L"abc\x2400" L"def\r\n", L"\r\nbad \xFFFD\xFFFD\xFFFD( end\r\n"}},
        // The engine exits while a program it started holds the pipe for 30 s.
        {L"grandchild", L"LAST LINE grandchild", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(c.mode));
        StandInWizard w(c.mode);
        ASSERT_NE(w.window, nullptr);
        w.Install();
        // The window answers while the output pours in.
        DWORD_PTR ignored = 0;
        EXPECT_NE(SendMessageTimeoutW(w.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored), 0);
        ASSERT_TRUE(WaitFor([&] { return w.Text(kStatus) == kExitThreeStatus; }, 180))
            << testsupport::Utf8(w.Text(kStatus));
        const std::wstring log = w.Text(kLog);
        for (const std::wstring& text : c.shown)
            EXPECT_NE(log.find(text), std::wstring::npos) << testsupport::Utf8(text);
        const std::wstring last = c.last;
        const bool endsWithLast = log.size() >= last.size() &&
                                  log.compare(log.size() - last.size(), last.size(), last) == 0 &&
                                  (log.size() == last.size() || log[log.size() - last.size() - 1] == L'\n');
        EXPECT_TRUE(endsWithLast)
            << testsupport::Utf8(log.substr(log.size() - std::min<size_t>(log.size(), 200)));
        if (std::wstring(c.mode) == L"grandchild") {
            EXPECT_EQ(w.RunningEngines(), 1) << "the exit code came while the pipe was still held";
        }
        EXPECT_LT(w.PeakMemory(), kMemoryBound);
        w.Click(kCancel);
        EXPECT_EQ(w.WaitExit(30000), 0u);
    }
}

// Cancel, or Escape / the close box answered with 确定, while the engine runs: the window
// goes, the engine is asked to stop (and stops, or is ended when it does not), and no
// engine process is left.
TEST(WizardUnderAnUnrulyEngine, ClosingWhileTheEngineRunsStopsIt) {
    enum class Close { CancelButton, Escape, CloseBox };
    struct Case {
        const wchar_t* mode;
        Close how;
        const wchar_t* running;  // a line that shows the engine is under way
        bool stopsWhenAsked;
    };
    const Case cases[] = {
        {L"slow", Close::CancelButton, L"step 1", true},
        {L"slow", Close::Escape, L"step 1", true},
        {L"slow", Close::CloseBox, L"step 1", true},
        {L"never", Close::CancelButton, L"waiting for ever", false},
        {L"flood", Close::CancelButton, L"flood line", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(c.mode) + " close " + std::to_string(static_cast<int>(c.how)));
        StandInWizard w(c.mode, {{L"LIRVO_STANDIN_LINES", L"4000000000"}});
        ASSERT_NE(w.window, nullptr);
        w.Install();
        ASSERT_TRUE(WaitFor([&] { return w.LogHas(c.running); }, 60)) << testsupport::Utf8(w.Text(kLog));
        const std::vector<DWORD> engines = w.EnginePids();
        if (c.how == Close::CancelButton) {
            PostMessageW(w.window, WM_COMMAND, MAKEWPARAM(kCancel, BN_CLICKED), 0);
        } else {
            if (c.how == Close::Escape)
                PostMessageW(w.Item(kLog), WM_KEYDOWN, VK_ESCAPE, 0);
            else
                PostMessageW(w.window, WM_CLOSE, 0, 0);
            const HWND question = w.Find(L"#32770", 30);
            ASSERT_NE(question, nullptr) << "the close question is asked while the engine runs";
            EXPECT_TRUE(w.LogHas(L"step")) << "nothing stopped before the answer";
            PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(question, IDOK)));
        }
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(w.window); }, 10)) << "the window goes at once";
        EXPECT_EQ(w.WaitExit(60000), 0u);
        EXPECT_EQ(w.RunningEngines(), 0) << w.Records();
        const std::string trace = w.Trace();
        EXPECT_NE(trace.find("asking it to stop"), std::string::npos) << trace;
        const std::string stopped = "exit " + std::to_string(engines.back()) + " 10";
        if (c.stopsWhenAsked) {
            EXPECT_NE(w.Records().find(stopped), std::string::npos) << w.Records();
            EXPECT_NE(trace.find("engine stopped, rc=10"), std::string::npos) << trace;
        } else {
            EXPECT_NE(trace.find("did not stop"), std::string::npos) << trace;
        }
        EXPECT_TRUE(testsupport::IsEmptyDir(w.temp.path()));
    }
}

// The default-root query of an engine that never answers: the window still shows (the
// query is bounded as a whole) and the engine has been ended.
TEST(WizardUnderAnUnrulyEngine, AHangingDefaultRootQueryStillShowsTheWindow) {
    StandInWizard w(L"hang-query");
    ASSERT_NE(w.window, nullptr);
    EXPECT_EQ(w.EnginePids().size(), 1u) << w.Records();
    EXPECT_EQ(w.RunningEngines(), 0) << w.Records();
    w.Click(kCancel);
    EXPECT_EQ(w.WaitExit(30000), 0u);
}

}  // namespace
