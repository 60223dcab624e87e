// A stand-in wizard window for in-process tests: its WM_CREATE does what the real
// window's does (record in ActiveWizard, then CreateWizardControls) and its WM_DESTROY
// frees the three fonts. It is never shown.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "controls.h"
#include "dpi_scale.h"
#include "system_dll.h"
#include "wizard.h"
#include "wizard_state.h"

namespace wizardtest {

inline LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<WizardState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE: {
        auto* created = static_cast<WizardState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->hwnd = window;
        ActiveWizard = created;
        CreateWizardControls(*created);
        return 0;
    }
    case WM_DESTROY:
        if (state) {
            for (HFONT font : {state->fontTitle, state->fontBody, state->fontLarge}) {
                if (font) DeleteObject(font);
            }
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

class TestWindow {
public:
    // Laid out for the screen's DPI, as the real window is, or for the given one.
    explicit TestWindow(int dpi = 0) {
        InitProgressBarClass();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"LirvoWizardTestWindow";
        RegisterClassExW(&wc);  // fails harmlessly when already registered
        state.dpi = dpi > 0 ? dpi : ScreenDpi();
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        RECT rect = WizardClientRect(state.dpi);
        AdjustWindowRect(&rect, style, FALSE);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"test", style, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, &state);
    }
    ~TestWindow() {
        if (window_) DestroyWindow(window_);
        if (ActiveWizard == &state) ActiveWizard = nullptr;
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND window() const { return window_; }

    WizardState state;

private:
    HWND window_ = nullptr;
};

}  // namespace wizardtest
