/*
 * Tests that the uninstall-entry values come out in the expected form, and that the uninstall
 * command lines survive CommandLineToArgvW, the splitting Windows applies, and parse back through
 * ParseSetupArgs to the same mode, root and id.
 */
#include "entry_values.h"
#include "setup_args.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

using namespace lirvosetup;

namespace {
// What CommandLineToArgvW makes of a command line.
std::vector<std::wstring> Split(const std::wstring& line) {
    // CommandLineToArgvW allocates the array and its strings as one block, so a single LocalFree
    // releases both once the strings are copied into out.
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
    std::vector<std::wstring> out(argv, argv + n);
    LocalFree(argv);
    return out;
}
}  // namespace

TEST(EntryValues, VersionTextTakesMajorMinorBuild) {
    EXPECT_EQ(VersionText(FileVersion{0x00010002, 0x00030000}), L"1.2.3");
    // The fourth part, the low half of the second dword, is dropped: 0x00030004 still gives build
    // 3.
    EXPECT_EQ(VersionText(FileVersion{0x00010002, 0x00030004}), L"1.2.3");
    // Each part is a 16-bit half: 0xFFFF000A gives 65535 and 10, and the high half of 0x01000000
    // gives 256.
    EXPECT_EQ(VersionText(FileVersion{0xFFFF000A, 0x01000000}), L"65535.10.256");
    EXPECT_EQ(VersionText(FileVersion{0, 0}), L"0.0.0");
}

TEST(EntryValues, InstallDateIsEightDigits) {
    EXPECT_EQ(InstallDateText(2024, 3, 7), L"20240307");
    EXPECT_EQ(InstallDateText(1999, 12, 31), L"19991231");
}

TEST(EntryValues, EstimatedSizeRoundsUp) {
    EXPECT_EQ(EstimatedSizeKb(0), 0u);
    EXPECT_EQ(EstimatedSizeKb(1), 1u);
    EXPECT_EQ(EstimatedSizeKb(1024), 1u);
    EXPECT_EQ(EstimatedSizeKb(1025), 2u);
    // 0xFFFFFFFF KB plus 5000 bytes rounds up to 0xFFFFFFFF + 5 KB, which does not fit a DWORD and
    // is capped.
    EXPECT_EQ(EstimatedSizeKb(0xFFFFFFFFull * 1024 + 5000), 0xFFFFFFFFu);
}

TEST(EntryValues, UninstallArgumentsSplitBackToTheRootAndId) {
    // Each root tests CommandLineToArgvW's backslash and quote rules: a trailing backslash,
    // doubled backslashes, embedded quotes, a backslash before a quote, and a tab.
    for (const wchar_t* root : {L"C:\\Apps\\AI 澜眸", L"C:\\dir\\", L"C:\\dir\\\\", L"D:\\say \"hi\"",
                                L"E:\\back\\\"slash", L"F:\\tab\there"}) {
        auto parts = Split(L"prog.exe " + BuildUninstallArguments(root, L"id with space"));
        // Six words: prog.exe, --uninstall, --root, the root, --appid and the id; the non-default
        // id adds --appid, and no --interactive is added.
        ASSERT_EQ(parts.size(), 6u) << root;
        EXPECT_EQ(parts[3], root);
        EXPECT_EQ(parts[5], L"id with space");
    }
}

TEST(EntryValues, UninstallCommand) {
    // No --appid appears, so this id is expected to be the default one.
    EXPECT_EQ(BuildUninstallCommand(L"C:\\Apps\\AiLirvo\\lirvo-setup.exe", L"C:\\Apps\\AiLirvo", L"AI澜眸"),
              L"\"C:\\Apps\\AiLirvo\\lirvo-setup.exe\" --uninstall --root \"C:\\Apps\\AiLirvo\"");
    std::wstring custom =
        BuildUninstallCommand(L"D:\\AI 澜眸\\lirvo-setup.exe", L"D:\\AI 澜眸", L"My App");
    EXPECT_EQ(custom, L"\"D:\\AI 澜眸\\lirvo-setup.exe\" --uninstall --root \"D:\\AI 澜眸\" --appid \"My App\"");
    EXPECT_EQ(Split(custom), (std::vector<std::wstring>{L"D:\\AI 澜眸\\lirvo-setup.exe", L"--uninstall", L"--root",
                                                        L"D:\\AI 澜眸", L"--appid", L"My App"}));
}

TEST(EntryValues, InteractiveUninstallCommandParsesBackToAnInteractiveUninstall) {
    std::wstring command = BuildUninstallCommand(L"D:\\AI 澜眸\\lirvo-setup.exe", L"D:\\AI 澜眸", L"My App", true);
    EXPECT_EQ(command,
              L"\"D:\\AI 澜眸\\lirvo-setup.exe\" --uninstall --root \"D:\\AI 澜眸\" --appid \"My App\" --interactive");
    std::vector<std::wstring> words = Split(command);
    // The program name is dropped first, as wmain passes only argv[1] onward.
    words.erase(words.begin());
    SetupArgs args = ParseSetupArgs(words);
    EXPECT_EQ(args.mode, SetupMode::Uninstall);
    EXPECT_TRUE(args.interactive);
    EXPECT_EQ(args.root, L"D:\\AI 澜眸");
    EXPECT_EQ(args.appId, L"My App");
}
