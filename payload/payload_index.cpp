#include "payload_index.h"

#include <cstring>

#include "payload_format.h"

using namespace payload_format;
namespace st = payload_status;

bool IsPayloadNameAllowed(const std::string& name) {
    if (name.empty()) return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

bool PayloadNamesCollide(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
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
    if (count - 1 > kMaxCount - 1) {
        message = L"载荷条目数 " + std::to_wstring(count) + L" 不合理";
        return st::kBadCount;
    }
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
        bool collides = false;
        for (const auto& earlier : parsed) collides = collides || PayloadNamesCollide(earlier.nameUtf8, e.nameUtf8);
        if (!IsPayloadNameAllowed(e.nameUtf8) || collides) {
            message = L"载荷第 " + number + L" 条的文件名不合法";
            return st::kBadName;
        }
        if (e.size == 0 || e.offset > size || e.offset + e.size > size) {
            message = L"载荷第 " + number + L" 条的长度或偏移越界（包被截断了）";
            return st::kBadRange;
        }
        parsed.push_back(std::move(e));
    }
    entries = std::move(parsed);
    message.clear();
    return st::kOk;
}
