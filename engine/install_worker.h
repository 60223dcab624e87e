// One run of the install engine on a worker thread; every output line and the exit code
// go to the wizard window as posted messages.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct InstallJob {
    std::wstring enginePath;  // full path of lirvo-setup.exe
    std::wstring arguments;   // the install arguments, without the engine path
    HWND window = nullptr;    // receiver of every posted message
};

// Thread procedure: takes ownership of an InstallJob* and frees it.
DWORD WINAPI InstallWorker(void* job);

// Copies a line to the heap and posts it as WM_APP + 1; frees the copy when the post fails.
void PostEngineLine(HWND window, const std::wstring& line);

// Splits a byte stream into lines at LF as it arrives. Each complete line loses one
// trailing CR and is converted from UTF-8; the piece after the last LF waits for more.
class EngineLineSplitter {
public:
    // Appends bytes and returns the lines they completed, in order.
    std::vector<std::wstring> Feed(const char* data, size_t size);
    // The unterminated rest, converted whole (no CR removed); empty when nothing is pending.
    bool TakeRest(std::wstring& rest);

private:
    std::string pending_;
};

// "装不起来：拉不起 lirvo-setup.exe（GetLastError=N）", cut to 159 characters.
std::wstring StartFailureLine(unsigned long error);
