// Entry point of AILirvoSetup.exe: prepares the process, picks the wizard window or a
// console mode, and runs the same exit sequence for both.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "cleanup.h"
#include "console_mode.h"
#include "forwarded_args.h"
#include "mode.h"
#include "trace.h"
#include "wizard.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Never load a DLL from the folder the installer was downloaded to.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    SetProcessDPIAware();
    TraceStart();
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) count = 0;

    ModeChoice choice = ChooseMode(count, arguments);
    int result;
    if (choice.mode == RunMode::Gui) {
        ForwardedArgs = choice.forwardedArgs;
        result = RunWizard(instance);
    } else {
        result = RunConsoleMode(count, arguments);
    }

    CleanupStaging();
    if (arguments) LocalFree(arguments);
    if (SUCCEEDED(com)) CoUninitialize();
    TraceFlush();
    return result;
}
