// The painted left 196 pixels (at 96 DPI, scaled like the rest of the window) of the wizard:
// gradient, icon, product name, version, features.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "wizard_state.h"

void PaintSidePanel(HDC dc, const WizardState& state);

// The gradient's colour of client row y (0..469) at 96 DPI.
COLORREF SidePanelRowColor(int y);

// One text of the panel as it is drawn: where (scaled to state.dpi), in which colour and
// font, with which DrawText flags.
struct SidePanelText {
    std::wstring text;
    RECT rect;
    COLORREF color;
    HFONT font;
    UINT flags;
};

// The panel's texts from top to bottom: product name, version (when known), the four
// feature words, the two-line note.
std::vector<SidePanelText> SidePanelTexts(const WizardState& state);

// Where the application icon goes, scaled to a DPI (62, 40, 72 x 72 at 96).
RECT SidePanelIconRect(int dpi);
