// What the built installer carries besides its code: the icon, the version block and
// the payload.
#include <gtest/gtest.h>

#include <set>

#include "crc32.h"
#include "payload_index.h"
#include "testsupport.h"

namespace {

// Every test in this file reads its resources from this one built wizard file.
const std::wstring kWizard = testsupport::BuildPath(L"dist\\AILirvoSetup.exe");

#pragma pack(push, 2)
// One group-icon directory entry. Packing 2 makes it 14 bytes (4 single bytes, two WORDs, a DWORD
// and a WORD) with no tail padding, so entry i starts at 6 + 14 * i. Natural alignment would make
// it 16 bytes and shift every entry after the first.
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(WizardResources, IconGroup101HasEverySizeAt32Bits) {
    // Loaded as a data file and image resource, so no code in the wizard runs and none of its
    // imports load.
    HMODULE module = LoadLibraryExW(kWizard.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(data, nullptr);
    // The group header is three WORDs: reserved, type, then the entry count at offset 4. The
    // entries follow at offset 6.
    WORD count = *reinterpret_cast<const WORD*>(data + 4);
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry e;
        // Entries sit at 6, 20, 34 and so on, which are not DWORD-aligned. They are copied out
        // rather than read through a cast.
        memcpy(&e, data + 6 + i * sizeof(GroupIconEntry), sizeof(e));
        // A width byte of 0 means 256 pixels.
        sizes.insert(e.width == 0 ? 256 : e.width);
        EXPECT_EQ(e.bitCount, 32);
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(e.id), RT_ICON);
        ASSERT_NE(image, nullptr);
        // Each image named by the group must exist as an RT_ICON resource, with exactly the byte
        // count the group records for it.
        EXPECT_EQ(SizeofResource(module, image), e.bytes);
    }
    // Compared as a set, so order does not matter and a repeated size counts once.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
    FreeLibrary(module);
}

TEST(WizardResources, VersionBlockNamesTheProduct) {
    typedef DWORD(WINAPI * SizeFn)(LPCWSTR, LPDWORD);
    typedef BOOL(WINAPI * InfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI * QueryFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    // Entry points are fetched with GetProcAddress, so the test binary itself does not import
    // version.dll.
    HMODULE version = LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(version, nullptr);
    auto size = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeW")));
    auto info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoW")));
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueW")));
    // A size of 0 means the file has no version resource, and the test stops there.
    DWORD bytes = size(kWizard.c_str(), nullptr);
    ASSERT_GT(bytes, 0u);
    std::vector<BYTE> block(bytes);
    ASSERT_TRUE(info(kWizard.c_str(), 0, bytes, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed VS_FIXEDFILEINFO block.
    ASSERT_TRUE(query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The most significant DWORD holds major in its high word and minor in its low word. For
    // example, version 1.4 gives MAKELONG(4, 1) = 0x00010004. The patch number is the high word of
    // the least significant DWORD.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(LIRVO_VERSION_MINOR, LIRVO_VERSION_MAJOR)));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), LIRVO_VERSION_PATCH);
    wchar_t* name = nullptr;
    // The path names the string table by language and code page in hex. The query fails unless the
    // block has that exact table.
    ASSERT_TRUE(query(block.data(), L"\\StringFileInfo\\080404b0\\ProductName", reinterpret_cast<void**>(&name), &length));
    EXPECT_EQ(std::wstring(name), L"AI 澜眸");
    FreeLibrary(version);
}

TEST(WizardResources, PayloadCarriesTheFiveShippedFilesIntact) {
    std::string payload;
    // The payload is the RCDATA resource 301 of the built wizard.
    ASSERT_TRUE(testsupport::ReadRcData(kWizard, 301, payload));
    std::vector<PayloadIndexEntry> entries;
    std::wstring message;
    ASSERT_STREQ(ValidatePayload(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), entries,
                                 message),
                 L"ok");
    // Index order must match this list exactly, entry for entry.
    const char* names[] = {"lirvo.exe", "lirvothumb.dll", "lirvo-setup.exe", "使用说明.txt", "使用说明.html"};
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i].nameUtf8, names[i]);
        EXPECT_EQ(entries[i].offset % 16, 0u);
        std::string file;
        // Each entry is compared with the same-named file under the build tree's product folder.
        // The UTF-8 name is converted to UTF-16 to form the path.
        ASSERT_TRUE(testsupport::ReadBytes(testsupport::BuildPath(L"product\\" + testsupport::Utf16(names[i])), file));
        EXPECT_EQ(payload.substr(entries[i].offset, entries[i].size), file) << names[i];
        EXPECT_EQ(Crc32(file.data(), file.size()), entries[i].crc32) << names[i];
    }
    // 432 bytes precede the first file in the payload.
    EXPECT_EQ(entries[0].offset, 432u);
    EXPECT_EQ(payload.size() % 16, 0u);
}

}  // namespace
