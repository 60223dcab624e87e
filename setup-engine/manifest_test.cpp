/*
 * Tests the manifest text format: a full round trip, the exact header and line endings written,
 * tolerance of LF-only and blank lines, rejection of damaged entries or entries that reach outside
 * the folder, and the plain file name rule.
 */
#include "manifest.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

namespace {
Manifest Sample() {
    Manifest m;
    m.appId = L"AI澜眸";
    m.files = {L"lirvo.exe", L"使用说明.txt", L"卸载.lnk"};
    m.shortcuts = {L"C:\\Users\\me\\Desktop\\AI 澜眸.lnk"};
    // One thumb has an empty previous value, so the round trip shows that an empty last field
    // survives.
    m.thumbs = {{L".dwg", L""}, {L".dxf", L"{11111111-2222-3333-4444-555555555555}"}};
    return m;
}
}  // namespace

TEST(Manifest, RoundTripKeepsEveryEntryInOrder) {
    Manifest back;
    ASSERT_TRUE(ParseManifest(FormatManifest(Sample()), back));
    Manifest m = Sample();
    EXPECT_EQ(back.appId, m.appId);
    EXPECT_EQ(back.files, m.files);
    EXPECT_EQ(back.shortcuts, m.shortcuts);
    ASSERT_EQ(back.thumbs.size(), 2u);
    EXPECT_EQ(back.thumbs[0].extension, L".dwg");
    EXPECT_EQ(back.thumbs[0].previousValue, L"");
    EXPECT_EQ(back.thumbs[1].previousValue, L"{11111111-2222-3333-4444-555555555555}");
}

TEST(Manifest, TextIsUtf8WithHeaderAndCrLf) {
    std::string text = FormatManifest(Sample());
    // rfind at position 0 checks that the text starts with the header and its CRLF.
    EXPECT_EQ(text.rfind("LIRVO-SETUP-MANIFEST 1\r\n", 0), 0u);
    // A file line must appear as tab, raw multi-byte UTF-8 and CRLF, not as wide characters.
    EXPECT_NE(text.find("file\t\xE4\xBD\xBF\xE7\x94\xA8\xE8\xAF\xB4\xE6\x98\x8E.txt\r\n"), std::string::npos);
}

TEST(Manifest, AcceptsLfOnlyAndBlankLines) {
    Manifest m;
    // The blank line between records is skipped rather than rejected.
    ASSERT_TRUE(ParseManifest("LIRVO-SETUP-MANIFEST 1\nappid\tX\n\nfile\ta.exe\n", m));
    EXPECT_EQ(m.appId, L"X");
    EXPECT_EQ(m.files, std::vector<std::wstring>{L"a.exe"});
}

TEST(Manifest, RejectsAnythingThatCouldReachOutsideTheFolderOrIsDamaged) {
    // Each text must fail as a whole: empty text, a missing or other header, a missing or repeated
    // appid, file entries that are not plain, an unknown record kind, two malformed thumb records,
    // an appid with a backslash or control character, and trailing bytes after the last line.
    const char* bad[] = {
        "",
        "appid\tX\r\n",                                            // no header
        "LIRVO-SETUP-MANIFEST 2\r\nappid\tX\r\n",                  // other format
        "LIRVO-SETUP-MANIFEST 1\r\nfile\ta.exe\r\n",               // no appid
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\t..\\a.exe\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\tsub/a.exe\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\tC:a.exe\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\t..\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\t\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nwhat\tever\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nthumb\tdwg\t\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nthumb\t.dwg\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nappid\tY\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\ta\\b\r\n",              // an appid --appid refuses
        "LIRVO-SETUP-MANIFEST 1\r\nappid\ta\x7f\r\n",
        "LIRVO-SETUP-MANIFEST 1\r\nappid\tX\r\nfile\ta.exe\r\n\x01garbage",  // bytes appended
    };
    for (const char* text : bad) {
        Manifest m;
        EXPECT_FALSE(ParseManifest(text, m)) << text;
    }
}

TEST(Manifest, PlainFileNames) {
    // A leading dot is allowed as long as the name is not exactly "." or "..".
    for (const wchar_t* ok : {L"lirvo.exe", L"卸载.lnk", L"a b.txt", L".hidden"}) EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const wchar_t* no : {L"", L".", L"..", L"a\\b", L"a/b", L"C:x"}) EXPECT_FALSE(IsPlainFileName(no)) << no;
}
