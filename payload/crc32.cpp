#include "crc32.h"

namespace {

uint32_t table[256];
bool tableBuilt = false;

void BuildTable() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    tableBuilt = true;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size) {
    if (!tableBuilt) BuildTable();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = (c >> 8) ^ table[(c ^ p[i]) & 0xFF];
    return c ^ 0xFFFFFFFFu;
}
