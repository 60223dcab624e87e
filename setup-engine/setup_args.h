// Command line of the install engine: which run is wanted and with what options.
#pragma once
#include <string>
#include <vector>

#include "product_ids.h"

namespace lirvosetup {

enum class SetupMode { Usage, PrintDefaultRoot, Install, Uninstall };


struct SetupArgs {
    SetupMode mode = SetupMode::Usage;
    std::wstring root;               // as given, not yet checked
    bool rootGiven = false;
    bool noShortcut = false;         // no start-menu shortcut
    bool noDesktop = false;          // no desktop shortcut
    bool noThumb = false;            // no CAD thumbnail handler
    // Uninstall asks first and tells the outcome in message boxes (what the uninstall
    // entry and the "卸载" item run); without it an uninstall is silent, for scripts.
    bool interactive = false;
    std::wstring appId = kDefaultAppId;
    std::vector<std::wstring> ignored;  // arguments this engine does not know
    std::wstring usageError;            // why the command line is unusable; empty when it is fine
    // Set only in the temporary copy that an uninstall started from the install
    // folder hands its work to: the handle of the pipe it reports its result on, in hex.
    std::wstring handoff;
};

// args excludes the program name (argv[0]).
SetupArgs ParseSetupArgs(const std::vector<std::wstring>& args);

// An application id that can name a registry key and a manifest field: not empty, no
// backslash, no control character (a TAB or line feed would break the manifest).
bool IsValidAppId(const std::wstring& appId);

inline const wchar_t kInteractiveSwitch[] = L"--interactive";

// The name of the internal switch that marks the temporary uninstall copy.
inline const wchar_t kHandoffSwitch[] = L"--handoff";

// The text printed for an unusable command line.
std::wstring UsageText();

}  // namespace lirvosetup
