/*
 * Finds the folders of this user and this machine that the engine needs, and turns paths into
 * forms that can be compared. LocalAppDataPath reads the user's shell-folder value from the
 * registry and expands it with the user's environment; when the result is not a plain folder, it
 * falls back to the shell's known-folder query. DefaultInstallRoot builds on that answer.
 * ResolveLongNames and RealLocation both walk up to the nearest ancestor that exists, resolve that
 * part, and append the part that does not exist yet. ProtectedPlaces runs each folder it lists
 * through NormalizeFullPath and ResolveLongNames.
 */
#include "win_env.h"

#include <knownfolders.h>
#include <userenv.h>

#include <cwchar>

#include "reg_ops.h"
#include "unique_handle.h"

namespace lirvosetup {

// KF_FLAG_DONT_VERIFY returns the path even when the folder is not there. The buffer the shell
// allocates is freed whether or not the call succeeded.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw)) && raw) path = raw;
    if (raw) CoTaskMemFree(raw);
    return path;
}

namespace {

// Expanded with the user's own environment (as the shell does), not this process's.
std::wstring ExpandForUser(const std::wstring& text) {
    if (text.empty()) return {};
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, &raw)) return {};
    UniqueHandle token(raw);
    // 32768 characters is the largest buffer this call takes. A failed expansion yields empty
    // text, so LocalAppDataPath falls back to the shell.
    std::wstring expanded(32768, L'\0');
    if (!ExpandEnvironmentStringsForUserW(token.get(), text.c_str(), expanded.data(),
                                          static_cast<DWORD>(expanded.size())))
        return {};
    // The buffer keeps its full length after the call, so it is cut at the first NUL.
    expanded.resize(wcsnlen(expanded.c_str(), expanded.size()));
    return expanded;
}

}  // namespace

std::wstring LocalAppDataPath() {
    // The shell keeps this folder as "Local AppData" among the user's shell folders (folder
    // redirection writes there too) and expands it for the user. Read directly, the engine's
    // default-root query loads neither the shell nor, with it, the windowing libraries: under
    // Wine that is half of the query's time. Whatever is not a plain folder is the shell's to read.
    std::wstring stored;
    ReadRegString(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"Local AppData",
                  stored, true);
    const std::wstring expanded = ExpandForUser(stored);
    // Any other value, including an empty one left by a failed read or expansion, goes to the
    // shell's known-folder query.
    if (IsPlainFolderValue(expanded)) return expanded;
    return KnownFolderPath(FOLDERID_LocalAppData);
}

std::wstring DefaultInstallRoot() {
    std::wstring local = LocalAppDataPath();
    if (local.empty()) return {};
    while (!local.empty() && local.back() == L'\\') local.pop_back();
    return local + L"\\Programs\\AiLirvo";
}

std::wstring ResolveLongNames(const std::wstring& normalizedPath) {
    // Find the longest part that exists, expand it, and keep the rest as written.
    std::wstring existing = normalizedPath;
    std::wstring tail;
    // For "C:\Data\new\sub" where only "C:\Data" exists, tail becomes "\new\sub" and existing
    // becomes "C:\Data". A slash before index 3 stops the walk, so a missing path directly under a
    // drive root is returned unchanged.
    while (!existing.empty() && GetFileAttributesW(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
        size_t slash = existing.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 3) return normalizedPath;
        tail = existing.substr(slash) + tail;
        existing.resize(slash);
    }
    // The first call reports the size including the NUL and the second reports the length without
    // it. A second answer that does not fit means the name changed between the two calls.
    DWORD n = GetLongPathNameW(existing.c_str(), nullptr, 0);
    if (n == 0) return normalizedPath;
    std::wstring longer(n, L'\0');
    n = GetLongPathNameW(existing.c_str(), longer.data(), n);
    if (n == 0 || n >= longer.size()) return normalizedPath;
    longer.resize(n);
    std::wstring result = NormalizeFullPath(longer + tail);
    return result.empty() ? normalizedPath : result;
}

std::wstring RealLocation(const std::wstring& normalizedPath) {
    std::wstring existing = normalizedPath;
    std::wstring tail;
    // Unlike ResolveLongNames, this walk may reach the drive root. A trimmed "C:" becomes "C:\"
    // because "C:" alone names the drive's current directory. Any path without such a root gives
    // empty text.
    while (GetFileAttributesW(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
        size_t slash = existing.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 2) return {};
        tail = existing.substr(slash) + tail;
        existing.resize(slash);
        if (existing.size() == 2 && existing[1] == L':') existing += L'\\';
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened. Read-attributes access is all that
    // GetFinalPathNameByHandleW needs, and full sharing keeps the open from blocking anyone else.
    HANDLE h = CreateFileW(existing.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::wstring real(1024, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small, the call returns the size it needs including the NUL, so one
    // retry with n + 1 characters is enough unless the path changes in between.
    if (n >= real.size()) {
        real.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= real.size()) return {};
    real.resize(n);
    std::wstring base = NormalizeFullPath(real);
    if (base.empty()) return {};
    // A resolved root such as "C:\" loses its backslash before a tail such as "\new" is appended,
    // which avoids "C:\\new".
    if (base.back() == L'\\' && !tail.empty()) base.pop_back();
    return NormalizeFullPath(base + tail);
}

std::vector<ProtectedPlace> ProtectedPlaces() {
    struct Source {
        const wchar_t* name;
        const KNOWNFOLDERID* id;
    };
    const Source sources[] = {
        {L"Windows 目录", &FOLDERID_Windows},
        {L"Program Files 目录", &FOLDERID_ProgramFiles},
        {L"Program Files (x86) 目录", &FOLDERID_ProgramFilesX86},
        {L"Program Files 目录", &FOLDERID_ProgramFilesX64},
        {L"ProgramData 目录", &FOLDERID_ProgramData},
    };
    std::vector<ProtectedPlace> places;
    // Folders whose query comes back empty are skipped. Duplicates are kept, so one folder can
    // appear more than once under the same label.
    for (const Source& s : sources) {
        std::wstring path = NormalizeFullPath(KnownFolderPath(*s.id));
        if (!path.empty()) places.push_back({s.name, ResolveLongNames(path)});
    }
    wchar_t windows[MAX_PATH];
    UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // n of MAX_PATH or more means the buffer was too small, and the system Windows folder is then
    // left out.
    if (n > 0 && n < MAX_PATH) {
        std::wstring path = NormalizeFullPath(std::wstring(windows, n));
        if (!path.empty()) places.push_back({L"Windows 目录", ResolveLongNames(path)});
    }
    return places;
}

// A failed attribute query, whether for a missing path or a denied one, counts as not existing.
bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace lirvosetup
