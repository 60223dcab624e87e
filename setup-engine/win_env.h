// The places of this machine and this user that the engine needs.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "paths.h"
#include <vector>

#include "path_rules.h"

namespace lirvosetup {

// SHGetKnownFolderPath; empty when the folder is unknown.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);

// The user's local application-data folder (FOLDERID_LocalAppData); empty when unknown.
std::wstring LocalAppDataPath();

// The per-user default install root: local application data + \Programs\AiLirvo.
std::wstring DefaultInstallRoot();


// A normalised path with 8.3 short names in its existing part replaced by long ones,
// so C:\PROGRA~1\x compares equal to C:\Program Files\x.
std::wstring ResolveLongNames(const std::wstring& normalizedPath);

// Where a normalised path really leads: its nearest existing ancestor resolved through
// links, junctions and drive aliases (GetFinalPathNameByHandleW), with the part that does
// not exist yet appended. Empty when nothing of it can be opened.
std::wstring RealLocation(const std::wstring& normalizedPath);

// The Windows folder, both program-files folders (and the 64-bit one), and the
// all-users program data folder, normalised.
std::vector<ProtectedPlace> ProtectedPlaces();

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

}  // namespace lirvosetup
