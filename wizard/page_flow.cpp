/*
 * Switches the wizard among its pages (0 through 4) by showing only the controls tagged with the
 * current page and setting the back, next and cancel buttons to match, and builds the ready page's
 * summary. OnNext, OnBack and SetRunning change the shared WizardState (its page and running flag)
 * and then call ShowPage, which redraws everything from that state and moves the focus through
 * FocusTarget. While running is set, OnNext and OnBack do nothing, so the page can only change
 * once SetRunning(false) has been called.
 */
#include "page_flow.h"

#include <windows.h>

#include "controls.h"
#include "install_root.h"

namespace {

// Only whether the variable exists counts: GetEnvironmentVariableW returns nonzero even when the
// value does not fit in the four-unit buffer, so any value, long or short, turns on the mode where
// every page's controls are shown together.
bool NoPageMode() {
    wchar_t value[4] = {};
    return GetEnvironmentVariableW(L"LIRVO_X05_NOPAGE", value, 4) != 0;
}

bool IsChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void ShowAndEnable(HWND control, bool show, bool enable) {
    if (!control) return;
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    EnableWindow(control, enable ? TRUE : FALSE);
}

}  // namespace

std::wstring ReadControlText(HWND control) {
    std::wstring buffer(4096, L'\0');
    // GetWindowTextW writes at most 4095 characters and a terminator, so longer text comes back
    // cut short.
    GetWindowTextW(control, buffer.data(), 4096);
    // The buffer is trimmed to the terminator so that the string's length is the text's length; an
    // empty control gives an empty string, which OnNext checks for.
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}

void SetStatusText(const std::wstring& text) {
    if (ActiveWizard && ActiveWizard->hwndStatus) SetWindowTextW(ActiveWizard->hwndStatus, text.c_str());
}

void ShowPage(WizardState& state) {
    if (!state.hwnd) return;
    const bool all = NoPageMode();
    for (const PageControl& c : state.pageControls)
        ShowWindow(c.hwnd, all || c.page == state.page ? SW_SHOW : SW_HIDE);
    if (state.hwndTitle) SetWindowTextW(state.hwndTitle, PageTitle(state.page));

    // Back exists only on the location and ready pages; in the show-all mode it is shown on every
    // page but can still only be used on those two.
    const bool backPage = state.page == 1 || state.page == 2;
    if (all || backPage)
        ShowAndEnable(state.hwndBack, true, backPage && !state.running);
    else
        ShowAndEnable(state.hwndBack, false, false);

    if (state.hwndNext) {
        const wchar_t* text = L"下一步";
        // Running disables next on pages 0 to 2; the installing page always disables it, and the
        // last page always enables it so the window can be closed.
        bool enabled = !state.running;
        if (state.page == 2) {
            text = L"安装";
        } else if (state.page == 3) {
            text = L"正在安装…";
            enabled = false;
        } else if (state.page == 4) {
            text = L"完成";
            enabled = true;
        }
        SetWindowTextW(state.hwndNext, text);
        ShowAndEnable(state.hwndNext, true, enabled);
    }
    // Cancel is hidden on the last page and otherwise stays enabled even while running.
    ShowAndEnable(state.hwndCancel, state.page != 4, true);
    // A pressed button that is now hidden or disabled takes the focus with it; the
    // keyboard must still reach the window (Escape above all).
    SetFocus(FocusTarget(state));
    InvalidateRect(state.hwnd, nullptr, TRUE);
}

HWND FocusTarget(const WizardState& state) {
    // The control's own flag: while the window itself is still hidden (at creation) its
    // children count as hidden for IsWindowVisible.
    auto usable = [](HWND control) {
        return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control);
    };
    // The directory box is tried only on page 1; on other pages the list starts with next, then
    // cancel.
    const HWND candidates[] = {state.page == 1 ? state.hwndRoot : nullptr, state.hwndNext, state.hwndCancel};
    for (HWND control : candidates)
        if (usable(control)) return control;
    return state.hwnd;
}

bool OnNext(WizardState& state) {
    if (state.running) return false;
    switch (state.page) {
    case 0:
        state.page = 1;
        break;
    // An empty directory keeps the wizard on page 1 with a log line and a status message; the
    // summary is built from the current boxes only when the page actually moves on.
    case 1:
        if (ReadControlText(state.hwndRoot).empty()) {
            AppendLogLine(L"请先填一个安装目录，或者点「浏览…」选一个。");
            SetStatusText(L"安装目录不能为空");
            return false;
        }
        BuildSummary(state);
        state.page = 2;
        break;
    case 2:
        return true;
    case 3:
        return false;
    // Page 4 and any other value close the window.
    default:
        DestroyWindow(state.hwnd);
        return false;
    }
    SetStatusText(L"");
    ShowPage(state);
    return false;
}

void OnBack(WizardState& state) {
    if (state.running) return;
    if (state.page == 1)
        state.page = 0;
    else if (state.page == 2)
        state.page = 1;
    else
        return;
    SetStatusText(L"");
    ShowPage(state);
}

void SetRunning(bool running) {
    if (!ActiveWizard) return;
    WizardState& state = *ActiveWizard;
    state.running = running;
    // The install button is enabled again when the run stops but is not disabled here when it
    // starts. The launch button needs both a finished run and installOk.
    if (!running && state.hwndInstall) EnableWindow(state.hwndInstall, TRUE);
    if (state.hwndLaunch) EnableWindow(state.hwndLaunch, !running && state.installOk);
    for (HWND option : {state.hwndRoot, state.hwndStartMenu, state.hwndDesktop, state.hwndThumb})
        if (option) EnableWindow(option, running ? FALSE : TRUE);
    ShowPage(state);
}

std::wstring SummaryText(const std::wstring& resolvedRoot, bool desktop, bool startMenu, bool thumb) {
    std::wstring text = L"安装位置：" + (resolvedRoot.empty() ? std::wstring(L"（还没填）") : resolvedRoot);
    text += L"\r\n桌面快捷方式：";
    text += desktop ? L"创建" : L"不创建";
    text += L"\r\n开始菜单快捷方式：";
    text += startMenu ? L"创建" : L"不创建";
    text += L"\r\nCAD 缩略图：";
    text += thumb ? L"注册到当前用户" : L"不注册";
    text += L"\r\n卸载：装完的目录里放一份「卸载」，双击就能卸干净。";
    text += L"\r\n\r\n只写当前用户，不需要管理员权限。";
    return text;
}

void BuildSummary(WizardState& state) {
    const std::wstring root = ResolveInstallRoot(ReadControlText(state.hwndRoot));
    const std::wstring text =
        SummaryText(root, IsChecked(state.hwndDesktop), IsChecked(state.hwndStartMenu), IsChecked(state.hwndThumb));
    if (state.hwndSummary) SetWindowTextW(state.hwndSummary, text.c_str());
}
