#include "install_probe.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "file_version.h"
#include "forwarded_args.h"
#include "product_ids.h"

namespace {

constexpr DWORD kLocationBytes = 8192;

}  // namespace

std::wstring FindOptionIn(const std::wstring& text, const std::wstring& name) {
    if (name.size() > text.size()) return {};
    const size_t match = text.find(name);
    if (match == std::wstring::npos) return {};
    size_t i = match + name.size();
    while (i < text.size() && text[i] == L' ') ++i;
    if (i >= text.size()) return {};
    if (text[i] == L'"') {
        if (i + 1 >= text.size()) return {};
        const size_t close = text.find(L'"', i + 1);
        if (close == std::wstring::npos) return {};
        return text.substr(i + 1, close - i - 1);
    }
    const size_t end = text.find(L' ', i);
    return text.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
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
