/*
 * Builds the fixtures the engine tests share. Package copies a built engine and the product files
 * into a temporary folder. RunEngine starts that engine with argument text from InstallArgs or
 * UninstallArgs. The registry, shortcut and Snapshot helpers then read back what a run left under
 * HKEY_CURRENT_USER, in the shell folders and in the target folder. InstallCleanup and
 * EmptyTrashOf remove those traces, so tests running in one user profile do not see each other's
 * installs. ReadString and ReadDword both go through ReadValues, which reads the whole key on
 * every call.
 */
#include "engine_fixture.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

using namespace testsupport;

namespace enginetest {

const wchar_t* const kPackageFiles[] = {L"lirvo.exe", L"lirvothumb.dll", L"使用说明.txt", L"使用说明.html"};
const wchar_t kThumbClsidKey[] = L"Software\\Classes\\CLSID\\{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}";

// With the Faults build, the test engine is copied under the shipped engine's name that Engine()
// returns, so tests start either build the same way. With withViewer false, lirvo.exe is left out
// of the package. Copy failures are EXPECT checks, so construction goes on and the test's later
// checks show the consequences.
Package::Package(bool withViewer, EngineBuild build) : dir(std::make_unique<TempDir>(L"pkg")) {
    const wchar_t* engine = build == EngineBuild::Faults ? L"tests\\lirvo-setup-faults.exe" : L"product\\lirvo-setup.exe";
    EXPECT_TRUE(CopyTo(BuildPath(engine), Engine())) << "engine not built";
    for (const wchar_t* name : kPackageFiles) {
        if (!withViewer && std::wstring(name) == L"lirvo.exe") continue;
        EXPECT_TRUE(CopyTo(BuildPath(std::wstring(L"product\\") + name), *dir / name)) << "product file missing";
    }
}

// Both build the switch text the engine parses, with root and appId each passed through Arg.
std::wstring InstallArgs(const std::wstring& root, const std::wstring& appId) {
    return L"--install --root " + Arg(root) + L" --appid " + Arg(appId);
}
std::wstring UninstallArgs(const std::wstring& root, const std::wstring& appId) {
    return L"--uninstall --root " + Arg(root) + L" --appid " + Arg(appId);
}

RunResult RunEngine(const std::wstring& engine, const std::wstring& args, const RunOptions& options) {
    RunOptions o = options;
    // A fault switch left in the test's own environment must not leak into the engine.
    bool setsFault = false;
    // A LIRVO_X05_FAIL_AT entry with no value is appended only when the caller's overrides do not
    // already name the variable. A test that sets it on purpose, as
    // TheShippedEngineKnowsNoFaultSwitch does with "copy,entry", keeps its own value.
    for (const auto& e : o.env) setsFault = setsFault || e.first == L"LIRVO_X05_FAIL_AT";
    if (!setsFault) o.env.push_back({L"LIRVO_X05_FAIL_AT", std::nullopt});
    return Run(Arg(engine) + L" " + args, o);
}

std::wstring UniqueAppId() {
    // The counter is shared by the whole process and raised atomically, so threads get distinct
    // ids, and the process id keeps separate test processes apart. For example, process 4120
    // yields LirvoTest澜4120_1 and then LirvoTest澜4120_2, each with a non-ASCII character in the
    // registry key name.
    static LONG counter = 0;
    return L"LirvoTest澜" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(InterlockedIncrement(&counter));
}

std::wstring UninstallKey(const std::wstring& appId) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + appId;
}

bool KeyExists(const std::wstring& subKey) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

RegValues ReadValues(const std::wstring& subKey) {
    RegValues values;
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return values;
    // Each value takes two calls. The first passes no data buffer and learns the size; the second
    // fills a string of that size. nameLen is reset before the second call because the first call
    // overwrote it with the name's length. The loop stops at the first index that does not
    // succeed.
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLen = 512, type = 0, size = 0;
        if (RegEnumValueW(k, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::string data(size, '\0');
        nameLen = 512;
        RegEnumValueW(k, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // Shrinks to the size reported by the second call. The bytes are kept raw, so a REG_SZ
        // keeps any terminator it was stored with.
        data.resize(size);
        values[std::wstring(name, nameLen)] = {type, data};
    }
    RegCloseKey(k);
    return values;
}

std::wstring ReadString(const std::wstring& subKey, const std::wstring& name) {
    RegValues v = ReadValues(subKey);
    auto it = v.find(name);
    // A value that is absent or of another type yields the visible marker "<missing>" rather than
    // an empty string, so it never matches an expected empty value.
    if (it == v.end() || it->second.type != REG_SZ) return L"<missing>";
    // The raw bytes are read as UTF-16 using size / 2 characters, and trailing NULs are trimmed.
    // For example, "1.2.3" stored with its terminator is 12 bytes, which gives 6 characters and
    // then "1.2.3".
    std::wstring s(reinterpret_cast<const wchar_t*>(it->second.data.data()), it->second.data.size() / 2);
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
}

DWORD ReadDword(const std::wstring& subKey, const std::wstring& name, DWORD missing) {
    RegValues v = ReadValues(subKey);
    auto it = v.find(name);
    // Anything other than a 4-byte REG_DWORD returns the missing value, which defaults to
    // 0xFFFFFFFF.
    if (it == v.end() || it->second.type != REG_DWORD || it->second.data.size() != 4) return missing;
    return *reinterpret_cast<const DWORD*>(it->second.data.data());
}

void WriteString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // An empty name maps to nullptr, which writes the key's default value, as ThumbSlotKey slots
    // are read. The size is in bytes and includes the terminator, so "ab" is written as 6 bytes.
    RegSetValueExW(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(k);
}

// RegDeleteTreeW clears the subkeys and values beneath the key, and RegDeleteKeyW then removes the
// key itself. Neither result is checked, so an absent key is simply passed over.
void DeleteKeyTree(const std::wstring& subKey) { RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str()); RegDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str()); }

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::wstring path;
    // On failure the path stays empty. CoTaskMemFree accepts the null pointer left by a failed
    // call.
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) path = raw;
    CoTaskMemFree(raw);
    return path;
}

std::wstring DesktopLink() { return KnownFolder(FOLDERID_Desktop) + L"\\AI 澜眸.lnk"; }
std::wstring StartMenuLink() { return KnownFolder(FOLDERID_Programs) + L"\\AI 澜眸.lnk"; }

std::pair<std::wstring, std::wstring> LinkTarget(const std::wstring& path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::pair<std::wstring, std::wstring> out;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return out;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            wchar_t buffer[1024] = {};
            if (SUCCEEDED(link->GetPath(buffer, 1024, nullptr, SLGP_RAWPATH))) out.first = buffer;
            // Wine answers GetPath from the link's ANSI path field, so characters outside
            // the ANSI code page come back as '?'. The item id list keeps the full name.
            PIDLIST_ABSOLUTE ids = nullptr;
            // The ID list is consulted only when the raw path contains '?'. The same buffer then
            // receives the full name.
            if (out.first.find(L'?') != std::wstring::npos && SUCCEEDED(link->GetIDList(&ids)) && ids) {
                if (SHGetPathFromIDListW(ids, buffer)) out.first = buffer;
                CoTaskMemFree(ids);
            }
            wchar_t args[2048] = {};
            if (SUCCEEDED(link->GetArguments(args, 2048))) out.second = args;
        }
        file->Release();
    }
    link->Release();
    return out;
}

// Builds the key below a file extension's class whose default value the tests read as that type's
// thumbnail handler.
std::wstring ThumbSlotKey(const std::wstring& extension) {
    return L"Software\\Classes\\" + extension + L"\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";
}

std::wstring Text(const std::string& utf8) { return Utf16(utf8); }

bool OutputHas(const RunResult& r, const std::wstring& piece) { return Text(r.output).find(piece) != std::wstring::npos; }

// Runs from both the constructor and the destructor, so a test starts and ends without this
// appId's traces. The whole .dwg and .dxf class keys are deleted, not just their thumbnail slots.
void InstallCleanup::Clean() {
    DeleteKeyTree(UninstallKey(appId));
    DeleteFileW(DesktopLink().c_str());
    DeleteFileW(StartMenuLink().c_str());
    DeleteKeyTree(kThumbClsidKey);
    for (const wchar_t* ext : {L".dwg", L".dxf"}) DeleteKeyTree(std::wstring(L"Software\\Classes\\") + ext);
}

// Recurses into subfolders, keying files by a relative path such as "sub\\a.txt". A folder that
// cannot be listed gives an empty map.
std::map<std::wstring, std::string> Snapshot(const std::wstring& dir) {
    std::map<std::wstring, std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (auto& kv : Snapshot(dir + L"\\" + name)) out[name + L"\\" + kv.first] = kv.second;
        } else {
            ReadBytes(dir + L"\\" + name, out[name]);
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return out;
}

// Wine puts recycled files into the Unix user's XDG trash; the .trashinfo files name
// where each came from. Returns the original paths (Unix form) found there.
// Wine tells its programs the Unix home folder as WINEHOMEDIR ("\\??\\Z:\\home\\user").
std::wstring TrashDir() {
    wchar_t home[1024];
    DWORD n = GetEnvironmentVariableW(L"WINEHOMEDIR", home, 1024);
    // A result of 1024 or more means the buffer was too small, which is treated like an unset
    // variable.
    if (n == 0 || n >= 1024) return {};
    std::wstring dir(home, n);
    if (dir.rfind(L"\\??\\", 0) == 0) dir = dir.substr(4);
    dir += L"\\.local\\share\\Trash";
    for (auto& c : dir) if (c == L'/') c = L'\\';
    return dir;
}

// Takes this test's files out of the Unix user's trash again.
void EmptyTrashOf(const std::string& folderName) {
    const std::wstring trash = TrashDir();
    if (trash.empty()) return;
    // Matches every .trashinfo whose bytes contain folderName anywhere. Cutting the ".trashinfo"
    // suffix off the info file's name gives the name of the recycled file under files.
    for (const auto& kv : Snapshot(trash + L"\\info")) {
        if (kv.second.find(folderName) == std::string::npos) continue;
        std::wstring name = kv.first.substr(0, kv.first.size() - std::wstring(L".trashinfo").size());
        DeleteFileW((trash + L"\\files\\" + name).c_str());
        DeleteFileW((trash + L"\\info\\" + kv.first).c_str());
    }
}

}  // namespace enginetest
