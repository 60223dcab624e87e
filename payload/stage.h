// Writes the parsed payload's members into a private folder under the user's
// temporary directory and verifies each file by reading it back.
#pragma once
#include <cstdint>
#include <string>

// The staging folder for a temporary directory and a process id: the temp path without
// its trailing backslash, then "\AILirvoSetup_" and the id; a later attempt adds "_" and
// the attempt's number.
std::wstring StagingDirectoryFor(const std::wstring& tempPath, unsigned long processId, unsigned attempt = 0);

// Creates a staging folder that did not exist before, in an existing temporary folder
// (never its parents): the first free name of AILirvoSetup_<pid>, AILirvoSetup_<pid>_1, ...
// Each name found taken is traced. dir holds the last name tried.
bool CreateStagingDirectory(const std::wstring& tempPath, unsigned long processId, std::wstring& dir);

// "（算出 XXXXXXXX，应有 XXXXXXXX）"
std::wstring CrcMismatchText(unsigned long computed, unsigned long expected);

// Reads the first size bytes of a written file back in pieces and checks their CRC:
// "ok", "readback" (cannot be opened), "short_read" (fewer bytes; computed is 0) or
// "crc" (computed is what the file holds).
const wchar_t* VerifyStagedFile(const std::wstring& path, uint32_t size, uint32_t expectedCrc, uint32_t& computed);

const wchar_t* StagePayload(std::wstring& message);
