// Writes the parsed payload's members into a private folder under the user's
// temporary directory and verifies each file by reading it back.
#pragma once
#include <cstdint>
#include <string>

// The staging folder for a temporary directory and a process id: the temp path without
// its trailing backslash, then "\AILirvoSetup_" and the id.
std::wstring StagingDirectoryFor(const std::wstring& tempPath, unsigned long processId);

// "（算出 XXXXXXXX，应有 XXXXXXXX）"
std::wstring CrcMismatchText(unsigned long computed, unsigned long expected);

// Reads the first size bytes of a written file back in pieces and checks their CRC:
// "ok", "readback" (cannot be opened), "short_read" (fewer bytes; computed is 0) or
// "crc" (computed is what the file holds).
const wchar_t* VerifyStagedFile(const std::wstring& path, uint32_t size, uint32_t expectedCrc, uint32_t& computed);

const wchar_t* StagePayload(std::wstring& message);
