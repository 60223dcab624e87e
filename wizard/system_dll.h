// DLLs that are not on the system's KnownDLLs list are loaded at the point of use,
// from the system directory only, never from the folder beside the installer.
#pragma once
#include <windows.h>

HMODULE LoadSystemDll(const wchar_t* name);
