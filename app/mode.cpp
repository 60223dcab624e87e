/*
 * ChooseMode first scans for any exact "--gui". When one is present, it builds forwardedArgs from
 * every other argument, each quoted and space-separated in order. The window is chosen when no
 * argument follows the program path or when "--gui" appears anywhere.
 */
#include "mode.h"

#include <cwchar>

#include "quote.h"

bool IsGuiSwitch(const wchar_t* argument) { return argument && std::wcscmp(argument, L"--gui") == 0; }

ModeChoice ChooseMode(int count, const wchar_t* const* arguments) {
    ModeChoice choice;
    bool guiSwitch = false;
    for (int i = 1; i < count; ++i)
        if (IsGuiSwitch(arguments[i])) guiSwitch = true;

    if (guiSwitch) {
        for (int i = 1; i < count; ++i) {
            if (IsGuiSwitch(arguments[i])) continue;
            if (!choice.forwardedArgs.empty()) choice.forwardedArgs += L' ';
            choice.forwardedArgs += QuoteArgument(arguments[i]);
        }
    }
    choice.mode = (count < 2 || guiSwitch) ? RunMode::Gui : RunMode::Console;
    return choice;
}
