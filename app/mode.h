// The choice between the wizard window and a console mode, made from the split
// command line (index 0, the program path, included).
#pragma once
#include <string>

enum class RunMode { Gui, Console };

struct ModeChoice {
    RunMode mode = RunMode::Gui;
    std::wstring forwardedArgs;  // only for the GUI: every argument but --gui, quoted
};

// True only for "--gui" exactly: five code units, case-sensitive.
bool IsGuiSwitch(const wchar_t* argument);

ModeChoice ChooseMode(int count, const wchar_t* const* arguments);
