// Moving between the five pages, the bottom buttons, and the ready page's summary.
#pragma once
#include <string>

#include "wizard_state.h"

void ShowPage(WizardState& state);

// The control that gets the keyboard focus on the current page: the directory box on the
// location page, the next button where it is usable, else cancel; the first of them
// that is shown and enabled, or the window itself.
HWND FocusTarget(const WizardState& state);
// Moves on a page. On the ready page it moves nowhere and returns true: the window starts
// the installation then.
bool OnNext(WizardState& state);
void OnBack(WizardState& state);
void SetRunning(bool running);
void BuildSummary(WizardState& state);

// The summary text for a resolved root and the three boxes.
std::wstring SummaryText(const std::wstring& resolvedRoot, bool desktop, bool startMenu, bool thumb);

// Reads a control's text into a buffer of 4096 units (at most 4095 characters).
std::wstring ReadControlText(HWND control);
// Sets the status line's text through ActiveWizard.
void SetStatusText(const std::wstring& text);
