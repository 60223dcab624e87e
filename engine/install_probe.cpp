/*
 * Answers start-up questions from the forwarded arguments, the per-user registry and file version
 * resources. FindOptionIn splits argument text and walks it once, stepping over the values of
 * options that take one. FindForwardedOption and ApplicationId apply that walk to ForwardedArgs,
 * and ProbeExistingInstall uses the resulting id to name the uninstall key it reads.
 */
#include "install_probe.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "file_version.h"
#include "forwarded_args.h"
#include "product_ids.h"
#include "quote.h"

namespace {

// Room for 4095 UTF-16 characters plus a NUL; a longer InstallLocation makes the query fail, so it
// reads as no installation.
constexpr DWORD kLocationBytes = 8192;

}  // namespace

// The engine's options that take the next argument as their value; that value is never
// read as an option, whatever it looks like.
bool TakesValue(const std::wstring& argument) {
    return argument == L"--root" || argument == L"--appid" || argument == L"--handoff";
}

std::wstring FindOptionIn(const std::wstring& text, const std::wstring& name) {
    const std::vector<std::wstring> arguments = SplitArguments(text);
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A matching last argument has no value, so it yields empty instead of reading past the
        // end.
        if (arguments[i] == name) return i + 1 < arguments.size() ? arguments[i + 1] : std::wstring();
        // In "--root --appid --appid real" the first --appid is stepped over as the root's value,
        // and the second yields "real".
        if (TakesValue(arguments[i])) ++i;
    }
    return {};
}

std::wstring FindForwardedOption(const std::wstring& name) { return FindOptionIn(ForwardedArgs, name); }

std::wstring ApplicationId() {
    std::wstring id = FindForwardedOption(L"--appid");
    return id.empty() ? std::wstring(kDefaultAppId) : id;
}

std::wstring ProbeExistingInstall() {
    const std::wstring subKey = std::wstring(kUninstallKeyBase) + ApplicationId();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};

    std::vector<wchar_t> buffer(kLocationBytes / sizeof(wchar_t), L'\0');
    DWORD type = 0;
    DWORD size = kLocationBytes;
    const LSTATUS status = RegQueryValueExW(key, L"InstallLocation", nullptr, &type,
                                            reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // A value stored without its terminating NUL fills the buffer; never read past it.
    return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

std::wstring FileVersionText(const std::wstring& path) {
    FileVersion version;
    return ReadFileVersion(path, version) ? VersionText(version) : std::wstring();
}
