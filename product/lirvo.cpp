// Stand-in for the AI 澜眸 viewer, built when no packager's viewer is supplied. It
// opens one window that says what it is and which version it carries; the version is
// read from this executable's own version resource, so the window shows exactly what
// the installer and Explorer see.
#include <windows.h>

#include <string>
#include <vector>

#include "file_version.h"
#include "paths.h"

namespace {

// Registered in wWinMain and matched by this exact class name in the test's window search, so a
// change here must be made there too.
constexpr wchar_t kWindowClass[] = L"LirvoStandInViewer";
// Used both as the window's title and at the start of the heading label; the test compares the
// title with this exact text.
constexpr wchar_t kProductName[] = L"AI 澜眸";
// The same icon group id is loaded at both the large and the small system icon sizes in wWinMain.
constexpr int kIconId = 101;
constexpr int kIdHeading = 201;
constexpr int kIdVersion = 202;
constexpr int kIdNote = 203;

// "a.b.c.d" from the fixed file version of a file; empty when there is none.
std::wstring FileVersionText(const std::wstring& path)
{
    FileVersion version;
    // A file without usable fixed version info gives an empty string, which WM_CREATE turns into
    // the "unknown version" line.
    if (!ReadFileVersion(path, version)) {
        return std::wstring();
    }
    return std::to_wstring(HIWORD(version.ms)) + L"." + std::to_wstring(LOWORD(version.ms)) + L"." +
           std::to_wstring(HIWORD(version.ls)) + L"." + std::to_wstring(LOWORD(version.ls));
}

// Per-window state that lives on wWinMain's stack and is reached through GWLP_USERDATA; it keeps
// both fonts so WM_DESTROY can delete them.
struct ViewerWindow {
    HFONT fontHeading = nullptr;
    HFONT fontBody = nullptr;
};

// Copies the system message font and scales its height by heightScale100 percent (160 for the
// heading, 100 for the body). Integer scaling keeps the sign of a negative height: -12 * 160 / 100
// = -19. Returns null on failure, and the labels then keep their default font.
HFONT MessageFont(int heightScale100)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return nullptr;
    }
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = font.lfHeight * heightScale100 / 100;
    return CreateFontIndirectW(&font);
}

// Creates a visible STATIC child at client coordinates; SS_NOPREFIX shows an ampersand as written.
// The font is set only when both the label and the font exist, and the label does not own it.
HWND AddLabel(HWND parent, int id, const std::wstring& text, int x, int y, int w, int h, HFONT font)
{
    HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (label != nullptr && font != nullptr) {
        // FALSE asks for no redraw, because the parent is not shown yet during WM_CREATE.
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return label;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is null for messages that arrive before WM_CREATE stores the pointer, so later uses of
    // state must allow for null, as WM_DESTROY does.
    auto* state = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE: {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // lpCreateParams is the &state that wWinMain passed as the last argument of
        // CreateWindowExW.
        state = static_cast<ViewerWindow*>(created->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        state->fontHeading = MessageFont(160);
        state->fontBody = MessageFont(100);

        std::wstring version = FileVersionText(ModulePath());
        std::wstring versionLine = version.empty() ? std::wstring(L"版本：未知（读不到本程序的版本信息）")
                                                   : L"版本：" + version;
        // The labels are stacked in the 528 by 216 client area set in wWinMain: 24 pixels from the
        // left, 480 wide, at y 20, 64 and 96.
        AddLabel(window, kIdHeading, std::wstring(kProductName) + L" 看图 —— 构建替身程序", 24, 20, 480, 36,
                 state->fontHeading);
        AddLabel(window, kIdVersion, versionLine, 24, 64, 480, 22, state->fontBody);
        AddLabel(window, kIdNote,
                 L"这是 AI 澜眸 的替身程序，由安装程序的构建生成，用来代替真正的看图程序完成安装、"
                 L"快捷方式和卸载的检验。它不打开任何图片，也不联网。\r\n\r\n"
                 L"正式发布时，打包的人会换上真正的 lirvo.exe。",
                 24, 96, 480, 100, state->fontBody);
        // Returning 0 lets creation go on; returning -1 would make CreateWindowExW fail.
        return 0;
    }
    // Escape destroys the window directly; every other key falls through to DefWindowProcW.
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
            return 0;
        }
        break;
    // Deletes both fonts and nulls the pointers so they cannot be deleted twice.
    // PostQuitMessage(0) then ends the loop in wWinMain with exit code 0, which the test expects.
    case WM_DESTROY:
        if (state != nullptr) {
            if (state->fontHeading != nullptr) DeleteObject(state->fontHeading);
            if (state->fontBody != nullptr) DeleteObject(state->fontBody);
            state->fontHeading = state->fontBody = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Runs the single window and returns its quit code: 0 after a normal close, and 1 when the class
// or the window cannot be created or GetMessageW fails.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    // Either icon may be null if resource 101 is missing; the class then falls back to the default
    // icon.
    HICON iconLarge = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    HICON iconSmall = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = iconLarge;
    windowClass.hIconSm = iconSmall;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour is given as a class brush by passing its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }

    ViewerWindow state;
    // This is the wanted client size; AdjustWindowRectEx enlarges it to the outer size for this
    // style so the labels fit.
    RECT bounds{0, 0, 528, 216};
    // There is no thick frame and no maximize box, so the window keeps its fixed size.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRectEx(&bounds, style, FALSE, 0);
    HWND window = CreateWindowExW(0, kWindowClass, kProductName, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr,
                                  instance, &state);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG message;
    int result = 0;
    for (;;) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error. Both are checked explicitly, because
        // -1 would also count as true.
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The wParam of WM_QUIT carries the code given to PostQuitMessage.
            result = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            result = 1;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The icons are destroyed only after the loop, once the window that uses them is gone.
    if (iconLarge != nullptr) DestroyIcon(iconLarge);
    if (iconSmall != nullptr) DestroyIcon(iconSmall);
    return result;
}
