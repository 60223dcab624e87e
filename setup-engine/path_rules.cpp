/*
 * Purely textual rules used to vet an install root: a path is split into components, cleaned and
 * rebuilt in one canonical form, then compared without case, at component boundaries, against
 * protected places. Nothing here touches the file system.
 */
#include "path_rules.h"

#include <windows.h>

namespace lirvosetup {
namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::wstring TrimDotsAndSpaces(std::wstring part) {
    // "." and ".." are kept so NormalizeFullPath can still resolve them; any other name loses
    // trailing dots and spaces, so "Windows. . " becomes "Windows".
    if (part == L"." || part == L"..") return part;
    while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
    return part;
}

// Every separator closes a part, so doubled or trailing separators give empty parts: a, two
// separators, b and a trailing separator give a, empty, b, empty.
std::vector<std::wstring> SplitParts(const std::wstring& text) {
    std::vector<std::wstring> parts;
    std::wstring current;
    for (wchar_t c : text) {
        if (IsSep(c)) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

}  // namespace

bool IsFullyQualified(const std::wstring& path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSep(path[2])) return true;
    return path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]);
}

bool SamePathText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring NormalizeFullPath(const std::wstring& input) {
    std::wstring path = input;
    // The long-path prefixes name the same places.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0 || path.rfind(L"\\\\.\\UNC\\", 0) == 0) {
        path = L"\\\\" + path.substr(8);
    } else if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) {
        path = path.substr(4);
    }
    if (!IsFullyQualified(path)) return {};

    std::wstring prefix;
    std::vector<std::wstring> rest;
    if (path[1] == L':') {
        prefix = std::wstring(1, static_cast<wchar_t>(towupper(path[0]))) + L":";
        // substr(3) skips the drive letter, the colon and the separator that IsFullyQualified
        // guaranteed.
        rest = SplitParts(path.substr(3));
    } else {
        std::vector<std::wstring> parts = SplitParts(path.substr(2));
        // \\server\share: both names are needed, and a share is never "." or "..".
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return {};
        std::wstring server = TrimDotsAndSpaces(parts[0]);
        std::wstring share = TrimDotsAndSpaces(parts[1]);
        if (server.empty() || share.empty() || server == L"." || server == L".." || share == L"." ||
            share == L"..")
            return {};
        prefix = L"\\\\" + server + L"\\" + share;
        rest.assign(parts.begin() + 2, parts.end());
    }

    std::vector<std::wstring> kept;
    for (const std::wstring& raw : rest) {
        std::wstring part = TrimDotsAndSpaces(raw);
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            // A ".." at the top stops at the drive or share: C:\..\..\Windows gives C:\Windows.
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    if (kept.empty()) return prefix[1] == L':' ? prefix + L"\\" : prefix;
    std::wstring out = prefix;
    for (const std::wstring& part : kept) out += L"\\" + part;
    return out;
}

bool IsSameOrInside(const std::wstring& path, const std::wstring& base) {
    if (base.empty() || path.size() < base.size()) return false;
    if (!SamePathText(path.substr(0, base.size()), base)) return false;
    if (path.size() == base.size()) return true;
    // Requires a separator right after the base, so C:\Windows2 fails against C:\Windows at index
    // 10, while a base ending in a separator, such as C:\, takes any path on that drive.
    return base.back() == L'\\' || path[base.size()] == L'\\';
}

bool IsBareRoot(const std::wstring& normalizedPath) {
    if (normalizedPath.size() == 3 && normalizedPath[1] == L':' && normalizedPath[2] == L'\\') return true;
    if (normalizedPath.rfind(L"\\\\", 0) == 0) {
        // \\server\share has exactly one separator after the server name.
        return normalizedPath.find(L'\\', 2) == normalizedPath.rfind(L'\\');
    }
    return false;
}

std::wstring FindProtectedPlace(const std::wstring& normalizedRoot, const std::vector<ProtectedPlace>& places) {
    // Bare roots are refused under a fixed name before the list is consulted; after that, the
    // first matching place in list order wins.
    if (IsBareRoot(normalizedRoot)) return L"磁盘根目录";
    for (const ProtectedPlace& place : places) {
        if (!place.path.empty() && IsSameOrInside(normalizedRoot, place.path)) return place.name;
    }
    return {};
}

bool IsPlainFolderValue(const std::wstring& expanded) {
    if (expanded.find(L'%') != std::wstring::npos) return false;
    std::wstring value = expanded;
    while (value.size() > 3 && value.back() == L'\\') value.pop_back();
    const std::wstring normal = NormalizeFullPath(value);
    return !normal.empty() && normal == value;
}

}  // namespace lirvosetup
