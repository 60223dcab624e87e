// Shell links (.lnk) through IShellLinkW and IPersistFile. COM must be initialised.
#pragma once
#include <windows.h>

#include <string>

namespace lirvosetup {

struct ShortcutSpec {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDir;
    std::wstring iconPath;
    std::wstring description;
};

// Saves the link to path (any file name; the caller renames it into place).
HRESULT SaveShortcut(const std::wstring& path, const ShortcutSpec& spec);

// The target path stored in a link; false when the file is not a readable link.
bool ReadShortcutTarget(const std::wstring& path, std::wstring& target);

}  // namespace lirvosetup
