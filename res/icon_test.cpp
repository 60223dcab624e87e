// Checks the generated application icon: the .ico directory and image headers, that
// Windows builds an icon from every entry, and that the pictures are not empty.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "testsupport.h"

using namespace testsupport;

namespace {

// The icon must hold each of these sizes exactly once; the same list parameterizes IconEntry.
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

#pragma pack(push, 1)
// The on-disk .ico header, packed so memcpy lays it over the bytes with no padding; type 1 marks
// an icon file.
struct IconDir {
    uint16_t reserved;
    uint16_t type;
    uint16_t count;
};
// One 16-byte directory entry. Width and height are single bytes, so 0 stands for 256.
struct IconDirEntry {
    uint8_t width;
    uint8_t height;
    uint8_t colorCount;
    uint8_t reserved;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytesInRes;
    uint32_t imageOffset;
};
#pragma pack(pop)

// size already has the 0 turned into 256, and data points into bytes_, so it is valid only while
// the fixture lives.
struct Entry {
    int size = 0;
    IconDirEntry dir{};
    const BYTE* data = nullptr;
};

class IconFile : public ::testing::Test {
protected:
    // Reads and checks the file before each test; a failed ASSERT ends SetUp and the test body
    // does not run.
    void SetUp() override
    {
        ASSERT_TRUE(ReadBytes(BuildPath(L"res\\lirvo.ico"), bytes_)) << "no res\\lirvo.ico in the build tree";
        ASSERT_GE(bytes_.size(), sizeof(IconDir));
        std::memcpy(&header_, bytes_.data(), sizeof(header_));
        ASSERT_EQ(0, header_.reserved);
        ASSERT_EQ(1, header_.type) << "not an icon file";
        // The whole directory of count entries must fit in the file before any entry is copied.
        ASSERT_GE(bytes_.size(), sizeof(IconDir) + header_.count * sizeof(IconDirEntry));
        for (int i = 0; i < header_.count; ++i) {
            Entry e;
            std::memcpy(&e.dir, bytes_.data() + sizeof(IconDir) + i * sizeof(IconDirEntry), sizeof(IconDirEntry));
            e.size = e.dir.width == 0 ? 256 : e.dir.width;
            // The sum is done in 64 bits so that a large offset plus size cannot wrap past the
            // check.
            ASSERT_LE(static_cast<uint64_t>(e.dir.imageOffset) + e.dir.bytesInRes, bytes_.size())
                << "entry " << i << " runs past the end of the file";
            e.data = reinterpret_cast<const BYTE*>(bytes_.data()) + e.dir.imageOffset;
            entries_.push_back(e);
        }
    }

    const Entry* Find(int size) const
    {
        for (const Entry& e : entries_)
            if (e.size == size) return &e;
        return nullptr;
    }

    std::string bytes_;
    IconDir header_{};
    std::vector<Entry> entries_;
};

TEST_F(IconFile, DirectoryListsEverySizeOnceAt32BitsPerPixel)
{
    // Together with the duplicate check and the membership loop, this makes the set of sizes
    // exactly kSizes.
    EXPECT_EQ(std::size(kSizes), entries_.size());
    std::set<int> seen;
    for (const Entry& e : entries_) {
        EXPECT_TRUE(seen.insert(e.size).second) << "size " << e.size << " twice";
        EXPECT_EQ(e.dir.width, e.dir.height) << "size " << e.size;
        EXPECT_EQ(1, e.dir.planes) << "size " << e.size;
        EXPECT_EQ(32, e.dir.bitCount) << "size " << e.size;
        // colorCount 0 means no palette, as a 32-bit image has.
        EXPECT_EQ(0, e.dir.colorCount) << "size " << e.size;
    }
    for (int size : kSizes) EXPECT_EQ(1u, seen.count(size)) << "size " << size << " missing";

    // Images lie after the directory and do not overlap one another.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const Entry& e : entries_) spans.emplace_back(e.dir.imageOffset, e.dir.imageOffset + e.dir.bytesInRes);
    std::sort(spans.begin(), spans.end());
    // The first image must start after the directory, which for 7 entries ends at 6 + 7 * 16 =
    // 118. Each later span must start at or after the previous span's end.
    uint32_t end = static_cast<uint32_t>(sizeof(IconDir) + entries_.size() * sizeof(IconDirEntry));
    for (const auto& span : spans) {
        EXPECT_GE(span.first, end);
        end = span.second;
    }
}

class IconEntry : public IconFile, public ::testing::WithParamInterface<int> {};

TEST_P(IconEntry, IsA32BitDibWithMaskThatWindowsTurnsIntoAnIcon)
{
    const int size = GetParam();
    const Entry* e = Find(size);
    ASSERT_NE(nullptr, e) << "no entry of size " << size;

    // The DIB: header, BGRA rows bottom-up, then the AND mask with rows padded to 32 bits.
    ASSERT_GE(e->dir.bytesInRes, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER info;
    std::memcpy(&info, e->data, sizeof(info));
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), info.biSize);
    EXPECT_EQ(size, info.biWidth);
    // biHeight is twice the size because the DIB counts the colour rows and the mask rows
    // together.
    EXPECT_EQ(size * 2, info.biHeight);
    EXPECT_EQ(1, info.biPlanes);
    EXPECT_EQ(32, info.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), info.biCompression);
    const size_t pixelBytes = static_cast<size_t>(size) * size * 4;
    // Mask rows have one bit per pixel padded to 4 bytes: size 24 gives (24 + 31) / 32 * 4 = 4,
    // and size 48 gives 8.
    const size_t maskStride = ((size + 31) / 32) * 4;
    // The total must match exactly; for size 16 that is 40 + 1024 + 4 * 16 = 1128.
    ASSERT_EQ(sizeof(BITMAPINFOHEADER) + pixelBytes + maskStride * size, e->dir.bytesInRes);

    const BYTE* pixels = e->data + sizeof(BITMAPINFOHEADER);
    const BYTE* mask = pixels + pixelBytes;
    // Rows are stored bottom-up, so row y from the top is stored row size - 1 - y; alpha is the
    // fourth byte of each BGRA pixel.
    auto alphaAt = [&](int x, int yFromTop) { return pixels[((size - 1 - yFromTop) * size + x) * 4 + 3]; };
    auto maskAt = [&](int x, int yFromTop) {
        // The leftmost pixel of each byte is in its highest bit.
        return (mask[(size - 1 - yFromTop) * maskStride + x / 8] >> (7 - x % 8)) & 1;
    };
    int opaque = 0, clear = 0, maskMismatch = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            BYTE a = alphaAt(x, y);
            if (a == 255) ++opaque;
            if (a == 0) ++clear;
            // The mask bit must be 1 (see-through) exactly where alpha is below 128.
            if (maskAt(x, y) != (a < 128 ? 1 : 0)) ++maskMismatch;
        }
    }
    EXPECT_GT(opaque, size * size / 2) << "mostly see-through";
    EXPECT_EQ(0, maskMismatch) << "AND mask disagrees with the alpha channel";
    // The square has rounded corners: the corner pixel is see-through, the middle solid.
    EXPECT_EQ(0, alphaAt(0, 0));
    EXPECT_EQ(255, alphaAt(size / 2, size / 2));
    EXPECT_GT(clear, 0);

    // Windows builds an icon of the right size straight from the entry's bytes.
    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(e->data), e->dir.bytesInRes, TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    ASSERT_NE(nullptr, icon) << GetLastError();
    ICONINFO iconInfo{};
    ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
    BITMAP bitmap{};
    ASSERT_NE(nullptr, iconInfo.hbmColor);
    ASSERT_NE(0, GetObjectW(iconInfo.hbmColor, sizeof(bitmap), &bitmap));
    EXPECT_EQ(size, bitmap.bmWidth);
    EXPECT_EQ(size, bitmap.bmHeight);
    EXPECT_EQ(32, bitmap.bmBitsPixel);
    DeleteObject(iconInfo.hbmColor);
    if (iconInfo.hbmMask) DeleteObject(iconInfo.hbmMask);
    DestroyIcon(icon);

    // And from the file, picking this size out of the directory.
    HICON loaded = static_cast<HICON>(
        LoadImageW(nullptr, BuildPath(L"res\\lirvo.ico").c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, loaded) << GetLastError();
    ICONINFO loadedInfo{};
    ASSERT_TRUE(GetIconInfo(loaded, &loadedInfo));
    BITMAP loadedBitmap{};
    // The mask bitmap is the fallback when there is no colour bitmap; only the width is compared,
    // since a mask-only bitmap is twice as tall.
    ASSERT_NE(0, GetObjectW(loadedInfo.hbmColor ? loadedInfo.hbmColor : loadedInfo.hbmMask, sizeof(loadedBitmap),
                            &loadedBitmap));
    EXPECT_EQ(size, loadedBitmap.bmWidth);
    if (loadedInfo.hbmColor) DeleteObject(loadedInfo.hbmColor);
    if (loadedInfo.hbmMask) DeleteObject(loadedInfo.hbmMask);
    DestroyIcon(loaded);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconEntry, ::testing::ValuesIn(kSizes));

// The picture carries the brand gradient: blue at the top of the square, orange at the
// bottom, each measured at the horizontal middle just inside the edge.
TEST_F(IconFile, LargestImageRunsFromBlueAtTheTopToOrangeAtTheBottom)
{
    const Entry* e = Find(256);
    ASSERT_NE(nullptr, e);
    const BYTE* pixels = e->data + sizeof(BITMAPINFOHEADER);
    // The stride is fixed at 256 pixels, which is right only for the 256 entry whose layout
    // IconEntry checks.
    auto at = [&](int x, int yFromTop) { return pixels + ((255 - yFromTop) * 256 + x) * 4; };  // B, G, R, A
    const BYTE* top = at(128, 14);
    // Rows 14 and 244 from the top at column 128 lie just inside the square's top and bottom
    // edges.
    const BYTE* bottom = at(128, 244);
    EXPECT_EQ(255, top[3]);
    EXPECT_EQ(255, bottom[3]);
    EXPECT_GT(top[0], top[2]) << "top is not blue";
    // Orange here means red exceeds blue by more than 100 and green also exceeds blue.
    EXPECT_GT(bottom[2], bottom[0] + 100) << "bottom is not orange";
    EXPECT_GT(bottom[1], bottom[0]) << "bottom is not orange";
}

}  // namespace
