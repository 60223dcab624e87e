// Where the install engine comes from: beside the wizard ("sibling") or out of the
// staged payload ("payload").
#pragma once
#include <string>

constexpr const wchar_t* kEngineFileName = L"lirvo-setup.exe";

// Folder of the wizard's own executable without a trailing backslash; empty when unknown.
std::wstring OwnDirectory();


// True for an existing file that is neither a folder nor a device.
bool IsRegularFile(const std::wstring& path);

// On success: enginePath is the engine's full path and sourceOrMessage the source word.
// On failure: enginePath is empty and sourceOrMessage holds the parser's or stager's text.
bool LocateEngine(std::wstring& enginePath, std::wstring& sourceOrMessage);
