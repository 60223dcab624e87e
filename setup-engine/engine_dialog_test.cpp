// The interactive uninstall (what the uninstall entry and the "卸载" item run) answered
// by a test driver that finds its message boxes and presses their buttons; the quiet
// form shows no window at all. Needs a display (Xvfb in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "child_process.h"
#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// The title the engine's uninstall boxes carry; FindBoxProc matches windows by it exactly.
const wchar_t kTitle[] = L"卸载 AI 澜眸";

// Carries the match out of EnumWindows through its LPARAM.
struct Search {
    HWND found = nullptr;
};

// Matches a visible window of another process with the system dialog class that message boxes use
// and our title; returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBoxProc(HWND hwnd, LPARAM param) {
    wchar_t cls[64] = {}, title[128] = {};
    GetClassNameW(hwnd, cls, 64);
    GetWindowTextW(hwnd, title, 128);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId() && IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770" &&
        std::wstring(title) == kTitle) {
        reinterpret_cast<Search*>(param)->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindBox() {
    Search s;
    EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Polls every 100 ms until the deadline, so 60000 gives about 600 tries; returns null if no box
// appeared in time.
HWND WaitForBox(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline) {
        if (HWND box = FindBox()) return box;
        Sleep(100);
    }
    return nullptr;
}

// Adds one line per window, class, title, process id and visibility, and always returns TRUE so
// every window is listed.
BOOL CALLBACK ListProc(HWND hwnd, LPARAM param) {
    wchar_t cls[64] = {}, title[128] = {};
    GetClassNameW(hwnd, cls, 64);
    GetWindowTextW(hwnd, title, 128);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    *reinterpret_cast<std::wstring*>(param) += std::wstring(cls) + L" [" + title + L"] pid " + std::to_wstring(pid) +
                                               (IsWindowVisible(hwnd) ? L" visible\n" : L" hidden\n");
    return TRUE;
}

// Every top-level window, for the message of a failed search.
std::wstring WindowList() {
    std::wstring list;
    EnumWindows(ListProc, reinterpret_cast<LPARAM>(&list));
    return list;
}

// Reads at most 2047 characters of the message; longer text is cut off.
std::wstring BoxText(HWND box) {
    wchar_t text[2048] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 2048);  // a message box's text control
    return text;
}

// Presses a button as a click would, then waits until the box is gone.
void Press(HWND box, int id) {
    // Posting returns at once; the loop then waits at most 100 × 50 ms, five seconds, and stops
    // early once the box is destroyed.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
}

// Runs a command line on a thread of its own, so that the test can answer its boxes. The
// engine is started as a person starts it: its windows are not hidden by the start-up info.
struct Background {
    // The thread starts inside the constructor and writes result and done, which is why thread is
    // declared after them: members are built in declaration order.
    explicit Background(std::wstring command)
        : thread([this, command] {
              ChildOptions options;
              options.commandLine = command;
              options.hideWindow = false;
              options.stopReadingAtExit = false;
              ChildResult run = RunChild(options, 180000);
              result.started = run.started;
              result.exitCode = run.exitCode;
              result.output = run.output;
              done = true;
          }) {}
    // Joining here keeps the thread from outliving the members it writes, even when a failed
    // ASSERT leaves the test before Finish.
    ~Background() {
        if (thread.joinable()) thread.join();
    }
    // Call it once only: a second join on a thread already joined throws.
    RunResult Finish() {
        thread.join();
        return result;
    }
    RunResult result;
    // Atomic because the test thread reads it while the worker sets it.
    std::atomic<bool> done{false};
    std::thread thread;
};

// cleanup and trash are declared after appId and target, which they are built from, so those exist
// first.
struct Installed {
    Installed() : target(L"dialog"), appId(UniqueAppId()), cleanup(appId), trash(target.path()) {
        root = target / L"AiLirvo";
        EXPECT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    }
    Package pkg;
    TempDir target;
    std::wstring appId;
    InstallCleanup cleanup;
    TrashCleanup trash;
    std::wstring root;
};

}  // namespace

TEST(EngineDialogs, YesRemovesAndTellsTheOutcomeNoKeepsEverything) {
    struct Case {
        int answer;
        DWORD exitCode;
        bool removed;
    };
    // Yes must remove everything and exit 0; No must change nothing and exit 11.
    for (const Case& c : {Case{IDYES, 0, true}, Case{IDNO, 11, false}}) {
        SCOPED_TRACE(c.answer == IDYES ? "yes" : "no");
        Installed in;
        // Taken before the run, so the No case can show that not one file changed.
        const auto before = Snapshot(in.root);
        // Exactly what the system's app list runs.
        const std::wstring command = ReadString(UninstallKey(in.appId), L"UninstallString");
        // The flag is what makes the engine ask instead of going straight on.
        ASSERT_NE(command.find(L"--interactive"), std::wstring::npos);
        Background run(command);

        HWND question = WaitForBox(60000);
        // On failure Finish waits for the engine to exit, up to its 180 s limit, so its output can
        // be shown.
        ASSERT_NE(question, nullptr) << "no question was asked; windows:\n" << Utf8(WindowList()) << Utf8(Text(run.Finish().output));
        const std::wstring text = BoxText(question);
        EXPECT_NE(text.find(in.root), std::wstring::npos) << Utf8(text);
        EXPECT_NE(text.find(L"回收站"), std::wstring::npos) << Utf8(text);
        EXPECT_NE(text.find(L"保留"), std::wstring::npos) << Utf8(text);
        // Still running while the question is open shows the engine waits for the answer.
        EXPECT_FALSE(run.done) << "the engine went on without an answer";
        Press(question, c.answer);

        if (c.answer == IDYES) {
            HWND outcome = WaitForBox(60000);
            ASSERT_NE(outcome, nullptr) << "no outcome was shown";
            EXPECT_NE(BoxText(outcome).find(L"已卸载"), std::wstring::npos) << Utf8(BoxText(outcome));
            Press(outcome, IDOK);
        }
        RunResult r = run.Finish();
        EXPECT_EQ(r.exitCode, c.exitCode) << Utf8(Text(r.output));
        // After the engine has exited no box of ours may be left open.
        EXPECT_EQ(FindBox(), nullptr);
        if (c.removed) {
            EXPECT_FALSE(Exists(in.root));
            EXPECT_FALSE(KeyExists(UninstallKey(in.appId)));
        } else {
            EXPECT_TRUE(Snapshot(in.root) == before);
            EXPECT_TRUE(KeyExists(UninstallKey(in.appId)));
            EXPECT_TRUE(Exists(DesktopLink()));
        }
    }
}

TEST(EngineDialogs, TheOutcomeNamesAFileInUse) {
    Installed in;
    // Share mode 0 keeps the engine from opening or removing the viewer during the uninstall.
    HANDLE held = CreateFileW((in.root + L"\\lirvo.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Background run(ReadString(UninstallKey(in.appId), L"UninstallString"));
    HWND question = WaitForBox(60000);
    ASSERT_NE(question, nullptr);
    Press(question, IDYES);
    HWND outcome = WaitForBox(60000);
    ASSERT_NE(outcome, nullptr);
    const std::wstring text = BoxText(outcome);
    EXPECT_NE(text.find(in.root + L"\\lirvo.exe"), std::wstring::npos) << Utf8(text);
    EXPECT_NE(text.find(L"再卸载一次"), std::wstring::npos) << Utf8(text);
    Press(outcome, IDOK);
    RunResult r = run.Finish();
    // Closed only after the run ends, so the file stays held for the whole uninstall.
    CloseHandle(held);
    EXPECT_EQ(r.exitCode, 9u) << Utf8(Text(r.output));
    // Once the file is free, the engine left in the installation finishes the uninstall with exit
    // 0.
    EXPECT_EQ(RunEngine(in.root + L"\\lirvo-setup.exe", UninstallArgs(in.root, in.appId)).exitCode, 0u);
}

TEST(EngineDialogs, TheQuietFormShowsNoWindow) {
    Installed in;
    const std::wstring command = ReadString(UninstallKey(in.appId), L"QuietUninstallString");
    ASSERT_EQ(command.find(L"--interactive"), std::wstring::npos);
    Background run(command);
    bool sawBox = false;
    // Any box that does appear is answered both ways, so a wrong dialog cannot hang the test;
    // sawBox records it as a failure.
    while (!run.done) {
        if (HWND box = FindBox()) {
            sawBox = true;
            Press(box, IDOK);
            Press(box, IDYES);
        }
        Sleep(50);
    }
    RunResult r = run.Finish();
    EXPECT_FALSE(sawBox);
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    EXPECT_FALSE(Exists(in.root));
}
