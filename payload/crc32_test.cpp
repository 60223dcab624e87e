#include "crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc32, KnownVectors) {
    EXPECT_EQ(Crc32("", 0), 0x00000000u);
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("a", 1), 0xE8B7BE43u);
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(fox.data(), fox.size()), 0x414FA339u);
    const std::string zeros(32, '\0');
    EXPECT_EQ(Crc32(zeros.data(), zeros.size()), 0x190A55ADu);
}

}  // namespace
