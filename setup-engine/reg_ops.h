// Per-user registry changes of an install, each recorded in the undo log so that a
// rollback leaves every value and key exactly as it was before the run.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "undo_log.h"

namespace lirvosetup {

// subKey is below HKEY_CURRENT_USER; an empty name is the key's default value.
struct RegValue {
    std::wstring name;
    DWORD type = REG_SZ;
    std::vector<BYTE> data;

    static RegValue String(const std::wstring& name, const std::wstring& text);
    static RegValue Dword(const std::wstring& name, DWORD number);
};

// Sets several values of one key in order, opening (and if need be creating) the key once;
// each value is recorded on its own. On failure, failed is the index of the value that was
// not written (0 also when the key itself could not be opened; values.size() on success);
// later ones are not tried.
LSTATUS SetRegValues(const std::wstring& subKey, const std::vector<RegValue>& values, UndoLog& log,
                     size_t& failed);
LSTATUS SetRegString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                     UndoLog& log);
LSTATUS SetRegDword(const std::wstring& subKey, const std::wstring& name, DWORD value, UndoLog& log);

// Reads a string value below HKEY_CURRENT_USER; false when it is absent or not a string.
// A REG_EXPAND_SZ value comes expanded with this process's environment, or with
// keepUnexpanded as stored, its variables left for the caller.
bool ReadRegString(const std::wstring& subKey, const std::wstring& name, std::wstring& value,
                   bool keepUnexpanded = false);
bool RegKeyExists(const std::wstring& subKey);

// Deletes a key below HKEY_CURRENT_USER when it has neither values nor subkeys.
void DeleteRegKeyIfEmpty(const std::wstring& subKey);

}  // namespace lirvosetup
