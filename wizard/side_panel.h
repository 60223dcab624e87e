// The painted left 196 pixels of the wizard: gradient, icon, product name, version, features.
#pragma once
#include <windows.h>

#include "wizard_state.h"

void PaintSidePanel(HDC dc, const WizardState& state);

// The gradient's colour of client row y (0..469).
COLORREF SidePanelRowColor(int y);
