// Pure rules about install paths: normalisation, containment and the protected places.
#pragma once
#include <string>
#include <vector>

namespace lirvosetup {

// A path that names its drive (X:\...) or its server share (\\server\share...);
// everything else ("dir", "X:dir", "\dir") depends on the current directory or drive.
bool IsFullyQualified(const std::wstring& path);

// The canonical form of a fully qualified path: "\\?\" prefix removed, slashes turned
// into backslashes, repeated separators, "." and ".." resolved, trailing dots and spaces
// of each component dropped (Windows ignores them), drive letter in upper case, and no
// trailing separator except for a drive root ("C:\"). Empty when the path is not fully
// qualified or names no usable share.
std::wstring NormalizeFullPath(const std::wstring& path);

// Both arguments normalised. True when path is base itself or lies below it; compared
// without case and only at component boundaries (C:\Windows2 is not inside C:\Windows).
bool IsSameOrInside(const std::wstring& path, const std::wstring& base);

// A normalised path that is a drive root ("C:\") or a bare share (\\server\share).
bool IsBareRoot(const std::wstring& normalizedPath);

struct ProtectedPlace {
    std::wstring name;  // shown to the user
    std::wstring path;  // normalised
};

// The name of the protected place that normalizedRoot lies in, or empty when it is
// free to use. A bare root is always protected.
std::wstring FindProtectedPlace(const std::wstring& normalizedRoot, const std::vector<ProtectedPlace>& places);

// A folder the registry gives, once expanded, that can be used as it stands: fully
// qualified, already in the canonical form of NormalizeFullPath (a trailing separator
// aside) and with no variable left unexpanded. Anything else is left to the shell to read.
bool IsPlainFolderValue(const std::wstring& expanded);

// Equality without case, as the file system compares names.
bool SamePathText(const std::wstring& a, const std::wstring& b);

}  // namespace lirvosetup
