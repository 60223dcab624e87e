/*
 * Checks QuoteArgument against fixed expected strings and against the system split given by
 * testsupport::SystemSplit, and checks that SplitArguments reads any argument text exactly as that
 * split does and undoes QuoteArgument.
 */
#include "quote.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <vector>

#include "testsupport.h"

namespace {

struct QuoteCase {
    const wchar_t* argument;
    const wchar_t* quoted;
};

TEST(QuoteArgument, FollowsTheSplittingRules) {
    const QuoteCase cases[] = {
        {L"", L"\"\""},
        {L"--install", L"--install"},
        {L"plain", L"plain"},
        {L"two words", L"\"two words\""},
        {L"C:\\Users\\me", L"\"C:\\Users\\me\""},          // a backslash alone forces quotes
        {L"dir\\", L"\"dir\\\\\""},                          // one trailing backslash doubled
        {L"dir\\\\", L"\"dir\\\\\\\\\""},                    // two become four
        {L"a\\b c", L"\"a\\b c\""},                          // inner backslash stays single
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},              // quotes escaped
        {L"a\\\"b", L"\"a\\\\\\\"b\""},                      // backslash before a quote: three then the quote
        {L"tab\there", L"\"tab\there\""},                    // a tab separates arguments too
        {L"line\nfeed", L"line\nfeed"},                      // a line feed does not
        {L"D:\\安装 目录\\", L"\"D:\\安装 目录\\\\\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << "argument: " << testing::PrintToString(std::wstring(c.argument));
}

TEST(QuoteArgument, RoundTripsThroughCommandLineToArgvW) {
    // Each value tests one rule: empty and blank arguments, runs of backslashes before a quote or
    // at the end, tabs, line feeds and non-ASCII text.
    const std::vector<std::wstring> awkward = {
        L"",
        L"x",
        L" ",
        L"  leading and trailing  ",
        L"\t",
        L"a\tb c",
        L"tab\tonly",
        L"new\nline",
        L"\"",
        L"\"\"",
        L"\\",
        L"\\\\",
        L"\\\"",
        L"a\\\\\"b",
        L"a\\\\\\\\\"\"b\\",
        L"ends with space \\",
        L"C:\\Program Files\\",
        L"D:\\AI 澜眸\\卸载\\\\",
        L"--root=\"quoted value\"",
        L"中文参数 带空格",
        L"trailing\\\\\\",
    };
    // Put each argument behind a program name and in the middle of a command line,
    // since the first argument follows different rules and neighbours must not merge.
    for (const auto& arg : awkward) {
        // The trailing tail shows that the second copy's closing quote does not swallow what
        // follows.
        std::wstring line = L"prog.exe " + QuoteArgument(arg) + L" " + QuoteArgument(arg) + L" tail";
        auto parts = testsupport::SystemSplit(line);
        // Exactly four parts: any merging or splitting of arguments changes the count.
        ASSERT_EQ(parts.size(), 4u) << testing::PrintToString(arg);
        EXPECT_EQ(parts[1], arg);
        EXPECT_EQ(parts[2], arg);
        EXPECT_EQ(parts[3], L"tail");
    }
}

TEST(SplitArguments, AgreesWithCommandLineToArgvW) {
    // Includes text QuoteArgument never writes, such as an unterminated quote, quotes in mid-word
    // and a trailing lone backslash, since users may type it.
    const std::wstring texts[] = {
        L"",
        L"   ",
        L"--appid Foo",
        L"--appidX --root \"D:\\x --appid inner\"",
        L"  a\tb   c ",
        L"\"two words\" plain",
        L"\"\"",
        L"\"\" x",
        L"a\\b",
        L"a\\\\\"b\"",
        L"a\\\\\\\"b",
        L"\"dir\\\\\"",
        L"\"unterminated",
        L"mid\"dle quo\"ted",
        L"\"say \\\"hi\\\"\"",
        L"中文 \"带 空格\"",
        L"trail\\",
    };
    for (const auto& text : texts) {
        // The expected split gets the same prog.exe prefix, and removing its first element leaves
        // only the arguments.
        auto expected = testsupport::SystemSplit(L"prog.exe " + text);
        ASSERT_FALSE(expected.empty());
        expected.erase(expected.begin());
        EXPECT_EQ(SplitArguments(text), expected) << testing::PrintToString(text);
    }
}

TEST(SplitArguments, UndoesQuoteArgument) {
    const std::vector<std::wstring> arguments = {L"", L"--appid", L"Two Words", L"Tail\\", L"say \"hi\"",
                                                 L"a\\\"b", L"tab\there", L"D:\\AI 澜眸\\"};
    std::wstring text;
    // The empty first argument is written as "", so text is no longer empty after it and the
    // separators that follow still appear.
    for (const auto& a : arguments) text += (text.empty() ? L"" : L" ") + QuoteArgument(a);
    EXPECT_EQ(SplitArguments(text), arguments);
}

}  // namespace
