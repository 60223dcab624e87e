// A DLL that tests plant under the name of a system DLL beside a program: when any
// process loads it, its DllMain leaves a marker file "<its own file name>.loaded" in the
// folder named by LIRVO_PLANTED_MARKERS (else beside itself). It links nothing but
// kernel32 and has no C runtime, so that it loads under any name but kernel32's.
#include <windows.h>

namespace {

// Appends src to dst (capacity cap, counting the terminating NUL). The kernel's string
// calls, not loops: the compiler would turn a copy loop into a C runtime call.
bool Append(wchar_t* dst, int cap, const wchar_t* src) {
    if (lstrlenW(dst) + lstrlenW(src) >= cap) return false;
    lstrcatW(dst, src);
    return true;
}

void LeaveMarker(HMODULE self) {
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, own, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    DWORD nameStart = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (own[i] == L'\\' || own[i] == L'/') nameStart = i + 1;
    }

    wchar_t marker[2 * MAX_PATH];
    const DWORD folder = GetEnvironmentVariableW(L"LIRVO_PLANTED_MARKERS", marker, MAX_PATH);
    if (folder == 0 || folder >= MAX_PATH) {
        lstrcpynW(marker, own, static_cast<int>(nameStart) + 1);
    } else if (!Append(marker, 2 * MAX_PATH, L"\\")) {
        return;
    }
    if (!Append(marker, 2 * MAX_PATH, own + nameStart) || !Append(marker, 2 * MAX_PATH, L".loaded")) return;

    HANDLE file = CreateFileW(marker, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, own, length * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI PlantedDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMarker(instance);
    return TRUE;
}
