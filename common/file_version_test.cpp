/*
 * Tests VersionText's decimal formatting at its edges, ReadFileVersion's refusals, and the path
 * helpers FolderOfPath and ModulePath.
 */
#include "file_version.h"

#include <gtest/gtest.h>

#include "paths.h"

namespace {

TEST(VersionText, ShowsMajorMinorBuildInDecimal) {
    struct Case {
        uint32_t ms, ls;
        const wchar_t* expected;
    };
    // The build is ls >> 16, so 0x04D20000 gives 1234, while the private part 0x0000FFFF in the
    // third row vanishes.
    const Case cases[] = {
        {0x00000000, 0x00000000, L"0.0.0"},
        {0x00020005, 0x001F0007, L"2.5.31"},
        {0x000A0000, 0x0000FFFF, L"10.0.0"},
        {0x0001000C, 0x04D20000, L"1.12.1234"},
        {0xFFFFFFFF, 0xFFFFFFFF, L"65535.65535.65535"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(FileVersion{c.ms, c.ls}), c.expected) << std::hex << c.ms << " " << c.ls;
}

TEST(ReadFileVersion, ReadsThisProgramsOwnResourceOrSaysItHasNone) {
    FileVersion version;
    // The test program carries no version resource; a missing file has none either.
    EXPECT_FALSE(ReadFileVersion(ModulePath(), version));
    EXPECT_FALSE(ReadFileVersion(L"C:\\no such folder\\x.exe", version));
}

TEST(FolderOfPath, EverythingBeforeTheLastSeparator) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    };
    // A trailing separator is cut off, slash and backslash count alike, and a file at a drive's
    // root leaves C: without its backslash.
    const Case cases[] = {
        {L"C:\\Users\\me\\Downloads\\AILirvoSetup.exe", L"C:\\Users\\me\\Downloads"},
        {L"C:\\AILirvoSetup.exe", L"C:"},
        {L"D:/dl/x/AILirvoSetup.exe", L"D:/dl/x"},
        {L"D:\\dl/x\\", L"D:\\dl/x"},
        {L"AILirvoSetup.exe", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << testing::PrintToString(c.path);
}

TEST(ModulePath, NamesThisProgram) {
    const std::wstring path = ModulePath();
    // 17 is the length of "\common_tests.exe"; the name is compared without regard to case.
    ASSERT_GT(path.size(), 17u);
    EXPECT_EQ(_wcsicmp(path.substr(path.size() - 17).c_str(), L"\\common_tests.exe"), 0) << path;
}

}  // namespace
