// Per-user registry changes of an install, each recorded in the undo log so that a
// rollback leaves every value and key exactly as it was before the run.
#pragma once
#include <windows.h>

#include <string>

#include "undo_log.h"

namespace lirvosetup {

// subKey is below HKEY_CURRENT_USER; an empty name is the key's default value.
LSTATUS SetRegString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                     UndoLog& log);
LSTATUS SetRegDword(const std::wstring& subKey, const std::wstring& name, DWORD value, UndoLog& log);

// Reads a string value below HKEY_CURRENT_USER; false when it is absent or not a string.
bool ReadRegString(const std::wstring& subKey, const std::wstring& name, std::wstring& value);
bool RegKeyExists(const std::wstring& subKey);

// Deletes a key below HKEY_CURRENT_USER when it has neither values nor subkeys.
void DeleteRegKeyIfEmpty(const std::wstring& subKey);

}  // namespace lirvosetup
