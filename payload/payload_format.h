// Binary layout of the payload resource that carries the product inside the wizard.
// Shared by the packaging tool (built for the build machine) and the wizard's parser.
// All integers are little-endian.
//
//   header (24 bytes): magic "LIRVOPAY" | u32 version = 1 | u32 count (1..32) | 8 reserved zero bytes
//   index: count entries of 80 bytes, entry i at 24 + 80*i:
//          name[64] (UTF-8, NUL-terminated when shorter than 64) | u32 size | u32 crc32 | u64 offset
//   data: members in index order, each starting at the next multiple of 16; zero gaps;
//         the whole resource zero-filled up to a multiple of 16.
#pragma once
#include <cstddef>
#include <cstdint>

namespace payload_format {

constexpr char kMagic[8] = {'L', 'I', 'R', 'V', 'O', 'P', 'A', 'Y'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr size_t kEntrySize = 80;
constexpr size_t kNameField = 64;
constexpr size_t kSizeAt = 64;
constexpr size_t kCrcAt = 68;
constexpr size_t kOffsetAt = 72;
constexpr size_t kVersionAt = 8;
constexpr size_t kCountAt = 12;
constexpr uint32_t kMaxCount = 32;
constexpr size_t kAlignment = 16;
constexpr int kResourceId = 301;  // RT_RCDATA, IDR_LIRVOPAY

inline uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t ReadU64(const unsigned char* p) { return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32; }
inline void WriteU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void WriteU64(unsigned char* p, uint64_t v) {
    WriteU32(p, static_cast<uint32_t>(v));
    WriteU32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline size_t AlignUp(size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace payload_format
