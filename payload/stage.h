// Writes the parsed payload's members into a private folder under the user's
// temporary directory and verifies each file by reading it back.
#pragma once
#include <string>

// The staging folder for a temporary directory and a process id: the temp path without
// its trailing backslash, then "\AILirvoSetup_" and the id.
std::wstring StagingDirectoryFor(const std::wstring& tempPath, unsigned long processId);

// "（算出 XXXXXXXX，应有 XXXXXXXX）"
std::wstring CrcMismatchText(unsigned long computed, unsigned long expected);

const wchar_t* StagePayload(std::wstring& message);
