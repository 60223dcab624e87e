// The record of one installation, kept in the install folder as a UTF-8 text file.
// Uninstalling takes back what it lists and nothing else.
#pragma once
#include <string>

#include "utf8.h"
#include <vector>

namespace lirvosetup {

inline const wchar_t kManifestName[] = L"lirvo-setup.manifest";

struct ThumbRegistration {
    std::wstring extension;     // ".dwg"
    std::wstring previousValue; // the handler that was there before ours; empty if none
};

struct Manifest {
    std::wstring appId;
    std::vector<std::wstring> files;      // plain names inside the install folder
    std::vector<std::wstring> shortcuts;  // full paths outside the install folder
    std::vector<ThumbRegistration> thumbs;
};

// Text form, one record per line, fields separated by tabs:
//   LIRVO-SETUP-MANIFEST 1
//   appid <id> | file <name> | shortcut <path> | thumb <ext> <previous>
std::string FormatManifest(const Manifest& manifest);

// False for anything that is not a manifest of this format, and for a file entry that
// is not a plain name (a separator, "." or ".."), so a damaged or edited manifest can
// never make an uninstall reach outside the install folder.
bool ParseManifest(const std::string& utf8, Manifest& out);

// A plain file name: not empty, no separator, no drive colon, not "." or "..".
bool IsPlainFileName(const std::wstring& name);


}  // namespace lirvosetup
