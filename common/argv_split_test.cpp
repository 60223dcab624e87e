/*
 * Checks SplitCommandLine in three ways. It must agree with testsupport::SystemSplit on a fixed
 * set of hard lines. It must agree with it again on lines built from QuoteArgument, and those
 * lines must give back exactly the quoted arguments. Last, it must produce fixed expected argument
 * lists, including a line cut short by an embedded NUL.
 */
#include "argv_split.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <vector>

#include "quote.h"
#include "testsupport.h"

namespace {

// Command lines that exercise every clause of the rule: program names, blanks, backslash
// runs before and away from quotes, runs of quotes inside and outside quoting, and the end
// of the line in every state.
const wchar_t* const kLines[] = {
    L"prog",
    L"prog ",
    L"prog a b  c\t\td",
    L"\"C:\\Program Files\\AI 澜眸\\lirvo-setup.exe\" --install --root \"D:\\安装 目录\\\\\"",
    L"\"prog name\"x y",
    L"\"unterminated program name",
    L"C:\\dir\\prog.exe\\ a",
    L"pro\"g a",
    L"prog \"a b c\" d e",
    L"prog \"ab\\\"c\" \"\\\\\" d",
    L"prog a\\\\\\b d\"e f\"g h",
    L"prog a\\\\\\\"b c d",
    L"prog a\\\\\\\\\"b c\" d e",
    L"prog a\"b\"\" c d",
    L"prog \"\"",
    L"prog \"\"\"",
    L"prog \"\"\"\"",
    L"prog \"\"\"\"\"",
    L"prog \"\"\"\"\"\"\"",
    L"prog a\"\"\"b c",
    L"prog \"a\"\"b c\"",
    L"prog \"a\"\"\"b c\" d",
    L"prog \\\"\"\" x",
    L"prog \\\\\"\"\" x",
    L"prog \"unterminated argument",
    L"prog trailing\\",
    L"prog trailing\\\\ ",
    L"prog \"\\\\\\\\\"",
    L"prog \"\" \"\" \"\"",
    L"prog \t \"\t\" \t",
    L"prog new\nline",
    L"prog 中文 \"带 空格\"",
};

// The failure message prints the line in escaped form, so tabs, quotes and non-ASCII text stay
// readable.
TEST(SplitCommandLine, AgreesWithCommandLineToArgvW) {
    for (const wchar_t* line : kLines)
        EXPECT_EQ(SplitCommandLine(line), testsupport::SystemSplit(line)) << "command line: " << testing::PrintToString(std::wstring(line));
}

TEST(SplitCommandLine, AgreesWithCommandLineToArgvWOnQuotedArguments) {
    const wchar_t* const arguments[] = {L"", L" ", L"\"", L"\"\"", L"\\", L"\\\"", L"a\\\\\"b", L"x\\\\\\",
                                        L"D:\\AI 澜眸\\", L"say \"\"\"hi\"\"\""};
    for (const wchar_t* a : arguments) {
        // Each argument appears twice and is followed by a plain tail. A quoting slip that leaves
        // quoting open or swallows a blank shifts the later arguments, and the exact comparison
        // below then fails.
        std::wstring line = L"prog " + QuoteArgument(a) + L" " + QuoteArgument(a) + L" tail";
        EXPECT_EQ(SplitCommandLine(line), testsupport::SystemSplit(line)) << "command line: " << testing::PrintToString(line);
        // Beyond agreeing with the system, the split must return each argument unchanged,
        // including the empty one and the one that is a single blank.
        EXPECT_EQ(SplitCommandLine(line), (std::vector<std::wstring>{L"prog", a, a, L"tail"}));
    }
}

// Each expected list is written out by hand, so these cases do not depend on the system splitter.
TEST(SplitCommandLine, DocumentedExamples) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    } const cases[] = {
        {L"prog \"a b c\" d e", {L"prog", L"a b c", L"d", L"e"}},
        {L"prog \"ab\\\"c\" \"\\\\\" d", {L"prog", L"ab\"c", L"\\", L"d"}},
        {L"prog a\\\\\\b d\"e f\"g h", {L"prog", L"a\\\\\\b", L"de fg", L"h"}},
        {L"prog a\\\\\\\"b c d", {L"prog", L"a\\\"b", L"c", L"d"}},
        {L"prog a\\\\\\\\\"b c\" d e", {L"prog", L"a\\\\b c", L"d", L"e"}},
        {L"\"C:\\a b\\p.exe\" x", {L"C:\\a b\\p.exe", L"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << testing::PrintToString(std::wstring(c.line));
    // The explicit length 10 keeps the embedded NUL inside the wstring, which a plain literal
    // would stop at. Everything from the NUL on is dropped, so "b" and "c" never appear.
    EXPECT_EQ(SplitCommandLine(std::wstring(L"prog a\0b c", 10)), (std::vector<std::wstring>{L"prog", L"a"}));
}

}  // namespace
