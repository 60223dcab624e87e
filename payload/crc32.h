// CRC-32 as used by zlib, ZIP and PNG (reflected, polynomial 0xEDB88320).
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size);
