#include "image_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace {

struct SectionSpec {
    uint32_t virtualAddress, virtualSize, rawSize, rawPointer;
};

// The headers of an image with the given sections, as the loader maps them.
std::vector<unsigned char> Headers(const std::vector<SectionSpec>& sections, uint16_t optionalSize = 0xF0) {
    std::vector<unsigned char> bytes(4096, 0);
    IMAGE_DOS_HEADER dos{};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = 0x80;
    std::memcpy(bytes.data(), &dos, sizeof(dos));
    const DWORD signature = IMAGE_NT_SIGNATURE;
    std::memcpy(bytes.data() + 0x80, &signature, sizeof(signature));
    IMAGE_FILE_HEADER file{};
    file.NumberOfSections = static_cast<WORD>(sections.size());
    file.SizeOfOptionalHeader = optionalSize;
    std::memcpy(bytes.data() + 0x84, &file, sizeof(file));
    size_t at = 0x84 + sizeof(file) + optionalSize;
    for (const SectionSpec& spec : sections) {
        if (at + sizeof(IMAGE_SECTION_HEADER) > bytes.size()) break;  // past what the loader maps
        IMAGE_SECTION_HEADER section{};
        section.VirtualAddress = spec.virtualAddress;
        section.Misc.VirtualSize = spec.virtualSize;
        section.SizeOfRawData = spec.rawSize;
        section.PointerToRawData = spec.rawPointer;
        std::memcpy(bytes.data() + at, &section, sizeof(section));
        at += sizeof(section);
    }
    return bytes;
}

TEST(ImageFileOffset, FindsTheFileDataOfOneSection) {
    // .text: 0x1000..0x1800 in memory, 0x400 bytes of it in the file at 0x400 (the rest zeros);
    // .rsrc: 0x3000, 0x2000 bytes in the file at 0x1000, padded in the file past its 0x1800.
    const auto headers = Headers({{0x1000, 0x800, 0x400, 0x400}, {0x3000, 0x1800, 0x2000, 0x1000}});
    struct Case {
        uint64_t rva, length;
        bool found;
        uint64_t offset;
    } cases[] = {
        {0x1000, 0x400, true, 0x400},    // all of .text's file data
        {0x1010, 0x10, true, 0x410},
        {0x1000, 0x401, false, 0},       // runs into the zeros the loader adds
        {0x1400, 0x10, false, 0},        // wholly in them
        {0x3000, 0x1800, true, 0x1000},  // all of .rsrc
        {0x3100, 0x1700, true, 0x1100},
        {0x3000, 0x1801, false, 0},      // into the file's padding: not the section's bytes
        {0x2000, 0x10, false, 0},        // between the sections
        {0x17FF, 0x1802, false, 0},      // across two sections
        {0x3000, 0, true, 0x1000},
        {0xFFFFFFFFFFFFFFF0ull, 0x20, false, 0},
    };
    for (const Case& c : cases) {
        uint64_t offset = 0;
        EXPECT_EQ(ImageFileOffset(headers.data(), headers.size(), c.rva, c.length, offset), c.found)
            << std::hex << c.rva << "+" << c.length;
        if (c.found) {
            EXPECT_EQ(offset, c.offset) << std::hex << c.rva;
        }
    }
}

TEST(ImageFileOffset, RejectsHeadersItCannotRead) {
    uint64_t offset = 0;
    auto headers = Headers({{0x1000, 0x800, 0x800, 0x400}});
    EXPECT_TRUE(ImageFileOffset(headers.data(), headers.size(), 0x1000, 1, offset));
    EXPECT_FALSE(ImageFileOffset(nullptr, 0, 0x1000, 1, offset));
    EXPECT_FALSE(ImageFileOffset(headers.data(), 0x90, 0x1000, 1, offset));  // section table cut off
    auto noMz = headers;
    noMz[0] = 'X';
    EXPECT_FALSE(ImageFileOffset(noMz.data(), noMz.size(), 0x1000, 1, offset));
    auto farNt = headers;
    const LONG beyond = 0x7FFFFFF0;
    std::memcpy(farNt.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), &beyond, sizeof(beyond));
    EXPECT_FALSE(ImageFileOffset(farNt.data(), farNt.size(), 0x1000, 1, offset));
    // A huge optional-header size puts the section table past what can be read.
    auto farSections = Headers({{0x1000, 0x800, 0x800, 0x400}}, 0xFFFF);
    EXPECT_FALSE(ImageFileOffset(farSections.data(), farSections.size(), 0x1000, 1, offset));
}

// Constant data of this test program: it lies in the image's file data.
const char kInTheImage[] = "bytes that lie in this test program's file, and nowhere else like this";

// The reader gives what the mapping holds, from the program's own file; it refuses what is
// outside the range it was opened for, and memory that is not part of the image.
TEST(OwnImageReader, ReadsWhatTheMappingHoldsFromTheFile) {
    const auto* whole = reinterpret_cast<const unsigned char*>(kInTheImage);
    const unsigned char* first = whole + 4;
    const size_t length = sizeof(kInTheImage) - 4;
    OwnImageReader reader(first, length);
    ASSERT_TRUE(reader.usable());
    const unsigned char* got = reader.Read(first + 6, 10);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), 10), std::string(kInTheImage + 10, 10));
    got = reader.Read(first, static_cast<DWORD>(length));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), length), std::string(kInTheImage + 4, length));
    EXPECT_EQ(reader.Read(first + 6, static_cast<DWORD>(length)), nullptr);  // past the range
    EXPECT_EQ(reader.Read(whole, 1), nullptr);                               // before it

    std::vector<unsigned char> heap(kInTheImage, kInTheImage + sizeof(kInTheImage));
    OwnImageReader notImage(heap.data(), heap.size());
    EXPECT_FALSE(notImage.usable());
    EXPECT_EQ(notImage.Read(heap.data(), 1), nullptr);
}

}  // namespace
