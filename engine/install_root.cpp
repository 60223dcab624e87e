/*
 * Turns the text of the install-directory box into the root handed to the engine, and builds the
 * engine's install command line. The folder name to append comes from the leaf of DefaultRoot, and
 * a text matching InitialRoot is kept as typed. Both globals must therefore be set before
 * ResolveInstallRoot or ComposeInstallArguments is called.
 */
#include "install_root.h"

#include "forwarded_args.h"
#include "quote.h"

std::wstring DefaultRoot;
std::wstring InitialRoot;

namespace {

constexpr wchar_t kFallbackFolderName[] = L"AiLirvo";

// Strips both backslashes and slashes, though PathLeaf later splits only at backslashes.
std::wstring WithoutTrailingSeparators(std::wstring text) {
    while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    return text;
}

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Folds only A to Z; every other character must match exactly.
bool SameIgnoringAsciiCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace

std::wstring PathLeaf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    return path.substr(slash + 1);
}

std::wstring InstallFolderName() {
    std::wstring leaf = PathLeaf(DefaultRoot);
    return leaf.empty() ? std::wstring(kFallbackFolderName) : leaf;
}

std::wstring ResolveInstallRoot(const std::wstring& text) {
    const std::wstring trimmed = WithoutTrailingSeparators(text);
    if (trimmed.empty()) return {};
    // A root the wizard proposed itself (an earlier installation, say) goes through as it is.
    if (!InitialRoot.empty() && SameIgnoringAsciiCase(WithoutTrailingSeparators(InitialRoot), trimmed)) return trimmed;
    const std::wstring name = InstallFolderName();
    const std::wstring leaf = PathLeaf(trimmed);
    // With folder name Viewer, "D:\Apps\" trims to "D:\Apps", whose leaf Apps differs, so it
    // becomes "D:\Apps\Viewer"; "D:" has no leaf and becomes "D:\Viewer".
    if (!leaf.empty() && SameIgnoringAsciiCase(leaf, name)) return trimmed;
    return trimmed + L"\\" + name;
}

std::wstring ComposeInstallArguments(const std::wstring& rootText, bool startMenu, bool desktop, bool thumb) {
    // An empty resolved root still gets a quoted empty value; ForwardedArgs come last, after the
    // flags.
    std::wstring arguments = L"--install --root " + QuoteArgument(ResolveInstallRoot(rootText));
    if (!startMenu) arguments += L" --no-shortcut";
    if (!desktop) arguments += L" --no-desktop";
    if (!thumb) arguments += L" --no-thumb";
    if (!ForwardedArgs.empty()) arguments += L" " + ForwardedArgs;
    return arguments;
}
