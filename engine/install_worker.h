// One run of the install engine on a worker thread; every output line and the exit code
// go to the wizard window as posted messages.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "line_splitter.h"

struct InstallJob {
    std::wstring enginePath;  // full path of lirvo-setup.exe
    std::wstring arguments;   // the install arguments, without the engine path
    HWND window = nullptr;    // receiver of every posted message
};

// Thread procedure: takes ownership of an InstallJob* and frees it.
DWORD WINAPI InstallWorker(void* job);

// Copies a line to the heap and posts it as WM_APP + 1; frees the copy when the post fails.
void PostEngineLine(HWND window, const std::wstring& line);

// "装不起来：拉不起 lirvo-setup.exe（GetLastError=N）", cut to 159 characters.
std::wstring StartFailureLine(unsigned long error);
