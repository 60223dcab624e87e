#include "install_worker.h"

#include <gtest/gtest.h>

#include "testsupport.h"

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

TEST(StartFailureLine, NamesTheSystemError) {
    EXPECT_EQ(StartFailureLine(2), L"装不起来：拉不起 lirvo-setup.exe（GetLastError=2）");
    EXPECT_EQ(StartFailureLine(4294967295ul), L"装不起来：拉不起 lirvo-setup.exe（GetLastError=4294967295）");
}

// Runs one job on a real worker thread and collects what it posts to a message window.
struct Posted {
    std::vector<std::wstring> lines;
    unsigned long exitCode = 0;
    int finishedCount = 0;
};

Posted RunJob(const std::wstring& engine, const std::wstring& arguments) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, InstallWorker, new InstallJob{engine, arguments, window}, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    Posted posted;
    MSG msg;
    while (posted.finishedCount == 0 && GetMessageW(&msg, window, 0, 0) > 0) {
        if (msg.message == WM_APP + 1) {
            auto* line = reinterpret_cast<wchar_t*>(msg.lParam);
            posted.lines.push_back(line);
            delete[] line;
        } else if (msg.message == WM_APP + 2) {
            posted.exitCode = static_cast<unsigned long>(msg.wParam);
            ++posted.finishedCount;
        }
    }
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    // Nothing may follow the exit code.
    EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    DestroyWindow(window);
    return posted;
}

TEST(InstallWorker, PostsEveryLineThenTheExitCode) {
    const std::wstring engine = testsupport::BuildPath(L"tests\\echo_engine.exe");
    SetEnvironmentVariableW(L"ECHO_ENGINE_EXIT", L"5");
    SetEnvironmentVariableW(L"ECHO_ENGINE_RAW", L"1");
    Posted posted = RunJob(engine, L"--install --root \"C:\\AI 澜眸\\x\" --no-thumb");
    SetEnvironmentVariableW(L"ECHO_ENGINE_EXIT", nullptr);
    SetEnvironmentVariableW(L"ECHO_ENGINE_RAW", nullptr);
    const std::vector<std::wstring> expected = {L"ARG 1 --install", L"ARG 2 --root", L"ARG 3 C:\\AI 澜眸\\x",
                                                L"ARG 4 --no-thumb", L"echo-engine stderr",
                                                // a posted line is a NUL-terminated string: it ends at a NUL byte
                                                L"raw:\xFFFD\xFFFD\xFFFD(\r"};
    EXPECT_EQ(posted.lines, expected);
    EXPECT_EQ(posted.exitCode, 5u);
}

TEST(InstallWorker, AnEngineThatCannotStartGivesTwoLinesAndTwo) {
    testsupport::TempDir dir{L"noengine"};
    Posted posted = RunJob(dir / L"lirvo-setup.exe", L"--install --root x");
    ASSERT_EQ(posted.lines.size(), 2u);
    EXPECT_EQ(posted.lines[0].rfind(L"装不起来：拉不起 lirvo-setup.exe（GetLastError=", 0), 0u);
    EXPECT_NE(posted.lines[0], StartFailureLine(0));
    EXPECT_EQ(posted.lines[1],
              L"这个向导只负责说话，真正干活的是同一个目录里的 lirvo-setup.exe；它不在，安装和卸载都不能开始。");
    EXPECT_EQ(posted.exitCode, 2u);
}

TEST(PostEngineLine, TheLineBelongsToTheReceiverOnceThePostSucceeds) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostEngineLine(window, L"");
    PostEngineLine(window, L"第二行");
    MSG msg;
    std::vector<std::wstring> got;
    while (PeekMessageW(&msg, window, WM_APP + 1, WM_APP + 1, PM_REMOVE)) {
        auto* line = reinterpret_cast<wchar_t*>(msg.lParam);
        got.push_back(line);
        delete[] line;
    }
    EXPECT_EQ(got, (std::vector<std::wstring>{L"", L"第二行"}));
    DestroyWindow(window);
    PostEngineLine(window, L"nobody reads this");  // frees its copy; must not crash
}

}  // namespace
