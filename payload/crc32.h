// CRC-32 as used by zlib, ZIP and PNG (reflected, polynomial 0xEDB88320).
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size);

// Carries a CRC on over the next bytes: starting from 0 and feeding a range in pieces of
// any size gives Crc32 of the whole range.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);
