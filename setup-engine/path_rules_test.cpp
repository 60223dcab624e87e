/*
 * Table-driven tests of the path rules, each case printing its input on failure. They cover
 * qualification, normalisation, plain registry folder values, containment at component boundaries,
 * protected-place lookup, and whether spellings that normalise onto a protected place are still
 * caught.
 */
#include "path_rules.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

TEST(PathRules, FullyQualified) {
    struct Case {
        const wchar_t* path;
        bool expected;
    } cases[] = {
        {L"C:\\", true},        {L"c:/x", true},        {L"\\\\srv\\share", true}, {L"\\\\?\\C:\\x", true},
        {L"", false},           {L"x", false},          {L"C:", false},            {L"C:x", false},
        {L"\\x", false},        {L"/x", false},         {L".\\x", false},          {L"..\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFullyQualified(c.path), c.expected) << c.path;
}

TEST(PathRules, Normalize) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"C:\\Apps\\AiLirvo", L"C:\\Apps\\AiLirvo"},
        {L"c:\\Apps\\AiLirvo\\", L"C:\\Apps\\AiLirvo"},
        {L"C:/Apps//AiLirvo/", L"C:\\Apps\\AiLirvo"},
        {L"C:\\Apps\\.\\x\\..\\AiLirvo", L"C:\\Apps\\AiLirvo"},
        {L"C:\\..\\..\\Windows", L"C:\\Windows"},
        {L"C:\\Windows.\\System32 ", L"C:\\Windows\\System32"},
        {L"C:\\Windows. . \\x", L"C:\\Windows\\x"},
        {L"C:\\", L"C:\\"},
        {L"C:\\.", L"C:\\"},
        {L"C:\\x\\..", L"C:\\"},
        {L"\\\\?\\C:\\Program Files\\x", L"C:\\Program Files\\x"},
        {L"\\\\?\\UNC\\srv\\share\\x", L"\\\\srv\\share\\x"},
        {L"\\\\srv\\share\\", L"\\\\srv\\share"},
        {L"\\\\srv\\share\\a\\..\\..", L"\\\\srv\\share"},
        {L"C:\\用户\\澜眸", L"C:\\用户\\澜眸"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeFullPath(c.in), c.out) << c.in;
    for (const wchar_t* bad : {L"", L"rel", L"C:rel", L"\\rel", L"\\\\srv", L"\\\\srv\\", L"\\\\\\share"})
        EXPECT_EQ(NormalizeFullPath(bad), L"") << bad;
}

// The registry's expanded "Local AppData" is used as it stands only when nothing about it
// needs interpreting; the rest goes back to the shell.
TEST(PathRules, PlainFolderValues) {
    struct Case {
        const wchar_t* value;
        bool plain;
    } cases[] = {
        {L"C:\\users\\root\\AppData\\Local", true},
        {L"C:\\Users\\张三\\AppData\\Local\\", true},
        {L"\\\\srv\\home\\me\\Local", true},
        {L"D:\\", true},
        {L"", false},
        {L"AppData\\Local", false},
        {L"%USERPROFILE%\\AppData\\Local", false},
        {L"C:\\Users\\%NOSUCH%\\Local", false},
        {L"c:\\users\\x", false},
        {L"C:/Users/x/AppData/Local", false},
        {L"C:\\Users\\x\\..\\y", false},
        {L"C:\\Users\\\\x", false},
        {L"C:\\Users\\x. ", false},
        {L"\\\\?\\C:\\Users\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainFolderValue(c.value), c.plain) << c.value;
}

// Shared prefixes such as Windows2 and Program Files (x86) confirm that matching stops at
// component boundaries; an empty base never matches.
TEST(PathRules, SameOrInsideOnComponentBoundaries) {
    struct Case {
        const wchar_t* path;
        const wchar_t* base;
        bool expected;
    } cases[] = {
        {L"C:\\Windows", L"C:\\Windows", true},
        {L"C:\\WINDOWS\\System32", L"C:\\Windows", true},
        {L"C:\\Windows2", L"C:\\Windows", false},
        {L"C:\\Windows2\\x", L"C:\\Windows", false},
        {L"C:\\Win", L"C:\\Windows", false},
        {L"D:\\Windows", L"C:\\Windows", false},
        {L"C:\\anything", L"C:\\", true},
        {L"C:\\", L"C:\\", true},
        {L"C:\\Program Files (x86)", L"C:\\Program Files", false},
        {L"C:\\x", L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSameOrInside(c.path, c.base), c.expected) << c.path << L" in " << c.base;
}

// Case differences still match, names that only begin like a protected folder do not, and any
// drive root or bare share gets the fixed root name ahead of the list.
TEST(PathRules, ProtectedPlaces) {
    const std::vector<ProtectedPlace> places = {
        {L"win", L"C:\\Windows"},
        {L"pf", L"C:\\Program Files"},
        {L"pf86", L"C:\\Program Files (x86)"},
        {L"pd", L"C:\\ProgramData"},
    };
    struct Case {
        const wchar_t* root;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Windows", L"win"},
        {L"C:\\windows\\Temp\\AiLirvo", L"win"},
        {L"C:\\PROGRAM FILES\\AiLirvo", L"pf"},
        {L"C:\\Program Files (x86)\\AiLirvo", L"pf86"},
        {L"C:\\ProgramData\\AiLirvo", L"pd"},
        {L"C:\\", L"磁盘根目录"},
        {L"D:\\", L"磁盘根目录"},
        {L"\\\\srv\\share", L"磁盘根目录"},
        {L"C:\\WindowsApps\\AiLirvo", L""},
        {L"C:\\Program Files Extra\\AiLirvo", L""},
        {L"C:\\Users\\me\\AppData\\Local\\Programs\\AiLirvo", L""},
        {L"D:\\Apps\\AiLirvo", L""},
        {L"\\\\srv\\share\\AiLirvo", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindProtectedPlace(c.root, places), c.expected) << c.root;
}

TEST(PathRules, NormalisedTricksStillHitProtectedPlaces) {
    const std::vector<ProtectedPlace> places = {{L"win", L"C:\\Windows"}};
    for (const wchar_t* given : {L"c:/windows/x", L"C:\\Apps\\..\\Windows\\x", L"C:\\Windows.\\x",
                                 L"\\\\?\\C:\\WINDOWS\\x", L"C:\\Windows \\x"}) {
        std::wstring n = NormalizeFullPath(given);
        ASSERT_FALSE(n.empty()) << given;
        EXPECT_EQ(FindProtectedPlace(n, places), L"win") << given;
    }
    // A .. that cancels back to C:\Apps stays free.
    EXPECT_EQ(FindProtectedPlace(NormalizeFullPath(L"C:\\Apps\\x\\.."), places), L"");
    // Climbing past C:\Apps ends on the drive root, which is caught as a bare root.
    EXPECT_EQ(FindProtectedPlace(NormalizeFullPath(L"C:\\Apps\\..\\.."), places), L"磁盘根目录");
}
