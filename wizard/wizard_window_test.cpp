// The wizard window of the built installer, started as a user would start it.
#include <gtest/gtest.h>

#include "testsupport.h"

namespace {

struct Found {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK FindWizard(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == found->pid && std::wstring(cls) == L"LirvoSetupWizard") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Starts the wizard with a command line and waits for its window.
class RunningWizard {
public:
    explicit RunningWizard(const std::wstring& args) {
        std::wstring line = testsupport::Arg(exe_) + (args.empty() ? L"" : L" " + args);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::vector<wchar_t> cmd(line.begin(), line.end());
        cmd.push_back(L'\0');
        started_ = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
        if (!started_) return;
        Found found{pi_.dwProcessId, nullptr};
        for (int i = 0; i < 300 && !found.window; ++i) {
            if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) break;
            EnumWindows(FindWizard, reinterpret_cast<LPARAM>(&found));
        }
        window_ = found.window;
    }
    ~RunningWizard() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    HWND window() const { return window_; }
    bool started() const { return started_; }
    // Waits for the process to end; its exit code, or ~0u on a time-out.
    DWORD WaitExit() {
        if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    std::wstring exe_ = testsupport::BuildPath(L"dist\\AILirvoSetup.exe");
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    HWND window_ = nullptr;
};

TEST(WizardWindow, FixedSizeCaptionAndCloseWithExitCodeZero) {
    for (const wchar_t* args : {L"", L"--gui", L"--engine-check --gui"}) {
        RunningWizard w(args);
        ASSERT_TRUE(w.started());
        ASSERT_NE(w.window(), nullptr) << "no wizard window for: " << testing::PrintToString(std::wstring(args));
        RECT client{};
        ASSERT_TRUE(GetClientRect(w.window(), &client));
        EXPECT_EQ(client.right - client.left, 640);
        EXPECT_EQ(client.bottom - client.top, 470);
        LONG style = GetWindowLongW(w.window(), GWL_STYLE);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        wchar_t title[64] = {};
        GetWindowTextW(w.window(), title, 64);
        EXPECT_EQ(std::wstring(title), L"AI 澜眸 · 安装");
        PostMessageW(w.window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(w.WaitExit(), 0u);
    }
}

}  // namespace
