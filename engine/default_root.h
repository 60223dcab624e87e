// The engine's default install root, asked with "--print-default-root".
#pragma once
#include <string>

// Locates the engine and asks it; empty on every failure.
std::wstring QueryDefaultRoot();

// The folder the engine runs in: the staging directory when the engine came from the
// payload, else the wizard's own folder.
std::wstring DefaultRootWorkingDirectory();

// Runs one engine with " --print-default-root" in workingDir and returns the value.
std::wstring RunDefaultRootQuery(const std::wstring& enginePath, const std::wstring& workingDir);

// The value behind the first "SETUP DEFAULT_ROOT=" up to CR, LF or the end; empty without the key.
std::wstring ExtractDefaultRoot(const std::wstring& output);
