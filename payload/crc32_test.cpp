/*
 * Checks CRC-32 four ways: against standard check values, against a one-bit-at-a-time reference
 * over lengths around the eight-byte table step, the carry-less path against the tables where the
 * processor supports it, and piecewise Crc32Update against one whole call. Inputs come from a
 * fixed pseudo-random Pattern, so failures repeat, and shifted start offsets vary the alignment.
 */
#include "crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Crc32, KnownVectors) {
    // The empty input gives 0 because the register is complemented both on entry and on exit.
    EXPECT_EQ(Crc32("", 0), 0x00000000u);
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("a", 1), 0xE8B7BE43u);
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(fox.data(), fox.size()), 0x414FA339u);
    const std::string zeros(32, '\0');
    // An all-zero input still has a non-zero CRC, because the register starts as all ones.
    EXPECT_EQ(Crc32(zeros.data(), zeros.size()), 0x190A55ADu);
}

// The textbook form, one bit at a time, as the reference for the table-driven one.
uint32_t BitwiseCrc32(const unsigned char* p, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

std::vector<unsigned char> Pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    uint32_t x = 0x12345678u;
    for (auto& b : bytes) {
        // A linear congruential step. Taking bits 23 to 30 avoids the low bits, whose period is
        // short.
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 23);
    }
    return bytes;
}

// Every length around the eight-byte step, from every start within an eight-byte block.
TEST(Crc32, MatchesTheBitwiseFormAcrossEightByteSteps) {
    const std::vector<unsigned char> bytes = Pattern(64);
    // Lengths 0 to 17 cover inputs shorter than one eight-byte step, exactly one and two steps,
    // and tails of every size. The 100003-byte run checks a long buffer misaligned by three bytes.
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; length <= 17; ++length)
            EXPECT_EQ(Crc32(bytes.data() + start, length), BitwiseCrc32(bytes.data() + start, length))
                << "start " << start << " length " << length;
    const std::vector<unsigned char> big = Pattern(100003);
    EXPECT_EQ(Crc32(big.data() + 3, big.size() - 3), BitwiseCrc32(big.data() + 3, big.size() - 3));
}

// The carry-less form against the tables: every length across its 16- and 64-byte steps
// (and the 64-byte minimum), from every start within a 16-byte block, from a running CRC.
TEST(Crc32, CarrylessFormMatchesTheTables) {
    if (!Crc32CarrylessAvailable()) GTEST_SKIP() << "this processor has no PCLMULQDQ";
    const std::vector<unsigned char> bytes = Pattern(1024);
    // A non-zero running CRC checks that the carry-less path complements and folds in the incoming
    // value. Lengths below 64 go wholly to the tables. At 64 and above, the part rounded down to
    // 16 bytes is folded and the remaining 0 to 15 bytes go to the tables.
    for (size_t start = 0; start < 16; ++start)
        for (size_t length = 0; length <= 300; ++length)
            ASSERT_EQ(Crc32UpdateCarryless(0x9E3779B9u, bytes.data() + start, length),
                      Crc32UpdateTable(0x9E3779B9u, bytes.data() + start, length))
                << "start " << start << " length " << length;
    const std::vector<unsigned char> big = Pattern(1 << 20);
    EXPECT_EQ(Crc32UpdateCarryless(0, big.data() + 5, big.size() - 5), BitwiseCrc32(big.data() + 5, big.size() - 5));
    const std::vector<unsigned char> ones(4096, 0xFF);
    EXPECT_EQ(Crc32UpdateCarryless(0, ones.data(), ones.size()), BitwiseCrc32(ones.data(), ones.size()));
}

TEST(Crc32, PiecewiseEqualsWhole) {
    const std::vector<unsigned char> bytes = Pattern(70001);
    const uint32_t whole = Crc32(bytes.data(), bytes.size());
    // Pieces of 1 and 7 never reach the eight-byte loop, 8 and 13 mix it with tails, and 65536
    // takes the carry-less path where it is available. 70001 leaves an uneven last piece for each
    // size.
    for (size_t piece : {size_t(1), size_t(7), size_t(8), size_t(13), size_t(65536)}) {
        uint32_t c = 0;
        for (size_t at = 0; at < bytes.size(); at += piece)
            c = Crc32Update(c, bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(c, whole) << "pieces of " << piece;
    }
    EXPECT_EQ(Crc32Update(0, "", 0), 0u);
    // Continuing from the CRC of "1234" over "56789" gives the standard check value for
    // "123456789" taken in one call.
    EXPECT_EQ(Crc32Update(Crc32("1234", 4), "56789", 5), 0xCBF43926u);
}

}  // namespace
