// The private messages between an installation's worker thread and the wizard window.
#pragma once
#include <windows.h>

// Lines are waiting in the run's output queue (a wake-up; the window takes them all).
constexpr UINT kMsgEngineOutput = WM_APP + 1;
// The engine has finished; its exit code waits in the output queue with the last lines.
constexpr UINT kMsgEngineFinished = WM_APP + 2;
