// Fonts and every child control of the five pages, and the helpers that put text into them.
#pragma once
#include <windows.h>

#include <string>

#include "wizard_state.h"

// The work of WM_CREATE: fonts, controls, then the start-up probes.
// The title of each of the five pages.
const wchar_t* PageTitle(int page);

void CreateWizardControls(WizardState& state);

// A left-aligned STATIC child of the wizard window with the given font. Like every control,
// it is placed in 96-DPI pixels that are scaled to the window's DPI (state.dpi).
HWND CreateLabel(WizardState& state, const wchar_t* text, int x, int y, int width, int height, HFONT font, int id);

// Adds one line at the end of the log box and moves the progress bar.
void AppendLogLine(const std::wstring& text);

// The text a log box holds after appending a line to `current` (no line break before the first).
std::wstring LogTextAfterAppend(const std::wstring& current, const std::wstring& line);
