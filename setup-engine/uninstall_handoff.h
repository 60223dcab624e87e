// An uninstall started from the engine inside the install folder hands its work to a
// copy of itself in the temporary folder, so that the engine file can go too.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace lirvosetup {

// Name prefix of those copies in the temporary folder; a later run deletes stale ones.
inline const wchar_t kCopyPrefix[] = L"lirvo-setup-uninstall-";

std::wstring TempDirectory();

// Runs the copy with the same arguments plus the hand-over switch, waits until it has
// ended and returns its final exit code.
int HandOffToTemporaryCopy(const std::vector<std::wstring>& rawArgs);

// In the copy: the result pipe named by the hand-over switch's value.
bool ParseHandoff(const std::wstring& text, HANDLE& resultWrite);

// In the copy: hands the final exit code to the first process.
void ReportToFirstProcess(HANDLE resultWrite, int code);

// Deletes copies left by earlier uninstalls (a running one stays).
void CleanStaleUninstallCopies();

}  // namespace lirvosetup
