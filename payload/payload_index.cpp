/*
 * Checks member names and reads the payload index. ValidatePayload checks the header, version and
 * count, then each entry's name, its uniqueness against earlier entries, and its byte range. It
 * returns a status word with a user message, and it replaces entries only on success. The same
 * name rules serve BuildPayload, so packaging refuses what the wizard would refuse.
 */
#include "payload_index.h"

#include <cstring>

#include "payload_format.h"

using namespace payload_format;
namespace st = payload_status;

namespace {

// Only a to z change; bytes of UTF-8 multibyte sequences pass through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

}  // namespace

bool IsDeviceName(const std::string& name) {
    // Windows opens the device whatever extension follows the base name, and it ignores
    // spaces at the end of the base name ("NUL .txt" is NUL too).
    std::string base = AsciiUpper(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // Reserved names are matched after the extension and trailing spaces are removed, so "nul
    // .txt" is caught.
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (base == device) return true;
    if (base.size() < 4) return false;
    const std::string stem = base.substr(0, 3);
    if (stem != "COM" && stem != "LPT") return false;
    const std::string digit = base.substr(3);
    // "com3.log" gives "COM3" and is true. "LPT10" has two digits and is false, and "COM0" is
    // false.
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // Superscript one, two and three (UTF-8) name the same ports.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool SamePayloadName(const std::string& a, const std::string& b) {
    // Comparing sizes first skips the uppercase copies for most pairs.
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

bool IsPayloadNameAllowed(const std::string& name) {
    if (name.empty()) return false;
    // Any separator or colon is refused, so a name stays one path component.
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    // ".." is refused anywhere, including inside "a..b".
    if (name.find("..") != std::string::npos) return false;
    return !IsDeviceName(name);
}

const wchar_t* ValidatePayload(const unsigned char* data, size_t size, std::vector<PayloadIndexEntry>& entries,
                               std::wstring& message) {
    if (!data || size < kHeaderSize) {
        message = L"载荷读不出来，或者比一个合法头还短";
        return st::kShort;
    }
    if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
        message = L"载荷头不是 LIRVOPAY，这份包不认识";
        return st::kBadMagic;
    }
    uint32_t version = ReadU32(data + kVersionAt);
    if (version != kVersion) {
        message = L"载荷格式版本是 " + std::to_wstring(version) + L"，这个安装器只认 1";
        return st::kBadFormat;
    }
    uint32_t count = ReadU32(data + kCountAt);
    // Unsigned wrap checks 1..32 in one compare: 0 becomes 0xFFFFFFFF and 33 becomes 32, and both
    // exceed 31.
    if (count - 1 > kMaxCount - 1) {
        message = L"载荷条目数 " + std::to_wstring(count) + L" 不合理";
        return st::kBadCount;
    }
    // count is at most 32 here, so the product cannot overflow.
    if (size < kHeaderSize + kEntrySize * count) {
        message = L"载荷索引超出了资源长度（包被截断了）";
        return st::kTruncatedIndex;
    }

    std::vector<PayloadIndexEntry> parsed;
    parsed.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + kHeaderSize + kEntrySize * i;
        const std::wstring number = std::to_wstring(i + 1);
        PayloadIndexEntry e;
        size_t nameLength = 0;
        while (nameLength < kNameField && entry[nameLength] != 0) ++nameLength;
        e.nameUtf8.assign(reinterpret_cast<const char*>(entry), nameLength);
        e.size = ReadU32(entry + kSizeAt);
        e.crc32 = ReadU32(entry + kCrcAt);
        e.offset = ReadU64(entry + kOffsetAt);
        if (!IsPayloadNameAllowed(e.nameUtf8)) {
            message = L"载荷第 " + number + L" 条的文件名不合法";
            return st::kBadName;
        }
        // A second member of the same name would overwrite the first after its check.
        for (size_t j = 0; j < parsed.size(); ++j) {
            if (SamePayloadName(parsed[j].nameUtf8, e.nameUtf8)) {
                message = L"载荷第 " + number + L" 条的文件名和第 " + std::to_wstring(j + 1) + L" 条重复";
                return st::kBadName;
            }
        }
        // offset is tested alone first. Once offset <= size, adding a u32 size cannot wrap. With a
        // 1000-byte resource, offset 992 plus size 16 reaches 1008 and is refused.
        if (e.size == 0 || e.offset > size || e.offset + e.size > size) {
            message = L"载荷第 " + number + L" 条的长度或偏移越界（包被截断了）";
            return st::kBadRange;
        }
        parsed.push_back(std::move(e));
    }
    // On any failure the caller's vector keeps its old contents.
    entries = std::move(parsed);
    message.clear();
    return st::kOk;
}
