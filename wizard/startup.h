// What the wizard finds out before its window is first shown.
#pragma once
#include <string>

#include "wizard_state.h"

// Locates the engine and starts its default-root query on a thread of its own, so that
// the query runs while the window and its controls are built. Called once, before the
// window is created; RunStartupProbes calls it itself when nobody has.
void BeginStartupProbes();

// Engine, package version, earlier installation, default root (the answer of the query
// begun earlier, waited for here), first texts; ends with the first ShowPage.
void RunStartupProbes(WizardState& state);

// The status line for an earlier installation, with its version when known.
std::wstring AlreadyInstalledText(const std::wstring& version);
