// Validation of a payload resource's header and index over a plain byte range.
// No system calls: the wizard's parser and the packaging tool both use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Status words of the payload operations. Callers compare by content.
namespace payload_status {
constexpr const wchar_t* kOk = L"ok";
constexpr const wchar_t* kNotParsed = L"not_parsed";
constexpr const wchar_t* kNotStaged = L"not_staged";
constexpr const wchar_t* kMutant = L"mutant";
constexpr const wchar_t* kNoResource = L"no_resource";
constexpr const wchar_t* kShort = L"short";
constexpr const wchar_t* kBadMagic = L"bad_magic";
constexpr const wchar_t* kBadFormat = L"bad_format";
constexpr const wchar_t* kBadCount = L"bad_count";
constexpr const wchar_t* kTruncatedIndex = L"truncated_index";
constexpr const wchar_t* kBadName = L"bad_name";
constexpr const wchar_t* kBadRange = L"bad_range";
constexpr const wchar_t* kNoMembers = L"no_members";
constexpr const wchar_t* kNoTempPath = L"no_temppath";
constexpr const wchar_t* kMkdir = L"mkdir";
constexpr const wchar_t* kCreate = L"create";
constexpr const wchar_t* kWrite = L"write";
constexpr const wchar_t* kReadback = L"readback";
constexpr const wchar_t* kShortRead = L"short_read";
constexpr const wchar_t* kCrc = L"crc";
}  // namespace payload_status

struct PayloadIndexEntry {
    std::string nameUtf8;  // name bytes up to the first NUL
    uint32_t size = 0;
    uint32_t crc32 = 0;
    uint64_t offset = 0;
};

// A member name is usable when it is not empty, holds no '\', '/', ':' and no "..", and
// is not a device name.
bool IsPayloadNameAllowed(const std::string& nameUtf8);

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 in any case, with or without an extension.
bool IsDeviceName(const std::string& nameUtf8);

// Two member names that would be one file on a Windows disk (case is folded for A to Z).
bool SamePayloadName(const std::string& a, const std::string& b);

// Checks the header and every index entry. On "ok" fills entries and empties message;
// otherwise leaves entries untouched and sets message to the user's text.
const wchar_t* ValidatePayload(const unsigned char* data, size_t size, std::vector<PayloadIndexEntry>& entries,
                               std::wstring& message);
