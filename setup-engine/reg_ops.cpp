/*
 * Writes values below HKEY_CURRENT_USER and records in an UndoLog how to undo each step: every key
 * level the write had to create, then each value with what it held before. SetRegValues opens or
 * creates the key once through CreateKeyChain and writes each value through SetValueOfKey, and the
 * single-value helpers wrap it. Reads, existence checks and empty-key removal record nothing.
 */
#include "reg_ops.h"

#include <vector>

namespace lirvosetup {
namespace {

// Opens subKey for writing, creating every missing level; created levels are recorded.
LSTATUS CreateKeyChain(const std::wstring& subKey, UndoLog& log, HKEY& key) {
    size_t pos = 0;
    for (;;) {
        size_t next = subKey.find(L'\\', pos);
        // Each pass opens one more prefix from the hive root, so Software\X\a opens Software, then
        // Software\X, then Software\X\a.
        std::wstring level = subKey.substr(0, next);
        DWORD disposition = 0;
        HKEY h = nullptr;
        LSTATUS st = RegCreateKeyExW(HKEY_CURRENT_USER, level.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                     &h, &disposition);
        if (st != ERROR_SUCCESS) return st;
        // Only levels this call created are recorded, outermost first; keys that already existed
        // get no entry.
        if (disposition == REG_CREATED_NEW_KEY) {
            log.Record(L"注册表项 HKCU\\" + level,
                       [level] { return RegDeleteKeyW(HKEY_CURRENT_USER, level.c_str()) == ERROR_SUCCESS; });
        }
        // Intermediate handles are closed; the last one goes to the caller, who must close it.
        if (next == std::wstring::npos) {
            key = h;
            return ERROR_SUCCESS;
        }
        RegCloseKey(h);
        pos = next + 1;
    }
}

// Sets one value of an open key; what it held before is recorded.
LSTATUS SetValueOfKey(HKEY key, const std::wstring& subKey, const std::wstring& name, DWORD type, const BYTE* data,
                      DWORD size, UndoLog& log) {
    DWORD oldType = 0, oldSize = 0;
    // This first query only sizes the old data; oldSize stays 0 when the value is absent.
    bool hadOld = RegQueryValueExW(key, name.c_str(), nullptr, &oldType, nullptr, &oldSize) == ERROR_SUCCESS;
    std::vector<BYTE> oldData(oldSize);
    if (hadOld && oldSize > 0 &&
        RegQueryValueExW(key, name.c_str(), nullptr, &oldType, oldData.data(), &oldSize) != ERROR_SUCCESS)
        return ERROR_CANTREAD;  // a value we could not restore is never overwritten
    // The copy is cut to the byte count the second query reported.
    oldData.resize(oldSize);

    LSTATUS st = RegSetValueExW(key, name.c_str(), 0, type, data, size);
    if (st != ERROR_SUCCESS) return st;
    // The undo reopens the key by path, because SetRegValues has closed this handle by then, and
    // either restores the old type and bytes or deletes the value when there was none.
    log.Record(L"注册表值 HKCU\\" + subKey + L" " + name, [subKey, name, hadOld, oldType, oldData] {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
        LSTATUS r = hadOld ? RegSetValueExW(k, name.c_str(), 0, oldType, oldData.empty() ? nullptr : oldData.data(),
                                            static_cast<DWORD>(oldData.size()))
                           : RegDeleteValueW(k, name.c_str());
        RegCloseKey(k);
        return r == ERROR_SUCCESS;
    });
    return ERROR_SUCCESS;
}

}  // namespace

RegValue RegValue::String(const std::wstring& name, const std::wstring& text) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The terminating null is included, so "v" gives (1 + 1) * 2 = 4 bytes.
    return {name, REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

RegValue RegValue::Dword(const std::wstring& name, DWORD number) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&number);
    return {name, REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof(number))};
}

LSTATUS SetRegValues(const std::wstring& subKey, const std::vector<RegValue>& values, UndoLog& log,
                     size_t& failed) {
    failed = 0;
    // With no values, no key is opened or created and nothing is logged.
    if (values.empty()) return ERROR_SUCCESS;
    HKEY key = nullptr;
    LSTATUS st = CreateKeyChain(subKey, log, key);
    if (st != ERROR_SUCCESS) return st;
    // failed doubles as the loop index, so it ends at values.size() on success or stays at the
    // value that failed.
    for (; failed < values.size(); ++failed) {
        const RegValue& v = values[failed];
        st = SetValueOfKey(key, subKey, v.name, v.type, v.data.data(), static_cast<DWORD>(v.data.size()), log);
        if (st != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return st;
}

LSTATUS SetRegString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value,
                     UndoLog& log) {
    size_t failed = 0;
    return SetRegValues(subKey, {RegValue::String(name, value)}, log, failed);
}

LSTATUS SetRegDword(const std::wstring& subKey, const std::wstring& name, DWORD value, UndoLog& log) {
    size_t failed = 0;
    return SetRegValues(subKey, {RegValue::Dword(name, value)}, log, failed);
}

bool ReadRegString(const std::wstring& subKey, const std::wstring& name, std::wstring& value, bool keepUnexpanded) {
    value.clear();
    // Without RRF_NOEXPAND, RegGetValueW accepts an expandable string under RRF_RT_REG_SZ and
    // returns it expanded.
    const DWORD flags = keepUnexpanded ? RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND : RRF_RT_REG_SZ;
    DWORD type = 0, size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.empty() ? nullptr : name.c_str(), flags, &type, nullptr,
                     &size) != ERROR_SUCCESS)
        return false;
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.empty() ? nullptr : name.c_str(), flags, &type,
                     buffer.data(), &size) != ERROR_SUCCESS)
        return false;
    // The buffer has one spare character beyond the reported size, and wcsnlen cuts off the
    // trailing nulls.
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    value = buffer;
    return true;
}

bool RegKeyExists(const std::wstring& subKey) {
    HKEY k = nullptr;
    // Any open failure, including denied access, reads as absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

void DeleteRegKeyIfEmpty(const std::wstring& subKey) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    DWORD subKeys = 0, values = 0;
    LSTATUS st = RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                  nullptr, nullptr, nullptr);
    RegCloseKey(k);
    // A failed query or delete is ignored, so a key that cannot be inspected is left in place.
    if (st == ERROR_SUCCESS && subKeys == 0 && values == 0) RegDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str());
}

}  // namespace lirvosetup
