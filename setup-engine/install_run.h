#pragma once
#include "setup_args.h"

namespace lirvosetup {

// The names of the steps an install goes through, also the values LIRVO_X05_FAIL_AT
// understands: dir, copy, manifest, entry, startmenu, desktop, thumb, uninstlink.
int RunInstall(const SetupArgs& args);

inline const wchar_t kShortcutName[] = L"AI 澜眸.lnk";
inline const wchar_t kUninstallItemName[] = L"卸载.lnk";
inline const wchar_t kEngineName[] = L"lirvo-setup.exe";

}  // namespace lirvosetup
