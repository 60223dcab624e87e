#include "line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* what;
    std::vector<std::string> reads;     // bytes as they arrive, read by read
    std::vector<std::wstring> lines;    // lines completed by the reads
    bool hasRest;
    std::wstring rest;
};

TEST(EngineLineSplitter, LinesAsTheyArrive) {
    const SplitCase cases[] = {
        {"mixed ends", {"a\r\nb\nc"}, {L"a", L"b"}, true, L"c"},
        {"blank line", {"x\n\ny\n"}, {L"x", L"", L"y"}, false, L""},
        {"only a carriage return", {"\r\n"}, {L""}, false, L""},
        {"rest keeps its carriage return", {"done\r"}, {}, true, L"done\r"},
        {"line feed in a later read", {"hal", "f", "\nnext"}, {L"half"}, true, L"next"},
        {"carriage return and line feed split", {"one\r", "\ntwo\n"}, {L"one", L"two"}, false, L""},
        {"character split across reads", {"\xE5\xAE", "\x89\xE8\xA3\x85\n"}, {L"安装"}, false, L""},
        {"only one carriage return dropped", {"a\r\r\n"}, {L"a\r"}, false, L""},
        {"invalid bytes replaced", {"\xFF" "ok\n"}, {L"\xFFFD" L"ok"}, false, L""},
        {"a NUL shows, the rest of the line too", {std::string("abc\0def\n", 8)}, {L"abc\x2400" L"def"}, false, L""},
        {"a NUL in the rest", {std::string("x\0", 2)}, {}, true, L"x\x2400"},
        {"a NUL across reads", {std::string("a\0", 2), std::string("\0b\n", 3)}, {L"a\x2400\x2400" L"b"}, false, L""},
        {"many lines in one read", {"1\n2\n3\n4"}, {L"1", L"2", L"3"}, true, L"4"},
    };
    for (const auto& c : cases) {
        EngineLineSplitter splitter;
        std::vector<std::wstring> lines;
        for (const auto& read : c.reads) {
            auto got = splitter.Feed(read.data(), read.size());
            lines.insert(lines.end(), got.begin(), got.end());
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        std::wstring rest;
        EXPECT_EQ(splitter.TakeRest(rest), c.hasRest) << c.what;
        EXPECT_EQ(rest, c.rest) << c.what;
        EXPECT_FALSE(splitter.TakeRest(rest)) << c.what << ": the rest is taken once";
    }
}

std::vector<std::wstring> FeedAll(EngineLineSplitter& splitter, const std::string& bytes, size_t readSize) {
    std::vector<std::wstring> lines;
    for (size_t at = 0; at < bytes.size(); at += readSize) {
        auto got = splitter.Feed(bytes.data() + at, std::min(readSize, bytes.size() - at));
        lines.insert(lines.end(), got.begin(), got.end());
        EXPECT_LE(splitter.pendingBytes(), EngineLineSplitter::kMaxLineBytes) << "after byte " << at;
    }
    return lines;
}

// One long line, fed in reads of every size that matters: it comes out in pieces of at
// most the cap, each cut piece marked, no byte lost, nothing more pending than the cap.
TEST(EngineLineSplitter, ALineLongerThanTheCapIsCutWithAMarker) {
    const size_t cap = EngineLineSplitter::kMaxLineBytes;
    const std::string line(3 * cap + 100, 'x');
    for (size_t readSize : {size_t{1}, size_t{4096}, cap, cap + 1, size_t{64 * 1024}, line.size() + 1}) {
        EngineLineSplitter splitter;
        std::vector<std::wstring> lines = FeedAll(splitter, line + "\nafter\n", readSize);
        ASSERT_EQ(lines.size(), 5u) << "reads of " << readSize;
        std::wstring joined;
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_FALSE(lines[i].empty());
            EXPECT_EQ(lines[i].back(), EngineLineSplitter::kCutMarker) << "piece " << i;
            EXPECT_LE(lines[i].size(), cap + 1);
            joined += lines[i].substr(0, lines[i].size() - 1);
        }
        joined += lines[3];
        EXPECT_EQ(joined, std::wstring(line.size(), L'x')) << "reads of " << readSize;
        EXPECT_EQ(lines[4], L"after");
        std::wstring rest;
        EXPECT_FALSE(splitter.TakeRest(rest));
    }
}

// A cut never falls inside a character: every piece converts without a replacement.
TEST(EngineLineSplitter, ACutKeepsCharactersWhole) {
    std::string line;
    while (line.size() < 2 * EngineLineSplitter::kMaxLineBytes + 7) line += "\xE5\xAE\x89";  // 安
    for (size_t offset = 0; offset < 3; ++offset) {
        EngineLineSplitter splitter;
        const std::string bytes = std::string(offset, 'a') + line + "\n";
        std::wstring joined;
        for (const std::wstring& piece : FeedAll(splitter, bytes, 1000)) {
            EXPECT_EQ(piece.find(L'\xFFFD'), std::wstring::npos) << "offset " << offset;
            joined += piece.back() == EngineLineSplitter::kCutMarker ? piece.substr(0, piece.size() - 1) : piece;
        }
        EXPECT_EQ(joined, std::wstring(offset, L'a') + std::wstring(line.size() / 3, L'安'));
    }
}

// Feeding a long run without a line feed byte by byte stays linear: the scan resumes
// where it stopped (a rescan of everything pending would take minutes here).
TEST(EngineLineSplitter, ManySmallReadsOfOneLineStayCheap) {
    EngineLineSplitter splitter;
    const std::string chunk(16, 'y');
    size_t pieces = 0;
    for (int i = 0; i < 200000; ++i) pieces += splitter.Feed(chunk.data(), chunk.size()).size();
    // A full piece goes out once a further byte shows that the line goes on.
    EXPECT_EQ(pieces, (200000u * 16 - 1) / EngineLineSplitter::kMaxLineBytes);
    EXPECT_LE(splitter.pendingBytes(), EngineLineSplitter::kMaxLineBytes);
}

}  // namespace
