// Whether a per-user uninstall entry belongs to the installation in a root.
#pragma once
#include <string>

namespace lirvosetup {

// True only when the entry's InstallLocation is the root and its UninstallString runs
// our engine in that root. Both paths compared normalised and without case.
bool EntryBelongsTo(const std::wstring& installLocation, const std::wstring& uninstallString,
                    const std::wstring& normalizedRoot);

// The program an uninstall command line runs (its first word, unquoted).
std::wstring CommandProgram(const std::wstring& commandLine);

}  // namespace lirvosetup
