// The engine's default install root, asked with "--print-default-root".
#pragma once
#include <string>

#include "child_process.h"

// Locates the engine and asks it; empty on every failure.
std::wstring QueryDefaultRoot();

// The folder the engine runs in: the staging directory when the engine came from the
// payload, else the wizard's own folder.
std::wstring DefaultRootWorkingDirectory();

// Runs one engine with " --print-default-root" in workingDir and returns the value.
std::wstring RunDefaultRootQuery(const std::wstring& enginePath, const std::wstring& workingDir);

// The same query in two steps: the engine starts at Start and answers while the caller
// goes on; Finish collects the value (empty on every failure, as above).
class DefaultRootQuery {
public:
    void Start(const std::wstring& enginePath, const std::wstring& workingDir);
    std::wstring Finish();

private:
    ChildRun run_;
};

// The value behind the first "SETUP DEFAULT_ROOT=" up to CR, LF or the end; empty without the key.
std::wstring ExtractDefaultRoot(const std::wstring& output);
