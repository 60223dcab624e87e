/*
 * Loads DLLs from the system directory only, and through that calls comctl32's
 * InitCommonControlsEx for the bar classes, silently skipping registration when either the library
 * or the function is missing.
 */
#include "system_dll.h"

#include <commctrl.h>

HMODULE LoadSystemDll(const wchar_t* name) { return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

void InitProgressBarClass() {
    HMODULE comctl = LoadSystemDll(L"comctl32.dll");
    if (!comctl) return;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    if (!init) return;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    init(&icc);
}
