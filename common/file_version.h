// The fixed file version of a program's version resource.
#pragma once
#include <cstdint>
#include <string>

struct FileVersion {
    uint32_t ms = 0;  // major << 16 | minor
    uint32_t ls = 0;  // build << 16 | private part
};

// Reads it through version.dll, which is not a KnownDLL: it is loaded from the system
// folder only, for this call, never from the folder the program was started in.
bool ReadFileVersion(const std::wstring& path, FileVersion& version);

// "major.minor.build", as the product shows it and the uninstall entry carries it.
std::wstring VersionText(const FileVersion& version);
