/*
 * Unit tests for the trace module. The pure helpers are covered first: the one that recognizes the
 * switch, the one that picks the log path, the one that cuts a module path to its folder and the
 * one that turns counter ticks into microseconds. Then TraceWrite runs against a real file.
 * TraceWrite works through the global TraceLog record, so the fixture fills its file, enabled
 * flag, frequency and start count as TraceStart would, and clears them afterwards. Written lines
 * are read back whole and parsed into stamp and message.
 */
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace {

// Only the exact token matches, in any ASCII letter case. A value, an extra or missing character,
// a single dash, an empty string and a null pointer are all refused.
TEST(IsTraceSwitch, AnyAsciiCaseButNothingAttached) {
    for (const wchar_t* yes : {L"--trace", L"--TRACE", L"--TrAcE"})
        EXPECT_TRUE(IsTraceSwitch(yes)) << testing::PrintToString(std::wstring(yes));
    for (const wchar_t* no : {L"--trace=1", L"-trace", L"--trace ", L"trace", L"", L"--tracex", L"--trac"})
        EXPECT_FALSE(IsTraceSwitch(no)) << testing::PrintToString(std::wstring(no));
    EXPECT_FALSE(IsTraceSwitch(nullptr));
}

// A non-empty variable is used as given, even when relative, and asks for no folder. Otherwise the
// path is LOCALAPPDATA plus AILirvo, the only route with a folder to create. Otherwise it is the
// exe folder.
TEST(ChooseTraceLocation, VariableThenLocalAppDataThenExeFolder) {
    TraceLocation fromVariable = ChooseTraceLocation(L"rel\\my.log", L"C:\\Users\\me\\AppData\\Local", L"D:\\dl");
    EXPECT_EQ(fromVariable.path, L"rel\\my.log");
    EXPECT_EQ(fromVariable.folderToCreate, L"");

    TraceLocation fromLocal = ChooseTraceLocation(L"", L"C:\\Users\\me\\AppData\\Local", L"D:\\dl");
    EXPECT_EQ(fromLocal.path, L"C:\\Users\\me\\AppData\\Local\\AILirvo\\lirvo_trace.log");
    EXPECT_EQ(fromLocal.folderToCreate, L"C:\\Users\\me\\AppData\\Local\\AILirvo");

    TraceLocation fromExe = ChooseTraceLocation(L"", L"", L"D:\\dl");
    EXPECT_EQ(fromExe.path, L"D:\\dl\\lirvo_trace.log");
    EXPECT_EQ(fromExe.folderToCreate, L"");

    // The exe folder is joined with a backslash just as it stands, so "." gives
    // ".\lirvo_trace.log".
    EXPECT_EQ(ChooseTraceLocation(L"", L"", L".").path, L".\\lirvo_trace.log");
}

TEST(FolderOfModulePath, CutsAtTheLastBackslash) {
    EXPECT_EQ(FolderOfModulePath(L"C:\\Users\\me\\Downloads\\AILirvoSetup.exe"), L"C:\\Users\\me\\Downloads");
    // A file at a drive root leaves just "C:", and a name without any backslash comes back whole.
    EXPECT_EQ(FolderOfModulePath(L"C:\\AILirvoSetup.exe"), L"C:");
    EXPECT_EQ(FolderOfModulePath(L"AILirvoSetup.exe"), L"AILirvoSetup.exe");
}

TEST(TraceMicroseconds, TruncatesTowardZero) {
    // The cases fit (count - start) * 1,000,000 / frequency, cut toward zero. For example, 19
    // ticks at 10 MHz are 1.9 us, giving 1. 35000 ticks at 3 Hz are 11666666666.67 us, giving
    // 11666666666. A zero frequency gives 0.
    EXPECT_EQ(TraceMicroseconds(1000, 1000, 10000000), 0);
    EXPECT_EQ(TraceMicroseconds(1019, 1000, 10000000), 1);   // 1.9 us
    EXPECT_EQ(TraceMicroseconds(35000, 0, 3), 11666666666LL);
    EXPECT_EQ(TraceMicroseconds(123456, 0, 0), 0);
}

// TraceWrite against an open log, with the record set up as TraceStart leaves it.
class TraceWriteTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_ / L"trace.log";
        // Binary mode adds no carriage return, and Lines() checks that the file holds none.
        TraceLog.file = _wfopen(path_.c_str(), L"wb");
        ASSERT_NE(TraceLog.file, nullptr);
        TraceLog.enabled = true;
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        // The frequency and start count are stored as TraceStart stores them, so stamps count
        // microseconds from this point.
        TraceLog.frequency = v.QuadPart;
        QueryPerformanceCounter(&v);
        TraceLog.startCount = v.QuadPart;
    }
    void TearDown() override {
        // The file is closed and tracing switched off, so TraceWrite in a later test finds the log
        // off rather than a closed file.
        if (TraceLog.file) fclose(TraceLog.file);
        TraceLog.file = nullptr;
        TraceLog.enabled = false;
    }
    std::vector<std::string> Lines() {
        std::string text;
        EXPECT_TRUE(testsupport::ReadBytes(path_, text));
        // Every write must end with a newline. An empty file is allowed for the test that writes
        // nothing.
        EXPECT_TRUE(text.empty() || text.back() == '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        return testsupport::Lines(text);
    }
    testsupport::TempDir dir_{L"trace"};
    std::wstring path_;
};

TEST_F(TraceWriteTest, KeepsLinesUpTo899BytesAndDropsLonger) {
    // kTraceMessageMax - 2 bytes plus "a=" is exactly the largest message kept, and the assert
    // below pins it at 899. One byte more drops the message with no partial line, and the next
    // write still lands.
    const std::string fits(kTraceMessageMax - 2, 'x');
    TraceWrite("a=%s", fits.substr(0, fits.size() - 0).c_str() + 0);   // "a=" + 897 = 899 bytes
    TraceWrite("b=%s", (fits + "y").c_str());                           // 900 bytes: dropped whole
    TraceWrite("after %d", 7);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string expected = "a=" + fits;
    ASSERT_EQ(expected.size(), 899u);
    // Each line is "t=<stamp> <message>", so the message starts after the first space.
    size_t space = lines[0].find(' ');
    ASSERT_NE(space, std::string::npos);
    EXPECT_EQ(lines[0].substr(space + 1), expected);
    EXPECT_EQ(lines[1].substr(lines[1].find(' ') + 1), "after 7");
}

TEST_F(TraceWriteTest, StampsEachLineWithNonDecreasingMicroseconds) {
    for (int i = 0; i < 20; ++i) TraceWrite("line %d %s", i, ToUtf8(L"中文").c_str());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 20u);
    long long previous = -1;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(lines[i].rfind("t=", 0), 0u) << lines[i];
        size_t space = lines[i].find(' ');
        // The stamp is the digits between "t=" and the first space.
        long long t = std::stoll(lines[i].substr(2, space - 2));
        EXPECT_GE(t, previous);
        previous = t;
        EXPECT_EQ(lines[i].substr(space + 1), "line " + std::to_string(i) + " \xE4\xB8\xAD\xE6\x96\x87");
    }
}

TEST_F(TraceWriteTest, LinesFromSeveralThreadsNeverInterleave) {
    constexpr int kThreads = 4, kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread writes its own letter at its own length (100, 150, 200, 250). A line
            // mixed from two threads therefore cannot pass the checks below.
            const std::string filler(100 + 50 * t, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) TraceWrite("thread=%d line=%d %s", t, i, filler.c_str());
        });
    for (auto& th : threads) th.join();

    auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    long long previous = -1;
    for (const auto& line : lines) {
        int t = -1, i = -1;
        long long stamp = -1;
        char tail[400] = {};
        // %399s fits the 400-byte tail buffer. All four fields must parse, or the line was broken
        // up by another thread.
        ASSERT_EQ(sscanf(line.c_str(), "t=%lld thread=%d line=%d %399s", &stamp, &t, &i, tail), 4) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Lines of one thread must keep their order, even though the threads mix in the file.
        EXPECT_EQ(i, next[t]++) << "lines of one thread out of order";
        EXPECT_EQ(std::string(tail), std::string(100 + 50 * t, static_cast<char>('a' + t)));
        // Stamps must not go backwards in file order across threads, so each stamp has to be taken
        // in the same order as its write.
        EXPECT_GE(stamp, previous) << "time stamps went backwards";
        previous = stamp;
    }
}

TEST_F(TraceWriteTest, WritesNothingWhenOff) {
    // Switched back on before reading, which leaves the record as SetUp made it.
    TraceLog.enabled = false;
    TraceWrite("not written");
    TraceLog.enabled = true;
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
