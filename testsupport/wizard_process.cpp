/*
 * Runs the built wizard as its own process from a private copy in a fresh folder, with TMP and
 * TEMP pointed at a second folder, and drives its controls by sending window messages. The
 * constructor copies the files, builds the environment with EnvironmentBlock, starts the process
 * and waits for its visible window through FindProcessWindow, EnumWindows and FindTop. Both
 * TempDir members exist before the constructor body runs. The destructor calls Stop before the
 * members go, so the process has ended, or had 10 s to end, before its folders are removed.
 */
#include "wizard_process.h"

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

// seconds*20 polls of 50 ms each. One more check after the loop counts a condition that turns true
// at the deadline, and seconds of 0 or less gives a single check.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

namespace {

struct FindData {
    DWORD pid;
    const wchar_t* cls;
    HWND window;
};

// Returning FALSE ends EnumWindows at the first match. Class names longer than 63 characters are
// cut short here and never match.
BOOL CALLBACK FindTop(HWND window, LPARAM param) {
    auto* data = reinterpret_cast<FindData*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == data->pid && std::wstring(cls) == data->cls && IsWindowVisible(window)) {
        data->window = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindProcessWindow(DWORD pid, const wchar_t* cls, int seconds) {
    // data.window stays nullptr unless a poll finds a match.
    FindData data{pid, cls, nullptr};
    WaitFor(
        [&] {
            EnumWindows(FindTop, reinterpret_cast<LPARAM>(&data));
            return data.window != nullptr;
        },
        seconds);
    return data.window;
}

WizardProcess::WizardProcess(WizardLaunch launch) {
    const std::wstring exe = dir_ / L"AILirvoSetup.exe";
    EXPECT_TRUE(CopyTo(BuildPath(L"dist\\AILirvoSetup.exe"), exe));
    if (!launch.engine.empty()) {
        EXPECT_TRUE(CopyTo(launch.engine, dir_ / L"lirvo-setup.exe"));
    }
    // These are appended after the caller's changes and EnvironmentBlock applies changes in order,
    // so they replace any TMP or TEMP the caller set.
    launch.env.push_back({L"TMP", temp.path()});
    launch.env.push_back({L"TEMP", temp.path()});
    std::wstring block = EnvironmentBlock(launch.env);
    std::wstring line = Arg(exe) + L" " + launch.args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    // CREATE_UNICODE_ENVIRONMENT is needed because the block is wide text. No handles are
    // inherited.
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                              block.data(), nullptr, &si, &pi_);
    EXPECT_TRUE(started_) << "CreateProcess failed: " << GetLastError();
    if (started_) window = Find(L"LirvoSetupWizard", launch.windowSeconds);
}

WizardProcess::~WizardProcess() {
    Stop();
    if (started_) {
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
}

void WizardProcess::Stop() {
    if (!started_) return;
    // The process is ended with code 99 only if it still runs. The 10 s wait makes a second call
    // cheap.
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
    WaitForSingleObject(pi_.hProcess, 10000);
}

DWORD WizardProcess::WaitExit(DWORD ms) {
    // ~0u covers both "never started" and "still running after ms". A real exit code of ~0u cannot
    // be told apart from these.
    if (!started_ || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return ~0u;
    DWORD code = ~0u;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}

// One extra character leaves room for the terminator. WM_GETTEXT returns the count without it, and
// resize trims to that count.
std::wstring WizardProcess::Text(int id) const {
    const LRESULT length = SendMessageW(Item(id), WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(Item(id), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void WizardProcess::SetText(int id, const std::wstring& text) const {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The command goes to the wizard window, not to the button, in the form a button click sends it.
// SendMessageW returns only after the wizard has handled it.
void WizardProcess::Click(int id) const { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void WizardProcess::SetCheck(int id, bool on) const {
    SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace testsupport
