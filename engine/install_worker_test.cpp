#include "install_worker.h"

#include <gtest/gtest.h>

#include <memory>

#include "testsupport.h"

namespace {

TEST(StartFailureLine, NamesTheSystemError) {
    EXPECT_EQ(StartFailureLine(2), L"装不起来：拉不起 lirvo-setup.exe（GetLastError=2）");
    EXPECT_EQ(StartFailureLine(4294967295ul), L"装不起来：拉不起 lirvo-setup.exe（GetLastError=4294967295）");
}

// Runs one job on a real worker thread; collects what it hands over, batch by batch, as
// the window would (woken by its messages, without a timer).
struct Posted {
    std::vector<std::wstring> lines;
    unsigned long exitCode = 0;
    int finishedCount = 0;
};

Posted RunJob(const std::wstring& engine, const std::wstring& arguments, bool cancelled = false) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    auto run = std::make_shared<InstallRun>();
    if (cancelled) run->RequestCancel();
    HANDLE thread = CreateThread(nullptr, 0, InstallWorker, new InstallJob{engine, arguments, window, run}, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    Posted posted;
    MSG msg;
    while (posted.finishedCount == 0 && GetMessageW(&msg, window, 0, 0) > 0) {
        if (msg.message != kMsgEngineOutput && msg.message != kMsgEngineFinished) continue;
        EngineOutputQueue::Batch batch = run->output.Take(false);
        EXPECT_EQ(batch.dropped, 0u);
        posted.lines.insert(posted.lines.end(), batch.lines.begin(), batch.lines.end());
        if (msg.message == kMsgEngineFinished) {
            EXPECT_TRUE(batch.finished);
            posted.exitCode = batch.exitCode;
            ++posted.finishedCount;
        }
    }
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    // Nothing may follow the exit code.
    EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_TRUE(run->output.Take(false).lines.empty());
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
                                                // a NUL byte shows, and the rest of the line with it
                                                L"raw:\xFFFD\xFFFD\xFFFD(\r\x2400z"};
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

// The stand-in engine of the window tests, run by the worker with a mode of its own.
struct StandIn {
    explicit StandIn(const wchar_t* mode) {
        SetEnvironmentVariableW(L"LIRVO_STANDIN_MODE", mode);
        SetEnvironmentVariableW(L"LIRVO_STANDIN_PIDS", pids.c_str());
    }
    ~StandIn() {
        SetEnvironmentVariableW(L"LIRVO_STANDIN_MODE", nullptr);
        SetEnvironmentVariableW(L"LIRVO_STANDIN_PIDS", nullptr);
        for (HANDLE p : Running()) {
            TerminateProcess(p, 99);
            WaitForSingleObject(p, 5000);
            CloseHandle(p);
        }
    }
    // The stand-in's processes that still run.
    std::vector<HANDLE> Running() const {
        std::string text;
        testsupport::ReadBytes(pids, text);
        std::vector<HANDLE> running;
        for (const std::string& line : testsupport::Lines(text)) {
            if (line.rfind("start ", 0) != 0) continue;
            HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(line.substr(6)));
            if (p && WaitForSingleObject(p, 0) == WAIT_TIMEOUT)
                running.push_back(p);
            else if (p)
                CloseHandle(p);
        }
        return running;
    }
    const std::wstring engine = testsupport::BuildPath(L"tests\\unruly_engine.exe");
    testsupport::TempDir dir{L"standin"};
    const std::wstring pids = dir / L"pids.txt";
};

// The engine exits while a program it started still holds the pipe (for 30 s): the run
// ends with the engine's exit code and its last line, the holder still running.
TEST(InstallWorker, AnEngineGoneWhileItsPipeIsHeldStillFinishes) {
    StandIn standIn(L"grandchild");
    Posted posted = RunJob(standIn.engine, L"--install --root x");
    EXPECT_EQ(posted.lines, std::vector<std::wstring>{L"LAST LINE grandchild"});
    EXPECT_EQ(posted.exitCode, 3u);
    const std::vector<HANDLE> running = standIn.Running();
    EXPECT_EQ(running.size(), 1u) << "the holder was still there when the run finished";
    for (HANDLE p : running) CloseHandle(p);
}

// The run's cancel event reaches the engine: one that looks at it stops on request.
TEST(InstallWorker, TheEngineSeesTheCancelRequest) {
    StandIn standIn(L"slow");
    Posted posted = RunJob(standIn.engine, L"--install --root x", true);
    EXPECT_EQ(posted.lines, std::vector<std::wstring>{L"asked to stop"});
    EXPECT_EQ(posted.exitCode, 10u);
}

}  // namespace
