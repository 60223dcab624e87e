/*
 * Lays members out in the payload format in two passes. The first checks every name and size and
 * assigns 16-aligned offsets. The second writes the header, the index entries and the data into
 * one zero-filled string. Names are checked with the same rules ValidatePayload applies.
 */
#include "payload_build.h"

#include <cstring>

#include "crc32.h"
#include "payload_format.h"
#include "payload_index.h"

using namespace payload_format;

bool BuildPayload(const std::vector<PayloadSource>& members, std::string& out, std::string& error) {
    if (members.empty() || members.size() > kMaxCount) {
        error = "a payload carries 1 to " + std::to_string(kMaxCount) + " members, not " +
                std::to_string(members.size());
        return false;
    }
    // Data starts after the header and index, rounded up: one member gives 24 + 80 = 104, which
    // becomes 112.
    size_t position = AlignUp(kHeaderSize + kEntrySize * members.size());
    std::vector<size_t> offsets;
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        // Names are compared case-insensitively for ASCII against every earlier member.
        for (size_t j = 0; j < i; ++j) {
            if (SamePayloadName(members[j].nameUtf8, m.nameUtf8)) {
                error = "two members named alike: " + members[j].nameUtf8 + " and " + m.nameUtf8;
                return false;
            }
        }
        // A NUL inside a name would cut it short on reading. Exactly 64 bytes fit without a
        // terminator.
        if (!IsPayloadNameAllowed(m.nameUtf8) || m.nameUtf8.size() > kNameField ||
            m.nameUtf8.find('\0') != std::string::npos) {
            error = "member name not allowed in a payload: " + m.nameUtf8;
            return false;
        }
        // The size must fit the u32 size field, and empty members are refused as the validator
        // refuses them.
        if (m.bytes.empty() || m.bytes.size() > 0xFFFFFFFFull) {
            error = "member size must be 1 byte to 4 GiB: " + m.nameUtf8;
            return false;
        }
        offsets.push_back(position);
        // A 5-byte member at 112 ends at 117, so the next one starts at 128.
        position = AlignUp(position + m.bytes.size());
    }

    // Zero fill covers the reserved header bytes, unused name bytes, gaps and tail padding.
    std::string result(position, '\0');
    auto* base = reinterpret_cast<unsigned char*>(result.data());
    std::memcpy(base, kMagic, sizeof(kMagic));
    WriteU32(base + kVersionAt, kVersion);
    WriteU32(base + kCountAt, static_cast<uint32_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        unsigned char* entry = base + kHeaderSize + kEntrySize * i;
        std::memcpy(entry, m.nameUtf8.data(), m.nameUtf8.size());
        WriteU32(entry + kSizeAt, static_cast<uint32_t>(m.bytes.size()));
        WriteU32(entry + kCrcAt, Crc32(m.bytes.data(), m.bytes.size()));
        WriteU64(entry + kOffsetAt, offsets[i]);
        std::memcpy(base + offsets[i], m.bytes.data(), m.bytes.size());
    }
    // out is left untouched on every failure.
    out = std::move(result);
    return true;
}
