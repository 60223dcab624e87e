// The install command: checks, the switch to the installing page, and the worker thread.
#pragma once
#include <windows.h>

#include <string>

#include "wizard_state.h"

void StartInstall(WizardState& state);

// The window's timer that takes the engine's lines while an installation runs.
constexpr UINT_PTR kEngineOutputTimer = 1;
constexpr UINT kEngineOutputTickMs = 50;

// Takes what the worker has handed over and shows it; with the exit code in, the run ends
// (OnInstallFinished). `tick`: called from the window's timer.
void TakeEngineOutput(WizardState& state, bool tick);

// Once the window has gone: an engine that still runs is asked to stop, waited for
// (bounded, then ended) so that the staging folder can go. Traces what happened.
void StopInstallAtExit();
// How long the engine gets to roll back and exit once asked to stop.
constexpr DWORD kCancelWaitMs = 8000;

// The install arguments from the window's controls, without the engine path.
std::wstring BuildInstallArguments(WizardState& state);
