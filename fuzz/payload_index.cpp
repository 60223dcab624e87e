// The payload parser over arbitrary bytes. Besides not crashing, every payload it accepts
// keeps the format's promises, checked here from the raw bytes rather than trusted.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "payload_format.h"
#include "payload_index.h"

using namespace payload_format;
namespace st = payload_status;

namespace {

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x | 0x20);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y | 0x20);
        if (x != y) return false;
    }
    return true;
}

bool KnownFailure(const std::wstring& status) {
    for (const wchar_t* word : {st::kShort, st::kBadMagic, st::kBadFormat, st::kBadCount, st::kTruncatedIndex,
                                st::kBadName, st::kBadRange})
        if (status == word) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<PayloadIndexEntry> entries = {PayloadIndexEntry{"sentinel", 7, 7, 7}};
    std::wstring message = L"unset";
    const std::wstring status = ValidatePayload(data, size, entries, message);

    if (status != st::kOk) {
        FUZZ_CHECK(KnownFailure(status));
        FUZZ_CHECK(!message.empty());
        FUZZ_CHECK(entries.size() == 1 && entries[0].nameUtf8 == "sentinel");  // untouched on failure
        return 0;
    }

    FUZZ_CHECK(message.empty());
    FUZZ_CHECK(size >= kHeaderSize && std::memcmp(data, "LIRVOPAY", 8) == 0);
    FUZZ_CHECK(ReadU32(data + kVersionAt) == 1);
    const uint32_t count = ReadU32(data + kCountAt);
    FUZZ_CHECK(count >= 1 && count <= 32);
    FUZZ_CHECK(entries.size() == count);
    FUZZ_CHECK(kHeaderSize + kEntrySize * count <= size);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PayloadIndexEntry& e = entries[i];
        const uint8_t* raw = data + kHeaderSize + kEntrySize * i;
        // The name is the index's bytes up to the first NUL, at most 64, and a usable file name.
        FUZZ_CHECK(!e.nameUtf8.empty() && e.nameUtf8.size() <= kNameField);
        FUZZ_CHECK(std::memcmp(e.nameUtf8.data(), raw, e.nameUtf8.size()) == 0);
        FUZZ_CHECK(e.nameUtf8.size() == kNameField || raw[e.nameUtf8.size()] == 0);
        FUZZ_CHECK(e.nameUtf8.find('\0') == std::string::npos);
        FUZZ_CHECK(e.nameUtf8.find_first_of("\\/:") == std::string::npos);
        FUZZ_CHECK(e.nameUtf8.find("..") == std::string::npos);
        FUZZ_CHECK(IsPayloadNameAllowed(e.nameUtf8));
        // The member lies wholly inside the resource.
        FUZZ_CHECK(e.size == ReadU32(raw + kSizeAt) && e.crc32 == ReadU32(raw + kCrcAt) &&
                   e.offset == ReadU64(raw + kOffsetAt));
        FUZZ_CHECK(e.size > 0 && e.offset <= size && e.size <= size - e.offset);
        // No two members land in the same file.
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(!SameIgnoringAsciiCase(entries[j].nameUtf8, e.nameUtf8));
    }
    return 0;
}
