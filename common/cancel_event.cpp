/*
 * Turns a handle into the decimal text an environment variable carries and parses that text back,
 * refusing anything that is not plain digits. It also builds a Unicode environment block in which
 * one variable appears exactly once, with the given value.
 */
#include "cancel_event.h"

#include <cstdint>
#include <cwchar>

std::wstring HandleValueText(HANDLE handle) {
    return std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

HANDLE ParseHandleValue(const std::wstring& text) {
    // UINTPTR_MAX has at most 20 decimal digits, so longer text cannot fit and is refused before
    // parsing.
    if (text.empty() || text.size() > 20) return nullptr;
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return nullptr;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // The bound is checked before multiplying, so value never passes UINTPTR_MAX. With 64-bit
        // pointers, 18446744073709551616 fails at its last digit: 1844674407370955161 exceeds
        // (UINTPTR_MAX-6)/10.
        if (value > (UINTPTR_MAX - digit) / 10) return nullptr;
        value = value * 10 + digit;
    }
    if (value == 0) return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

std::wstring EnvironmentBlockWith(const wchar_t* block, const std::wstring& name, const std::wstring& value) {
    std::wstring result;
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
        const size_t length = wcslen(entry);
        // An entry matches only when the name is followed directly by '=', compared without regard
        // to case. A longer name sharing the prefix is kept.
        const bool same = length > name.size() && entry[name.size()] == L'=' &&
                          _wcsnicmp(entry, name.c_str(), name.size()) == 0;
        if (same) continue;
        result.append(entry, length);
        result.push_back(L'\0');
    }
    // The new entry always goes last, followed by the block's closing extra NUL.
    result += name + L"=" + value;
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}
