// The end of an installation, launching the installed viewer, and picking a folder.
#pragma once
#include <string>

#include "wizard_state.h"

void OnInstallFinished(WizardState& state, unsigned long exitCode);
// The viewer in the root the last installation was started for ("" before any).
std::wstring LaunchPath(const WizardState& state);
// Starts that viewer; without one, says so in the log and on the status line.
void LaunchInstalled(WizardState& state);
void BrowseForRoot(WizardState& state);

// The status line's text for an engine exit code.
const wchar_t* FinishedStatusText(unsigned long exitCode);

extern const wchar_t kDoneHeading[];
extern const wchar_t kDoneTextAfterInstall[];
