// The two console modes: --engine-check, and the passthrough of any other command line
// to the install engine.
#pragma once
#include <string>

// count is at least 2; arguments[0] is the program path. Returns the exit code.
int RunConsoleMode(int count, wchar_t** arguments);

// The one-line reports, CR LF included.
std::wstring EngineCheckReport(bool found, const std::wstring& source, const wchar_t* parseStatus,
                               const wchar_t* stageStatus, size_t memberCount, const std::wstring& path);
std::wstring PassthroughMissingReport(const wchar_t* parseStatus, const wchar_t* stageStatus, size_t memberCount);

// The engine's command line for a passthrough: quoted engine path, then every argument
// from index 1, each quoted and preceded by one space; then "--root" and addedRoot
// (quoted) when addedRoot is not empty.
std::wstring PassthroughCommandLine(const std::wstring& enginePath, int count, const wchar_t* const* arguments,
                                   const std::wstring& addedRoot = {});

// True for an install that names no root ("--install" without "--root"): the passthrough
// then asks the engine for its default root (--print-default-root) and adds it.
bool NeedsDefaultRoot(int count, const wchar_t* const* arguments);
