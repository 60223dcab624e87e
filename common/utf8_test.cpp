#include "utf8.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ToUtf8, ConvertsAndReplacesLoneSurrogates) {
    EXPECT_EQ(ToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(ToUtf8(L"abc"), "abc");
    EXPECT_EQ(ToUtf8(L"澜眸"), "\xE6\xBE\x9C\xE7\x9C\xB8");
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
    EXPECT_EQ(ToUtf8(lone), "a\xEF\xBF\xBD" "b");
    const wchar_t trailing[] = {0xDC00, 0};
    EXPECT_EQ(ToUtf8(trailing), "\xEF\xBF\xBD");
}


TEST(FromUtf8, ConvertsWithReplacementForBadBytes) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"", L""},
        {"plain ASCII", L"plain ASCII"},
        {"\xE6\xBE\x9C\xE7\x9C\xB8", L"澜眸"},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},                 // outside the BMP: a surrogate pair
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},     // an embedded NUL is kept, length is explicit
        {"a\xFF" "b", L"a\xFFFD" L"b"},                          // invalid byte
        {"\xE6\xBE", L"\xFFFD"},                                 // truncated sequence at the end
    };
    for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

// The system's converter is the reference: the wizard shows engine output through ours,
// and it must read the same as the system would have read it, broken bytes included.
TEST(FromUtf8, MatchesTheSystemConverterOnBrokenInput) {
    const std::string cases[] = {
        "\x80", "\xBF\xBF", "\xC0\xAF", "\xC1\x81", "\xC2", "\xC2\x41", "\xE0\x80\xAF", "\xE0\xA0",
        "\xED\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x90\x80", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFE\xFF", "a\xE6\xBE" "b\xE7", "\xE6\xBE\x9C\xE7\x9C",
        std::string("\xF0\x9F\x98\x80\0\xC3\xA9", 7),
    };
    for (const std::string& bytes : cases) {
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring expected(static_cast<size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), expected.data(), units);
        EXPECT_EQ(FromUtf8(bytes), expected) << testing::PrintToString(bytes);
    }
}

TEST(Utf8, RoundTripsEveryPlaneAndKeepsNuls) {
    const std::wstring text = std::wstring(L"a\0\x7F\x80\x7FF\x800\xFFFF", 7) + L"\xD800\xDC00\xDBFF\xDFFF澜眸";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(text).size(), 1u + 1 + 1 + 2 + 2 + 3 + 3 + 4 + 4 + 6);
}

}  // namespace
