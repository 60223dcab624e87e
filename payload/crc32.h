// CRC-32 as used by zlib, ZIP and PNG (reflected, polynomial 0xEDB88320).
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size);

// Carries a CRC on over the next bytes: starting from 0 and feeding a range in pieces of
// any size gives Crc32 of the whole range.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// The two ways Crc32Update works, for tests and benchmarks: eight table look-ups per eight
// bytes (any processor), and carry-less multiplication (x86-64 with PCLMULQDQ and SSE4.1,
// else it falls back to the tables). Crc32Update takes the second wherever it is available.
uint32_t Crc32UpdateTable(uint32_t crc, const void* data, size_t size);
uint32_t Crc32UpdateCarryless(uint32_t crc, const void* data, size_t size);
bool Crc32CarrylessAvailable();
