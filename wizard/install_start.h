// The install command: checks, the switch to the installing page, and the worker thread.
#pragma once
#include <string>

#include "wizard_state.h"

void StartInstall(WizardState& state);

// The install arguments from the window's controls, without the engine path.
std::wstring BuildInstallArguments(WizardState& state);
