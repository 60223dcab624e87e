// Every exit code the two programs return, in one place. The README's tables are checked
// against the descriptions below by a test.
#pragma once

// lirvo-setup.exe
enum class EngineExit : int {
    Ok = 0,                  // done
    Usage = 1,               // bad command line, or a relative root
    MissingProgram = 2,      // lirvo.exe is missing from the package
    WriteFailed = 3,         // a file or folder could not be written (install rolled back)
    RegistryFailed = 4,      // the registry could not be written (install rolled back)
    ProtectedRoot = 5,       // the root lies in a protected place
    NothingInstalled = 6,    // uninstall: no installation of ours in that root
    Busy = 7,                // another install or uninstall of this user is running
    ManifestUnreadable = 8,  // uninstall: the manifest is damaged or cannot be read; nothing removed
    FilesLeft = 9,           // uninstall: some files are in use and stay; run it again later
    Cancelled = 10,          // stopped on request (install rolled back)
    Declined = 11,           // the person answered "no" to the uninstall question
};

// AILirvoSetup.exe, besides passing the engine's own code on
enum class WizardExit : int {
    Ok = 0,                 // GUI closed, or an engine was found (--engine-check)
    WindowFailed = 1,       // the window could not be created
    EngineStartFailed = 2,  // the pipe or the engine process could not be created
    NoEngine = 3,           // no engine beside the wizard and none in the payload
};

// Given for a child whose exit code cannot be read: never 0, so it never reads as success.
constexpr unsigned long kExitCodeUnknown = 0xFFFFFFFFul;

constexpr int ToInt(EngineExit code) { return static_cast<int>(code); }
constexpr int ToInt(WizardExit code) { return static_cast<int>(code); }

struct ExitCodeText {
    int code;
    const char* meaning;  // as the README's tables say it
};

// In code order.
extern const ExitCodeText kEngineExitTexts[12];
extern const ExitCodeText kWizardExitTexts[4];
