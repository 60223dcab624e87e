/*
 * Builds environment blocks and runs command lines as child processes, collecting their exit code
 * and combined output, then offers file, folder and resource helpers for tests. Run passes
 * EnvironmentBlock's result to the child-process helpers, which read the string while the child
 * starts. BuildPath is worked out from TestsDir, and TempDir takes its names from TempPath and
 * removes its folder with RemoveTree. All TempDir objects in the process share one counter.
 * ReadRcData and ReplaceRcData reach the RT_RCDATA resources of an executable through the system's
 * resource calls.
 */
#include "testsupport.h"

#include <shellapi.h>

#include <algorithm>
#include <map>

#include "child_process.h"
#include "quote.h"
#include "utf8.h"

namespace testsupport {
namespace {

// Case-insensitive order, so "Path" and "PATH" are one key in the map, and the block is written
// out in this order.
struct CaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
};

}  // namespace

std::wstring EnvironmentBlock(const EnvChanges& changes) {
    std::map<std::wstring, std::wstring, CaseLess> vars;
    std::vector<std::wstring> hidden;  // "=C:" style entries keep their place at the front
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            std::wstring entry = p;
            // The search starts at index 1, past the first character; entries that begin with '='
            // are caught by the test below in any case.
            size_t eq = entry.find(L'=', 1);
            // Entries that begin with '=' or have no '=' at all are copied unchanged into hidden,
            // so no change in the list can touch them.
            if (entry[0] == L'=' || eq == std::wstring::npos) {
                hidden.push_back(entry);
                continue;
            }
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    // Changes apply in list order, so a later change to the same name wins. An existing key keeps
    // its spelling: with "Path" present, the change {"PATH", v} sets the value of "Path" to v.
    for (const auto& change : changes) {
        if (change.second)
            vars[change.first] = *change.second;
        else
            vars.erase(change.first);
    }
    // Each entry ends in its own NUL and one more NUL ends the block. For example, a block holding
    // only A=1 is "A=1\0\0".
    std::wstring out;
    for (const auto& h : hidden) out += h + L'\0';
    for (const auto& kv : vars) out += kv.first + L"=" + kv.second + L'\0';
    out += L'\0';
    return out;
}

RunResult Run(const std::wstring& commandLine, const RunOptions& options) {
    RunResult result;
    // child.environment points into env, which lives until Run returns, after the child has been
    // started.
    const std::wstring env = EnvironmentBlock(options.env);
    ChildOptions child;
    child.commandLine = commandLine;
    child.workingDir = options.workingDir;
    child.environment = env.c_str();
    child.output = options.stdoutToNul ? ChildOptions::Output::Null : ChildOptions::Output::Pipe;
    child.noConsole = options.noConsole;
    // A program under test may leave a helper of its own writing to the pipe: its output
    // belongs to the run too.
    child.stopReadingAtExit = false;
    // Only the RunChild path collects output; the closeReadEarly path below always leaves
    // result.output empty.
    if (!options.closeReadEarly) {
        ChildResult run = RunChild(child, options.timeoutMs);
        result.started = run.started;
        result.startError = run.startError;
        result.timedOut = run.timedOut;
        result.exitCode = run.exitCode;
        result.output = std::move(run.output);
        return result;
    }
    ChildProcess process;
    result.started = process.Start(child);
    result.startError = process.startError();
    if (!result.started) return result;
    // The read end is closed before any read, so the child's writes to the pipe meet a pipe with
    // no reader.
    process.CloseOutput();
    // On timeout the child is ended with 0xDEAD and given up to 5 s more to go. exitCode is then
    // whatever ExitCode reports after that wait.
    if (!process.Wait(options.timeoutMs)) {
        result.timedOut = true;
        process.Terminate(0xDEAD);
        process.Wait(5000);
    }
    result.exitCode = process.ExitCode();
    return result;
}

// Cuts the module path at its last backslash, so C:\b\tests\t.exe gives C:\b\tests.
std::wstring TestsDir() {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L'\\'));
}

// Goes one folder up from TestsDir: with C:\b\tests, L"dist\\x.exe" becomes C:\b\dist\x.exe.
std::wstring BuildPath(const std::wstring& relative) {
    std::wstring tests = TestsDir();
    return tests.substr(0, tests.find_last_of(L'\\')) + L"\\" + relative;
}

std::wstring Arg(const std::wstring& value) { return QuoteArgument(value); }

// A missing path or a failed search gives false, not true. The loop stops at the first entry other
// than "." and "..".
bool IsEmptyDir(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") empty = false;
    } while (empty && FindNextFileW(find, &fd));
    FindClose(find);
    return empty;
}

std::wstring Utf16(const std::string& utf8) { return FromUtf8(utf8); }

std::string Utf8(const std::wstring& text) { return ToUtf8(text); }

bool ReadBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD got = 0;
    // Reads in 64 KiB chunks until ReadFile reports 0 bytes, which means end of file. A failed
    // read returns false and may leave part of the file in bytes. The share flags let the file be
    // read while other processes have it open.
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof(buffer), &got, nullptr)) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return ok;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while it is
    // open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Empty bytes create an empty file and succeed without calling WriteFile. A short write counts
    // as failure.
    DWORD put = 0;
    bool ok = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                                put == bytes.size());
    CloseHandle(h);
    return ok;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// FALSE lets the copy overwrite an existing target.
bool CopyTo(const std::wstring& from, const std::wstring& to) { return CopyFileW(from.c_str(), to.c_str(), FALSE); }

std::wstring TempPath() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // Every trailing backslash is stripped. If GetTempPathW fails, n is 0 and the result is empty.
    std::wstring path(buffer, n);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

TempDir::TempDir(const std::wstring& tag) {
    static LONG counter = 0;
    // Names look like <temp>\lirvotest_wiz_1234_1 for tag "wiz" and pid 1234. The counter is
    // shared and raised atomically. A name that already exists makes the loop try the next number.
    // Any other failure returns with path_ naming a folder that was not created.
    for (;;) {
        path_ = TempPath() + L"\\lirvotest_" + tag + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(InterlockedIncrement(&counter));
        if (CreateDirectoryW(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

// Depth first. Attributes such as read-only are cleared before each delete, and failures are
// ignored. RemoveDirectoryW runs last and removes only an empty folder, so one file that could not
// be deleted keeps every folder above it.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// "a\r\nb\n\nc" gives a, b, "", c. A final LF adds no empty line, empty text gives no lines, and a
// CR on a last line without an LF is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

}  // namespace testsupport

namespace testsupport {
namespace {

// param is the vector passed in by ReplaceRcData. Returning TRUE keeps the enumeration going over
// every language.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
}

}  // namespace

// Resource type 10 is RT_RCDATA. The file is mapped as data only, and bytes is left untouched when
// the result is false.
bool ReadRcData(const std::wstring& exe, int id, std::string& bytes) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return false;
    bool ok = false;
    if (HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10))) {
        DWORD size = SizeofResource(module, r);
        if (HGLOBAL g = LoadResource(module, r)) {
            const char* p = static_cast<const char*>(LockResource(g));
            if (p) {
                bytes.assign(p, size);
                ok = true;
            }
        }
    }
    FreeLibrary(module);
    return ok;
}

// Every language the resource already exists in is collected and then replaced, so no copy of the
// old data stays behind. The module is freed before BeginUpdateResourceW opens the file.
bool ReplaceRcData(const std::wstring& exe, int id, const std::string& bytes) {
    if (bytes.empty()) return false;  // a zero-length update would delete, which Wine does not do
    std::vector<WORD> languages;
    if (HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        EnumResourceLanguagesW(module, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(id), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        FreeLibrary(module);
    }
    // When the resource is missing or the file could not be loaded, the resource is added once,
    // under the neutral language.
    if (languages.empty()) languages.push_back(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (!update) return false;
    bool ok = true;
    // After the first failure no further updates are made.
    for (WORD language : languages)
        ok = ok && UpdateResourceW(update, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(id), language,
                                   const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    // TRUE discards every queued change, so a failed update leaves the file as it was. The result
    // is true only if the updates and the final write all succeed.
    return EndUpdateResourceW(update, ok ? FALSE : TRUE) && ok;
}

// Returns an empty vector when CommandLineToArgvW fails. The system allocates the array, and
// LocalFree releases it.
std::vector<std::wstring> SystemSplit(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> out;
    if (!argv) return out;
    for (int i = 0; i < count; ++i) out.push_back(argv[i]);
    LocalFree(argv);
    return out;
}

}  // namespace testsupport
