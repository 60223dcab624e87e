// Drives a running wizard window from outside, for scripts that show its pages
// (scripts/screenshots-dpi.sh). Run it in the same Wine desktop as the wizard.
//   wizard_remote wait SECONDS   waits until the wizard window is shown (exit 1: it is not)
//   wizard_remote rect           prints the window's outer rectangle: left top width height
//   wizard_remote press ID       presses the button with that control id (122: next)
//   wizard_remote close          closes the window as the close box does
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND Wizard() {
    HWND window = FindWindowW(L"LirvoSetupWizard", nullptr);
    return window && IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetProcessDPIAware();  // as the wizard is: its rectangle in real pixels, not in 96-DPI ones
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: wizard_remote wait SECONDS | rect | press ID | close\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"wait") {
        const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
        for (int i = 0; i < seconds * 10; ++i) {
            if (Wizard()) return 0;
            Sleep(100);
        }
        return 1;
    }
    HWND window = Wizard();
    if (!window) return 1;
    if (command == L"rect") {
        RECT rect{};
        GetWindowRect(window, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    if (command == L"press" && argc > 2) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(_wtoi(argv[2]), BN_CLICKED), 0);
        return 0;
    }
    if (command == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
