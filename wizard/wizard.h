// The wizard window: one fixed-size top-level window and its message loop.
#pragma once
#include <windows.h>

constexpr wchar_t kWizardClassName[] = L"LirvoSetupWizard";
constexpr int kWizardClientWidth = 640;
constexpr int kWizardClientHeight = 470;
constexpr int kAppIconId = 101;

// The client area at a DPI: 640 x 470 at 96, scaled like everything inside it.
RECT WizardClientRect(int dpi);

// Escape pressed, in either form: WM_KEYDOWN while a window has the focus, WM_SYSKEYDOWN
// while none has.
bool IsEscape(const MSG& msg);

// Runs the window until it is closed; 1 when it cannot be created, else 0.
int RunWizard(HINSTANCE instance);
LRESULT CALLBACK WizardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
