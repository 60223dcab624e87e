// What the wizard finds out before its window is first shown.
#pragma once
#include <string>

#include "wizard_state.h"

// Engine, package version, earlier installation, default root, first texts; ends with
// the first ShowPage.
void RunStartupProbes(WizardState& state);

// The status line for an earlier installation, with its version when known.
std::wstring AlreadyInstalledText(const std::wstring& version);
