/*
 * Reads the fixed file version from an executable's version resource and formats it as
 * major.minor.build. version.dll is loaded for each call from the system folder only and freed
 * when the call returns; if any of its three functions is missing or any step fails, the result is
 * false and the version is left untouched.
 */
#include "file_version.h"

#include <windows.h>

#include <vector>

namespace {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* name)
        : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
    ~SystemLibrary() {
        if (module_) FreeLibrary(module_);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    template <typename Function>
    Function Find(const char* name) const {
        // After a failed load every lookup gives nullptr, so the caller only has to check the
        // functions.
        return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_;
};

}  // namespace

bool ReadFileVersion(const std::wstring& path, FileVersion& version) {
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    const SystemLibrary library(L"version.dll");
    const auto getSize = library.Find<SizeFn>("GetFileVersionInfoSizeW");
    const auto getInfo = library.Find<InfoFn>("GetFileVersionInfoW");
    const auto query = library.Find<QueryFn>("VerQueryValueW");
    if (!getSize || !getInfo || !query) return false;
    DWORD ignored = 0;
    const DWORD size = getSize(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<BYTE> data(size);
    if (!getInfo(path.c_str(), 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root block "\\" holds VS_FIXEDFILEINFO; an answer shorter than that struct is refused.
    if (!query(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info || length < sizeof(*info))
        return false;
    version.ms = info->dwFileVersionMS;
    version.ls = info->dwFileVersionLS;
    return true;
}

std::wstring VersionText(const FileVersion& version) {
    // The low half of ls is left out: ms 0x00020005 and ls 0x001F0007 give 2.5.31.
    return std::to_wstring(version.ms >> 16) + L"." + std::to_wstring(version.ms & 0xFFFF) + L"." +
           std::to_wstring(version.ls >> 16);
}
