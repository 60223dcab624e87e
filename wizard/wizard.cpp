#include "wizard.h"

#include <commctrl.h>
#include <objbase.h>

#include "completion.h"
#include "controls.h"
#include "dpi_scale.h"
#include "engine_messages.h"
#include "install_start.h"
#include "page_flow.h"
#include "side_panel.h"
#include "startup.h"
#include "system_dll.h"

namespace {

WizardState* StateOf(HWND window) { return reinterpret_cast<WizardState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void CloseAsked(HWND window, WizardState* state) {
    if (state && state->running) {
        int answer = MessageBoxW(window,
                                 L"安装/卸载还在跑，现在关掉会中断它（已经拷过去的文件不会自动回收）。\r\n确定要关吗？",
                                 L"还没跑完", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDOK) return;
    }
    DestroyWindow(window);
}

}  // namespace

RECT WizardClientRect(int dpi) { return ScaleRect(RECT{0, 0, kWizardClientWidth, kWizardClientHeight}, dpi); }

bool IsEscape(const MSG& msg) {
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE;
}

LRESULT CALLBACK WizardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WizardState* state = StateOf(window);
    switch (message) {
    case WM_CREATE: {
        auto* created = reinterpret_cast<WizardState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->hwnd = window;
        ActiveWizard = created;
        CreateWizardControls(*created);
        // The window shows only once every start-up text is set (the caller shows it).
        RunStartupProbes(*created);
        ShowPage(*created);
        return 0;
    }
    case WM_DESTROY:
        if (state) {
            for (HFONT* font : {&state->fontTitle, &state->fontBody, &state->fontLarge})
                if (*font) DeleteObject(*font);
        }
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (state) PaintSidePanel(dc, *state);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE:
        CloseAsked(window, state);
        return 0;
    case WM_SETFOCUS:
        // Activation gives the focus to the window itself; pass it on to the page.
        if (state) {
            HWND target = FocusTarget(*state);
            if (target != window) SetFocus(target);
        }
        return 0;
    case WM_COMMAND:
        if (!state) return 0;
        switch (LOWORD(wParam)) {
        case kIdBrowse: BrowseForRoot(*state); break;
        case kIdInstall: StartInstall(*state); break;
        case kIdLaunch: LaunchInstalled(*state); break;
        case kIdBack: OnBack(*state); break;
        case kIdNext:
            if (OnNext(*state)) StartInstall(*state);
            break;
        case kIdCancel: DestroyWindow(window); break;
        default: break;
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        if (state && state->hwndStatus && reinterpret_cast<HWND>(lParam) == state->hwndStatus)
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_GRAYTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    // The engine's output comes in batches: on a wake-up from the worker, on the timer's
    // tick (at most one wake-up per tick, so input and painting always get their turn)
    // and with the end of the run.
    case kMsgEngineOutput:
    case kMsgEngineFinished:
        if (state) TakeEngineOutput(*state, false);
        return 0;
    case WM_TIMER:
        if (state && wParam == kEngineOutputTimer) TakeEngineOutput(*state, true);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int RunWizard(HINSTANCE instance) {
    // Begun by the entry point already, else here: the default-root query runs while the
    // control classes, the window and its controls are set up.
    BeginStartupProbes();
    InitProgressBarClass();

    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WizardWndProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWizardClassName;
    RegisterClassExW(&wc);

    WizardState state;
    // Read once: the window, its controls and the side panel are all laid out for it.
    state.dpi = ScreenDpi();
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT rect = WizardClientRect(state.dpi);
    AdjustWindowRect(&rect, style, FALSE);
    HWND window = CreateWindowExW(0, kWizardClassName, L"AI 澜眸 · 安装", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, &state);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    // COM serves the folder picker and the viewer's launch, both after the window shows:
    // set up now, it does not hold the window back (under Wine by some 30 ms).
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Escape means "close the wizard", the same as the close box: it asks first while
        // an installation runs, whichever control has the focus. With no focus at all the
        // key comes as WM_SYSKEYDOWN to the active window.
        if (IsEscape(msg) && IsWindow(window) && (msg.hwnd == window || IsChild(window, msg.hwnd))) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ActiveWizard = nullptr;  // the record ends with this function
    // Closed while the engine runs (Cancel, the close box, Escape): it stops before the
    // staging folder it runs from is removed.
    StopInstallAtExit();
    if (SUCCEEDED(com)) CoUninitialize();
    return static_cast<int>(msg.wParam);
}
