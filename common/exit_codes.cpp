/*
 * Gives each exit code of the engine and of the wizard its meaning as text, so a test can match
 * every row against the README's tables; a meaning changed here must change there word for word,
 * or that test fails.
 */
#include "exit_codes.h"

// Row i must carry code i, with no gaps: the test checks this and looks rows up as
// kEngineExitTexts[ToInt(code)].
const ExitCodeText kEngineExitTexts[12] = {
    {0, "done"},
    {1, "bad command line or relative root"},
    {2, "`lirvo.exe` missing from the package"},
    {3, "a file or folder could not be written (install rolled back)"},
    {4, "the registry could not be written (install rolled back)"},
    {5, "the root lies in a protected place (the Windows folder, the program-files folders, ProgramData, a bare drive)"},
    {6, "nothing of ours is installed in that root"},
    {7, "another install or uninstall of this user is running"},
    {8, "the manifest is damaged or unreadable: nothing was removed"},
    {9, "some files are in use and stay, with the manifest, the engine and the uninstall entry: run the uninstall again later"},
    {10, "stopped on request (install rolled back)"},
    {11, "the uninstall question was answered with No"},
};

const ExitCodeText kWizardExitTexts[4] = {
    {0, "GUI closed; `--engine-check`: an engine was found"},
    {1, "the window could not be created"},
    {2, "passthrough: the pipe or the engine process could not be created"},
    {3, "`--engine-check` or passthrough: no engine beside the wizard nor in the payload"},
};
