// Entry point of AILirvoSetup.exe: prepares the process, picks the wizard window or a
// console mode, and runs the same exit sequence for both.
#include <windows.h>

#include <string>
#include <vector>

#include "argv_split.h"

#include "cleanup.h"
#include "console_mode.h"
#include "forwarded_args.h"
#include "mode.h"
#include "startup.h"
#include "trace.h"
#include "wizard.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Never load a DLL from the folder the installer was downloaded to.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    TraceStart();

    // The system's splitting rule in plain code: the shell's DLLs are not needed this early.
    std::vector<std::wstring> words = SplitCommandLine(GetCommandLineW());
    std::vector<wchar_t*> arguments;
    for (std::wstring& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const int count = static_cast<int>(words.size());

    ModeChoice choice = ChooseMode(count, arguments.data());
    // The console modes need neither windows nor COM: a silent install does not pay for
    // loading user32 (it and everything it pulls in are delay-loaded). The wizard sets up COM
    // itself, once its window shows.
    if (choice.mode == RunMode::Gui) {
        // The wizard's slowest step before its window shows is the engine's default-root query
        // (a process start): it begins first, and runs while user32 and the window are set up.
        BeginStartupProbes();
        SetProcessDPIAware();
    }

    int result;
    if (choice.mode == RunMode::Gui) {
        ForwardedArgs = choice.forwardedArgs;
        result = RunWizard(instance);
    } else {
        result = RunConsoleMode(count, arguments.data());
    }

    CleanupStaging();
    TraceFlush();
    return result;
}
