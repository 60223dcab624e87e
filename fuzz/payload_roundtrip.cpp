// mkpayload's writer and the wizard's parser together: whatever list of members the writer
// accepts parses back to the same names, sizes, CRCs and bytes, in the shipped layout; and
// the writer refuses exactly the lists the format cannot carry.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crc32.h"
#include "fuzz_check.h"
#include "payload_build.h"
#include "payload_format.h"
#include "payload_index.h"

using namespace payload_format;

namespace {

// Bitwise CRC-32 (reflected, 0xEDB88320), independent of the table the product uses.
uint32_t ReferenceCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Restates the writer's rules on its own terms, so that the fuzzer can demand that acceptance
// match them exactly. A list is carryable with one to kMaxCount members, each with non-empty bytes
// and a name of 1 to kNameField bytes. The name must have no NUL, slash, backslash, colon or "..",
// must pass IsPayloadNameAllowed, and must not match an earlier name under SamePayloadName.
bool Carryable(const std::vector<PayloadSource>& members) {
    if (members.empty() || members.size() > kMaxCount) return false;
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& name = members[i].nameUtf8;
        if (name.empty() || name.size() > kNameField || name.find('\0') != std::string::npos ||
            name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos ||
            !IsPayloadNameAllowed(name) || members[i].bytes.empty())
            return false;
        for (size_t j = 0; j < i; ++j)
            if (SamePayloadName(members[j].nameUtf8, name)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The limits reach one past kMaxCount and two bytes past kNameField, so that lists with too
    // many members and overlong names turn up alongside carryable ones.
    std::vector<PayloadSource> members(input.ConsumeIntegralInRange<size_t>(0, kMaxCount + 1));
    for (auto& m : members) {
        m.nameUtf8 = input.ConsumeRandomLengthString(kNameField + 2);
        m.bytes = input.ConsumeRandomLengthString(512);
    }

    std::string payload, error;
    const bool built = BuildPayload(members, payload, error);
    // Both directions fail here: a carryable list the writer refuses, and an uncarryable one it
    // accepts.
    FUZZ_CHECK(built == Carryable(members));
    if (!built) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }

    FUZZ_CHECK(payload.size() % kAlignment == 0);
    std::vector<PayloadIndexEntry> entries;
    std::wstring message;
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    FUZZ_CHECK(std::wstring(ValidatePayload(bytes, payload.size(), entries, message)) == payload_status::kOk);
    FUZZ_CHECK(entries.size() == members.size());

    // Each offset must equal the running AlignUp of the previous member's end, starting just past
    // the header and index. Members are therefore laid out in order, with no more space between
    // them than the alignment adds.
    size_t expectedOffset = AlignUp(kHeaderSize + kEntrySize * members.size());
    // Marks the bytes that members own, so the last loop can require every other byte after the
    // index to be zero.
    std::vector<bool> covered(payload.size(), false);
    for (size_t i = 0; i < members.size(); ++i) {
        const PayloadIndexEntry& e = entries[i];
        FUZZ_CHECK(e.nameUtf8 == members[i].nameUtf8);
        FUZZ_CHECK(e.size == members[i].bytes.size());
        // The independent bitwise CRC of the source bytes and the product's Crc32 over the bytes
        // actually written must both match the index.
        FUZZ_CHECK(e.crc32 == ReferenceCrc32(members[i].bytes));
        FUZZ_CHECK(e.crc32 == Crc32(bytes + e.offset, e.size));
        FUZZ_CHECK(e.offset == expectedOffset);
        FUZZ_CHECK(payload.compare(e.offset, e.size, members[i].bytes) == 0);
        for (size_t k = 0; k < e.size; ++k) covered[e.offset + k] = true;
        // The last member is padded too, which is why the running offset must land exactly on the
        // payload's end.
        expectedOffset = AlignUp(expectedOffset + e.size);
    }
    FUZZ_CHECK(expectedOffset == payload.size());
    // Gaps between members and the tail are zero.
    for (size_t k = kHeaderSize + kEntrySize * members.size(); k < payload.size(); ++k)
        FUZZ_CHECK(covered[k] || payload[k] == '\0');
    return 0;
}
