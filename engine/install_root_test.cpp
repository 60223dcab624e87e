/*
 * Checks, table by table, how install-directory text becomes a root and how the install command
 * line is built from it. The fixture saves and restores DefaultRoot, InitialRoot and
 * ForwardedArgs, because ResolveInstallRoot and ComposeInstallArguments read those process-wide
 * strings; each case sets them before calling. The last test splits a composed line with
 * CommandLineToArgvW to confirm that the quoted root comes back as one argument.
 */
#include "install_root.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forwarded_args.h"

namespace {

// Sets the process-wide roots and forwarded arguments for one test and restores them.
class InstallRootTest : public testing::Test {
protected:
    // Runs before each test, so cases may overwrite the three globals freely.
    void SetUp() override {
        savedDefault_ = DefaultRoot;
        savedInitial_ = InitialRoot;
        savedForwarded_ = ForwardedArgs;
    }
    // Puts the saved values back so later tests see the state they started with.
    void TearDown() override {
        DefaultRoot = savedDefault_;
        InitialRoot = savedInitial_;
        ForwardedArgs = savedForwarded_;
    }

private:
    std::wstring savedDefault_, savedInitial_, savedForwarded_;
};

// Only a backslash separates: a path made of slashes, or one ending in a backslash, has an empty
// leaf.
TEST(PathLeaf, IsWhatFollowsTheLastBackslash) {
    struct Case {
        const wchar_t* path;
        const wchar_t* leaf;
    };
    const Case cases[] = {
        {L"", L""},
        {L"AiLirvo", L""},                 // no backslash
        {L"C:/Apps/AiLirvo", L""},         // a slash does not separate
        {L"C:\\Apps\\AiLirvo", L"AiLirvo"},
        {L"C:\\Apps\\", L""},              // ends in a backslash
        {L"C:\\Apps/Viewer", L"Apps/Viewer"},
        {L"\\", L""},
        {L"\\x", L"x"},
        {L"D:\\程序\\澜眸", L"澜眸"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathLeaf(c.path), c.leaf) << testing::PrintToString(std::wstring(c.path));
}

// An empty leaf of DefaultRoot, whether from no backslash, a trailing backslash or slashes only,
// falls back to the built-in folder name.
TEST_F(InstallRootTest, FolderNameIsTheLeafOfTheDefaultRoot) {
    struct Case {
        const wchar_t* defaultRoot;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"C:\\Users\\me\\AppData\\Local\\Programs\\Viewer", L"Viewer"},
        {L"C:\\Users\\me\\澜眸", L"澜眸"},
        {L"", L"AiLirvo"},
        {L"NoBackslash", L"AiLirvo"},
        {L"C:\\Programs\\", L"AiLirvo"},
        {L"C:/Programs/Viewer", L"AiLirvo"},
    };
    // Only DefaultRoot is set here, because InstallFolderName reads nothing else.
    for (const auto& c : cases) {
        DefaultRoot = c.defaultRoot;
        EXPECT_EQ(InstallFolderName(), c.name) << testing::PrintToString(std::wstring(c.defaultRoot));
    }
}

// Covers trimming of mixed separators, the case-insensitive leaf check, the InitialRoot exemption
// and a DefaultRoot that changes the folder name.
TEST_F(InstallRootTest, ResolvesTheFieldTextToTheRoot) {
    const wchar_t* usual = L"C:\\Users\\me\\AppData\\Local\\Programs\\AiLirvo";
    struct Case {
        const wchar_t* defaultRoot;
        const wchar_t* initialRoot;
        const wchar_t* text;
        const wchar_t* root;
    };
    // For example, "D:\Apps\/\/" trims to "D:\Apps", whose leaf Apps is not the folder name, so
    // the name is appended.
    const Case cases[] = {
        {usual, L"", L"D:\\Apps", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps\\", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps\\\\\\", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps/", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps\\/\\/", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps\\AiLirvo", L"D:\\Apps\\AiLirvo"},
        {usual, L"", L"D:\\Apps\\ailirvo\\", L"D:\\Apps\\ailirvo"},          // name compared without case
        {usual, L"", L"D:\\Apps\\AiLirvo2", L"D:\\Apps\\AiLirvo2\\AiLirvo"},
        {usual, L"", L"D:", L"D:\\AiLirvo"},
        {usual, L"", L"D:\\", L"D:\\AiLirvo"},
        {usual, L"", L"D:/", L"D:\\AiLirvo"},
        {usual, L"", L"AiLirvo", L"AiLirvo\\AiLirvo"},                      // no backslash: always appended
        {usual, L"", L"D:/Apps/AiLirvo", L"D:/Apps/AiLirvo\\AiLirvo"},      // slashes only
        {usual, L"", L"\\/\\", L""},                                        // only separators
        {usual, L"", L"", L""},
        {usual, L"", L"D:\\程序 目录", L"D:\\程序 目录\\AiLirvo"},
        // A root the wizard proposed itself stays, compared without ASCII case and trailing separators.
        {usual, L"E:\\Old\\Product\\", L"e:\\old\\PRODUCT", L"e:\\old\\PRODUCT"},
        {usual, L"E:\\Old\\Product\\", L"E:\\Old\\Product\\\\", L"E:\\Old\\Product"},
        {usual, L"E:\\Old\\Product/", L"E:\\Old\\Product", L"E:\\Old\\Product"},
        {usual, L"E:\\Old\\Product", L"E:\\Old\\Produc", L"E:\\Old\\Produc\\AiLirvo"},
        {usual, L"E:\\Old\\Ärger", L"E:\\Old\\ärger", L"E:\\Old\\ärger\\AiLirvo"},  // only A-Z fold
        {usual, L"\\", L"\\", L""},
        // The expected folder name follows the default root.
        {L"C:\\Programs\\Viewer", L"", L"D:\\Apps", L"D:\\Apps\\Viewer"},
        {L"C:\\Programs\\Viewer", L"", L"D:\\Apps\\VIEWER", L"D:\\Apps\\VIEWER"},
        {L"C:\\Programs\\Viewer", L"", L"D:\\Apps\\AiLirvo", L"D:\\Apps\\AiLirvo\\Viewer"},
        {L"", L"", L"D:\\Apps", L"D:\\Apps\\AiLirvo"},
        {L"C:\\Programs\\", L"", L"D:\\Apps", L"D:\\Apps\\AiLirvo"},
    };
    // Both roots are set for each case, since the InitialRoot exemption and the folder name depend
    // on them.
    for (const auto& c : cases) {
        DefaultRoot = c.defaultRoot;
        InitialRoot = c.initialRoot;
        EXPECT_EQ(ResolveInstallRoot(c.text), c.root)
            << "text " << testing::PrintToString(std::wstring(c.text)) << " default "
            << testing::PrintToString(std::wstring(c.defaultRoot)) << " initial "
            << testing::PrintToString(std::wstring(c.initialRoot));
    }
}

// Flags follow the root in the fixed order shortcut, desktop, thumb, one for each unchecked box,
// and the forwarded arguments close the line unchanged.
TEST_F(InstallRootTest, ComposesTheArgumentsInTheirFixedOrder) {
    DefaultRoot = L"C:\\Users\\me\\AppData\\Local\\Programs\\AiLirvo";
    InitialRoot = DefaultRoot;
    struct Case {
        const wchar_t* root;
        bool startMenu, desktop, thumb;
        const wchar_t* forwarded;
        const wchar_t* arguments;
    };
    // An input of only separators resolves to empty and still yields a quoted empty value, so
    // --root is followed by an argument in every case.
    const Case cases[] = {
        {L"D:\\Apps", true, true, true, L"", L"--install --root \"D:\\Apps\\AiLirvo\""},
        {L"D:\\Apps", false, false, false, L"--verbose",
         L"--install --root \"D:\\Apps\\AiLirvo\" --no-shortcut --no-desktop --no-thumb --verbose"},
        {L"D:\\Apps", false, true, true, L"", L"--install --root \"D:\\Apps\\AiLirvo\" --no-shortcut"},
        {L"D:\\Apps", true, false, true, L"", L"--install --root \"D:\\Apps\\AiLirvo\" --no-desktop"},
        {L"D:\\Apps", true, true, false, L"", L"--install --root \"D:\\Apps\\AiLirvo\" --no-thumb"},
        {L"D:\\Apps", true, false, false, L"--appid \"My App\" --trace",
         L"--install --root \"D:\\Apps\\AiLirvo\" --no-desktop --no-thumb --appid \"My App\" --trace"},
        {L"\\/", true, true, true, L"", L"--install --root \"\""},                  // empty root
        {L"C:\\Users\\me\\AppData\\Local\\Programs\\AiLirvo\\", true, true, true, L"",
         L"--install --root \"C:\\Users\\me\\AppData\\Local\\Programs\\AiLirvo\""},
    };
    // Only ForwardedArgs changes from case to case; the roots stay as set above.
    for (const auto& c : cases) {
        ForwardedArgs = c.forwarded;
        EXPECT_EQ(ComposeInstallArguments(c.root, c.startMenu, c.desktop, c.thumb), c.arguments)
            << testing::PrintToString(std::wstring(c.root));
    }
}

// The directory holds spaces, embedded double quotes and non-ASCII text, which the quoting must
// carry through a Windows command-line split.
TEST_F(InstallRootTest, ArgumentsSplitBackIntoTheResolvedRoot) {
    DefaultRoot = L"C:\\P\\AiLirvo";
    InitialRoot.clear();
    ForwardedArgs.clear();
    // A program name goes in front because CommandLineToArgvW treats the first token as the
    // program path, under its own rules.
    const std::wstring line = L"lirvo-setup.exe " + ComposeInstallArguments(L"D:\\带 空格 \"的\" 目录\\", false, true, true);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    const std::vector<std::wstring> args(argv, argv + count);
    // The array from CommandLineToArgvW is a single LocalAlloc block, so it is freed once, after
    // its strings have been copied.
    LocalFree(argv);
    const std::vector<std::wstring> expected = {L"lirvo-setup.exe", L"--install", L"--root",
                                                L"D:\\带 空格 \"的\" 目录\\AiLirvo", L"--no-shortcut"};
    // The trailing backslash is trimmed before the folder name is appended, and the unchecked
    // start-menu box adds only --no-shortcut.
    EXPECT_EQ(args, expected);
}

}  // namespace
