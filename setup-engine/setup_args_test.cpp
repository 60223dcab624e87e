/*
 * Checks the command-line parser through the helper P, which hands a vector of arguments to
 * ParseSetupArgs and returns the resulting SetupArgs. The tests cover a full install line, the
 * defaults and free argument order, and the collection of unknown arguments. They also cover the
 * command lines that must fall back to Usage with a non-empty usageError, the verbatim root value,
 * the handoff and interactive switches, the usage text and the application id rule. Each test
 * builds its own SetupArgs, so no state passes between tests.
 */
#include "setup_args.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

namespace {
// Takes the vector by value so that each call site can pass a brace list of wide strings directly.
SetupArgs P(std::vector<std::wstring> a) { return ParseSetupArgs(a); }
}  // namespace

TEST(SetupArgs, InstallWithAllOptions) {
    SetupArgs a = P({L"--install", L"--root", L"D:\\Apps\\AiLirvo", L"--no-shortcut", L"--no-desktop", L"--no-thumb",
                     L"--appid", L"Mine"});
    EXPECT_EQ(a.mode, SetupMode::Install);
    EXPECT_EQ(a.root, L"D:\\Apps\\AiLirvo");
    EXPECT_TRUE(a.noShortcut);
    EXPECT_TRUE(a.noDesktop);
    EXPECT_TRUE(a.noThumb);
    EXPECT_EQ(a.appId, L"Mine");
    EXPECT_TRUE(a.ignored.empty());
    EXPECT_TRUE(a.usageError.empty());
}

TEST(SetupArgs, DefaultsAndOrderDoNotMatter) {
    SetupArgs a = P({L"--root", L"C:\\x", L"--install"});
    EXPECT_EQ(a.mode, SetupMode::Install);
    EXPECT_FALSE(a.noShortcut);
    EXPECT_FALSE(a.noDesktop);
    EXPECT_FALSE(a.noThumb);
    // With no --appid the field keeps the default from SetupArgs, which this test expects to be
    // exactly this string.
    EXPECT_EQ(a.appId, L"AI澜眸");

    SetupArgs u = P({L"--uninstall", L"--root", L"C:\\x"});
    EXPECT_EQ(u.mode, SetupMode::Uninstall);

    SetupArgs d = P({L"--print-default-root"});
    EXPECT_EQ(d.mode, SetupMode::PrintDefaultRoot);
}

TEST(SetupArgs, UnknownOptionsAreCollectedInOrderNotFatal) {
    // The mode switch is matched case-sensitively, so --Install is not a second mode. It lands in
    // ignored after --trace and /S, in the order given, while the mode still comes from --install.
    SetupArgs a = P({L"--trace", L"--install", L"--root", L"C:\\x", L"/S", L"--Install"});
    EXPECT_EQ(a.mode, SetupMode::Install);
    EXPECT_EQ(a.ignored, (std::vector<std::wstring>{L"--trace", L"/S", L"--Install"}));
}

TEST(SetupArgs, UnusableCommandLinesGiveUsage) {
    // Each case breaks one rule: no arguments or only unknown ones, an install without a root or
    // without a root value, two modes, a repeated mode or root, a missing, empty or invalid appid,
    // or --handoff or --interactive outside an uninstall. The NUL case builds its string with an
    // explicit length of 3 so that the embedded NUL is kept.
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        {L"--trace"},
        {L"--install"},                                            // no root
        {L"--install", L"--root"},                                 // root without value
        {L"--install", L"--uninstall", L"--root", L"C:\\x"},       // two modes
        {L"--install", L"--install", L"--root", L"C:\\x"},         // twice
        {L"--install", L"--root", L"C:\\x", L"--root", L"C:\\y"},  // two roots
        {L"--install", L"--root", L"C:\\x", L"--appid"},
        {L"--install", L"--root", L"C:\\x", L"--appid", L""},
        {L"--install", L"--root", L"C:\\x", L"--appid", L"a\\b"},
        {L"--install", L"--root", L"C:\\x", L"--handoff", L"1,2"},  // only for the uninstall copy
        {L"--install", L"--root", L"C:\\x", L"--appid", L"a\tb"},    // would break the manifest
        {L"--uninstall", L"--root", L"C:\\x", L"--appid", L"a\nb"},
        {L"--uninstall", L"--root", L"C:\\x", L"--appid", L"a\rb"},
        {L"--install", L"--root", L"C:\\x", L"--appid", std::wstring(L"a\0b", 3)},
        {L"--install", L"--root", L"C:\\x", L"--appid", L"a\x7f"},
        {L"--install", L"--root", L"C:\\x", L"--interactive"},       // only for uninstall
    };
    for (const auto& c : cases) {
        SetupArgs a = P(c);
        std::wstring joined;
        // The joined arguments become the failure message; std::string(begin, end) narrows each
        // wchar_t to a char, which is enough for these ASCII arguments.
        for (const auto& s : c) joined += s + L" ";
        EXPECT_EQ(a.mode, SetupMode::Usage) << std::string(joined.begin(), joined.end());
        EXPECT_FALSE(a.usageError.empty());
    }
}

// --root always consumes the next argument, even when it is a known switch, so --no-thumb becomes
// the root and noThumb stays false; the root itself is checked later.
TEST(SetupArgs, RootValueIsTakenVerbatimEvenWhenItLooksLikeAnOption) {
    SetupArgs a = P({L"--install", L"--root", L"--no-thumb"});
    EXPECT_EQ(a.mode, SetupMode::Install);
    EXPECT_EQ(a.root, L"--no-thumb");
    EXPECT_FALSE(a.noThumb);
}

TEST(SetupArgs, HandoffMarksTheUninstallCopy) {
    // The value is stored exactly as given; turning it into a pipe handle is left to ParseHandoff
    // when the uninstall runs.
    SetupArgs a = P({L"--uninstall", L"--root", L"C:\\x", L"--handoff", L"1c,2d"});
    EXPECT_EQ(a.mode, SetupMode::Uninstall);
    EXPECT_EQ(a.handoff, L"1c,2d");
}

TEST(SetupArgs, UsageTextNamesEveryRun) {
    std::wstring u = UsageText();
    EXPECT_NE(u.find(L"--print-default-root"), std::wstring::npos);
    EXPECT_NE(u.find(L"--install --root"), std::wstring::npos);
    EXPECT_NE(u.find(L"--uninstall --root"), std::wstring::npos);
}

TEST(SetupArgs, AppIdRule) {
    struct Case {
        std::wstring id;
        bool valid;
    };
    // Rejected characters include the C0 controls (TAB, LF, CR, NUL), DEL, the C1 control 0x85 and
    // the line separator U+2028. Spaces, dots, hyphens and non-ASCII letters are accepted.
    const Case cases[] = {
        {L"AI澜眸", true},          {L"My App", true},        {L"Other.App-2", true},
        {L"", false},              {L"a\\b", false},         {L"tab\there", false},
        {L"line\nfeed", false},    {L"cr\r", false},          {std::wstring(L"nul\0", 4), false},
        {L"del\x7f", false},       {L"c1\x85", false},        {L"ls\x2028", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAppId(c.id), c.valid) << c.id.size();
}

TEST(SetupArgs, InteractiveUninstall) {
    SetupArgs a = P({L"--uninstall", L"--root", L"C:\\x", L"--interactive"});
    EXPECT_EQ(a.mode, SetupMode::Uninstall);
    EXPECT_TRUE(a.interactive);
    // Without the switch an uninstall stays silent, because interactive defaults to false.
    EXPECT_FALSE(P({L"--uninstall", L"--root", L"C:\\x"}).interactive);
}
