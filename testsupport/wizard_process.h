// The real wizard as a separate process, driven from outside the way a user drives it:
// a private copy of dist\AILirvoSetup.exe (with a chosen program beside it as
// lirvo-setup.exe when asked), its own temporary folder, and the window's controls.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "testsupport.h"

namespace testsupport {

// Polls `condition` every 50 ms until it holds or `seconds` have passed; its last answer.
bool WaitFor(const std::function<bool()>& condition, int seconds = 60);

// A visible top-level window of class `cls` owned by process `pid`, waited for up to
// `seconds`; nullptr when none came.
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, int seconds);

struct WizardLaunch {
    std::wstring args;        // after the program's name, e.g. L"--gui --trace"
    EnvChanges env;           // TMP and TEMP are added, pointing at the wizard's own folder
    std::wstring engine;      // copied beside the wizard as lirvo-setup.exe; empty: none
    int windowSeconds = 60;   // how long to wait for the window to show
};

class WizardProcess {
public:
    explicit WizardProcess(WizardLaunch launch);
    ~WizardProcess();
    WizardProcess(const WizardProcess&) = delete;
    WizardProcess& operator=(const WizardProcess&) = delete;

    // Ends the process if it still runs and waits for it (idempotent).
    void Stop();
    // The exit code, or ~0u when it has not exited within `ms`.
    DWORD WaitExit(DWORD ms = 30000);
    HANDLE process() const { return pi_.hProcess; }
    DWORD pid() const { return pi_.dwProcessId; }
    // The folder the wizard (and the engine beside it) runs from.
    const std::wstring& folder() const { return dir_.path(); }

    HWND Find(const wchar_t* cls, int seconds) const { return FindProcessWindow(pid(), cls, seconds); }
    HWND Item(int id) const { return GetDlgItem(window, id); }
    std::wstring Text(int id) const;
    void SetText(int id, const std::wstring& text) const;
    void Click(int id) const;
    void SetCheck(int id, bool on) const;
    bool Visible(int id) const { return IsWindowVisible(Item(id)); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)); }

    TempDir temp{L"wiztemp"};  // the wizard's TMP and TEMP
    HWND window = nullptr;     // the wizard window once shown; nullptr when it never showed

private:
    TempDir dir_{L"wiz"};
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

}  // namespace testsupport
