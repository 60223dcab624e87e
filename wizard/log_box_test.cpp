// The log box keeps the end of a long log: a bounded tail behind a marker line.
#include <windows.h>

#include "log_box.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "test_window.h"

namespace {

TEST(LogCutPoint, CutsAtALineStartLeavingThreeQuartersOfTheTail) {
    struct Case {
        const char* what;
        std::wstring text;
        size_t keep;
        size_t cut;
    };
    const Case cases[] = {
        {"short enough", L"ab\r\ncd", 6, 0},
        {"one over: cut after the first line", L"ab\r\ncd\r\nef", 8, 4},
        {"cut lands inside a line: the next line start", L"aaaa\r\nbbbb\r\ncc", 8, 12},
        {"cut lands on a line break", L"aaaa\r\nbbbb\r\ncc", 4, 12},
        {"one long line: cut inside it", std::wstring(100, L'x'), 40, 70},
    };
    for (const Case& c : cases) EXPECT_EQ(LogCutPoint(c.text, c.keep), c.cut) << c.what;
}

TEST(LinesBefore, CountsTheLinesACutRemoves) {
    const std::wstring text = L"m\r\na\r\nb\r\nc";
    EXPECT_EQ(LinesBefore(text, 0, false), 0u);
    EXPECT_EQ(LinesBefore(text, 3, false), 1u);
    EXPECT_EQ(LinesBefore(text, 6, false), 2u);
    EXPECT_EQ(LinesBefore(text, 6, true), 1u) << "the marker line is not counted";
    EXPECT_EQ(LinesBefore(text, 7, false), 3u) << "a line cut in two counts as removed";
}

std::wstring LogText(HWND log) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(log)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(log, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Far more than the edit control's default 30 000 characters: the last line is always
// shown, the box stays within its bound, and the first line says how much went.
TEST(AppendLogLines, AVerboseEngineKeepsItsLastLines) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    HWND log = window.state.hwndLog;
    SetWindowTextW(log, L"");
    const std::wstring padding(60, L'.');
    size_t total = 0;
    for (int batch = 0; batch < 40; ++batch) {
        std::vector<std::wstring> lines;
        for (int i = 0; i < 500; ++i) lines.push_back(L"line " + std::to_wstring(total++) + padding);
        AppendLogLines(lines);
        const std::wstring text = LogText(log);
        ASSERT_LE(text.size(), kLogKeepChars) << "after batch " << batch;
        const std::wstring last = L"\r\nline " + std::to_wstring(total - 1) + padding;
        ASSERT_EQ(text.compare(text.size() - last.size(), last.size(), last), 0) << "after batch " << batch;
    }
    const std::wstring text = LogText(log);
    const size_t firstBreak = text.find(L"\r\n");
    const std::wstring marker = text.substr(0, firstBreak);
    const size_t secondBreak = text.find(L"\r\n", firstBreak + 2);
    const std::wstring firstKept = text.substr(firstBreak + 2, secondBreak - firstBreak - 2);
    // The marker counts exactly the lines before the first one kept.
    const size_t firstNumber = std::stoul(firstKept.substr(5));
    EXPECT_EQ(marker, LogDroppedMarker(firstNumber));
    EXPECT_EQ(firstKept, L"line " + std::to_wstring(firstNumber) + padding);
}

// Lines that never reached the box are named where they were skipped.
TEST(AppendLogLines, SkippedLinesLeaveAMarker) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    HWND log = window.state.hwndLog;
    SetWindowTextW(log, L"");
    AppendLogLines({L"a"});
    AppendLogLines({L"z"}, 1234);
    AppendLogLines({}, 5);
    EXPECT_EQ(LogText(log), L"a\r\n" + LogSkippedMarker(1234) + L"\r\nz\r\n" + LogSkippedMarker(5));
}

}  // namespace
