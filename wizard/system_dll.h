// DLLs that are not on the system's KnownDLLs list are loaded at the point of use,
// from the system directory only, never from the folder beside the installer.
#pragma once
#include <windows.h>

HMODULE LoadSystemDll(const wchar_t* name);

// Registers the progress bar's window class from the system's comctl32, which stays
// loaded for the life of the process (its window classes live there).
void InitProgressBarClass();
