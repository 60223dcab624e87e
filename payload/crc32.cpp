#include "crc32.h"

namespace {

// table[0] is the classic byte-at-a-time table; table[k] advances a byte's effect by k
// more bytes, so eight bytes fold in with eight look-ups at once (slicing-by-8).
struct Tables {
    uint32_t t[8][256];
    Tables() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

const Tables& CrcTables() {
    static const Tables tables;
    return tables;
}

inline uint32_t LoadLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t Crc32UpdateTable(uint32_t crc, const void* data, size_t size) {
    const auto& t = CrcTables().t;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
    while (size >= 8) {
        const uint32_t lo = LoadLe32(p) ^ c;
        const uint32_t hi = LoadLe32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return ~c;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return Crc32UpdateCarryless(crc, data, size);  // the tables where the processor lacks the instruction
}

uint32_t Crc32(const void* data, size_t size) { return Crc32Update(0, data, size); }
