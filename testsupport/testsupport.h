// Helpers for tests that run built programs as child processes and work with
// files. Windows-only; the tests themselves run under Wine on the build machine.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Environment changes: a value sets the variable, std::nullopt removes it.
using EnvChanges = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

// A Unicode environment block: this process's environment with the changes applied.
std::wstring EnvironmentBlock(const EnvChanges& changes);

struct RunOptions {
    std::wstring workingDir;  // empty: inherit
    EnvChanges env;  // applied to a copy of this process's environment
    DWORD timeoutMs = 120000;
    bool stdoutToNul = false;    // give the child no readable standard output at all
    bool closeReadEarly = false; // read nothing, close the pipe's read end right after start
    bool noConsole = false;      // start it without a console (as the wizard starts the engine)
};

struct RunResult {
    bool started = false;
    DWORD startError = 0;
    bool timedOut = false;
    DWORD exitCode = 0;
    std::string output;  // standard output and standard error, as raw bytes
};

// Runs a full command line; standard output and standard error share one pipe.
RunResult Run(const std::wstring& commandLine, const RunOptions& options = {});

// Folder of the running test program, without a trailing backslash.
std::wstring TestsDir();
// A path inside the build tree (the parent of the tests folder), e.g. L"dist\\AILirvoSetup.exe".
std::wstring BuildPath(const std::wstring& relative);

// One argument in its command-line form (the product's quoting rule, which its own tests
// check against CommandLineToArgvW).
std::wstring Arg(const std::wstring& value);

// True for an existing directory with nothing in it.
bool IsEmptyDir(const std::wstring& path);

std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& text);

bool ReadBytes(const std::wstring& path, std::string& bytes);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
bool CopyTo(const std::wstring& from, const std::wstring& to);
std::wstring TempPath();  // GetTempPathW without the trailing backslash

// A fresh, uniquely named directory under the temporary folder, removed with all
// its contents when the object goes away.
class TempDir {
public:
    explicit TempDir(const std::wstring& tag = L"t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Deletes a directory tree (test clean-up only).
void RemoveTree(const std::wstring& path);

// The arguments CommandLineToArgvW finds in a command line: the system's own rule, for
// tests that compare ours with it.
std::vector<std::wstring> SystemSplit(const std::wstring& commandLine);

// Splits text into lines at LF, dropping one CR before each LF.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport

namespace testsupport {
// Replaces the RT_RCDATA resource `id` of an executable file (adds it when missing).
bool ReplaceRcData(const std::wstring& exe, int id, const std::string& bytes);
// Reads the RT_RCDATA resource `id` of an executable file.
bool ReadRcData(const std::wstring& exe, int id, std::string& bytes);
}  // namespace testsupport
