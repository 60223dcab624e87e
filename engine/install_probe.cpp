#include "install_probe.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "forwarded_args.h"
#include "quote.h"

namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kDefaultApplicationId[] = L"AI澜眸";
constexpr DWORD kLocationBytes = 8192;

// version.dll is not a KnownDLL, so it is not imported: it is loaded from the system
// folder when a version is read, never from the folder the wizard was started in.
class VersionLibrary {
public:
    VersionLibrary() : module_(LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (!module_) return;
        getSize_ = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(module_, "GetFileVersionInfoSizeW")));
        getInfo_ = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(module_, "GetFileVersionInfoW")));
        query_ = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(module_, "VerQueryValueW")));
    }
    ~VersionLibrary() {
        if (module_) FreeLibrary(module_);
    }
    VersionLibrary(const VersionLibrary&) = delete;
    VersionLibrary& operator=(const VersionLibrary&) = delete;

    bool usable() const { return getSize_ && getInfo_ && query_; }
    DWORD GetFileVersionInfoSize(const wchar_t* path) const { return getSize_(path, nullptr); }
    BOOL GetFileVersionInfo(const wchar_t* path, DWORD size, void* data) const { return getInfo_(path, 0, size, data); }
    BOOL VerQueryValue(const void* block, const wchar_t* subBlock, void** value, UINT* length) const {
        return query_(block, subBlock, value, length);
    }

private:
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    HMODULE module_;
    SizeFn getSize_ = nullptr;
    InfoFn getInfo_ = nullptr;
    QueryFn query_ = nullptr;
};

}  // namespace

// The engine's options that take the next argument as their value; that value is never
// read as an option, whatever it looks like.
bool TakesValue(const std::wstring& argument) {
    return argument == L"--root" || argument == L"--appid" || argument == L"--handoff";
}

std::wstring FindOptionIn(const std::wstring& text, const std::wstring& name) {
    const std::vector<std::wstring> arguments = SplitArguments(text);
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name) return i + 1 < arguments.size() ? arguments[i + 1] : std::wstring();
        if (TakesValue(arguments[i])) ++i;
    }
    return {};
}

std::wstring FindForwardedOption(const std::wstring& name) { return FindOptionIn(ForwardedArgs, name); }

std::wstring ApplicationId() {
    std::wstring id = FindForwardedOption(L"--appid");
    return id.empty() ? std::wstring(kDefaultApplicationId) : id;
}

std::wstring ProbeExistingInstall() {
    const std::wstring subKey = std::wstring(kUninstallKey) + ApplicationId();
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

std::wstring VersionTextOf(uint32_t fileVersionMs, uint32_t fileVersionLs) {
    return std::to_wstring(HIWORD(fileVersionMs)) + L"." + std::to_wstring(LOWORD(fileVersionMs)) + L"." +
           std::to_wstring(HIWORD(fileVersionLs));
}

std::wstring FileVersionText(const std::wstring& path) {
    const VersionLibrary version;
    if (!version.usable()) return {};
    const DWORD size = version.GetFileVersionInfoSize(path.c_str());
    if (size == 0) return {};
    std::vector<BYTE> data(size, 0);
    if (!version.GetFileVersionInfo(path.c_str(), size, data.data())) return {};
    void* block = nullptr;
    UINT length = 0;
    if (!version.VerQueryValue(data.data(), L"\\", &block, &length) || !block) return {};
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    return VersionTextOf(info->dwFileVersionMS, info->dwFileVersionLS);
}
