#include "child_process.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "exit_codes.h"
#include "testsupport.h"

namespace {

std::wstring Probe(const std::wstring& arguments) {
    return testsupport::Arg(testsupport::TestsDir() + L"\\child_probe.exe") + L" " + arguments;
}

ChildOptions Options(const std::wstring& arguments) {
    ChildOptions options;
    options.commandLine = Probe(arguments);
    return options;
}

TEST(RunChild, CollectsOutputAndTheExitCode) {
    const ChildResult run = RunChild(Options(L"print hello 7"), 30000);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "hello\n");
    EXPECT_EQ(run.exitCode, 7u);
}

// Started now, collected later: the child's output waits in the pipe meanwhile, and the
// deadline counts from the start, not from the collection.
TEST(ChildRun, CollectsLaterWhatTheChildWroteMeanwhile) {
    ChildRun run;
    ASSERT_TRUE(run.Start(Options(L"print hello 7"), 30000));
    EXPECT_TRUE(run.started());
    Sleep(500);  // the child has written and exited by now
    const ChildResult result = run.Finish();
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, "hello\n");
    EXPECT_EQ(result.exitCode, 7u);

    ChildRun late;
    ASSERT_TRUE(late.Start(Options(L"sleep 60000"), 300, 0xBEEF));
    Sleep(1000);
    const ULONGLONG collect = GetTickCount64();
    const ChildResult ended = late.Finish();
    EXPECT_TRUE(ended.timedOut);
    EXPECT_EQ(ended.exitCode, 0xBEEFu);
    EXPECT_LT(GetTickCount64() - collect, 10000u);  // the deadline had passed: no further minute

    ChildRun missing;
    ChildOptions nowhere;
    nowhere.commandLine = L"\"C:\\no such folder\\nothing.exe\"";
    EXPECT_FALSE(missing.Start(nowhere, 1000));
    const ChildResult none = missing.Finish();
    EXPECT_FALSE(none.started);
    EXPECT_NE(none.startError, 0u);
}

// A hidden console by default; none at all when asked, the output still on the pipe.
TEST(RunChild, GivesAConsoleOnlyWhenOneIsWanted) {
    const struct {
        bool noConsole;
        const char* output;
    } cases[] = {{false, "console\n"}, {true, "none\n"}};
    for (const auto& c : cases) {
        ChildOptions options = Options(L"console -");
        options.noConsole = c.noConsole;
        const ChildResult run = RunChild(options, 30000);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.output, c.output) << "noConsole " << c.noConsole;
        EXPECT_EQ(run.exitCode, 0u);
    }
}

TEST(RunChild, ReportsAProgramThatCannotStart) {
    ChildOptions options;
    options.commandLine = L"\"" + testsupport::TestsDir() + L"\\no-such-program.exe\"";
    const ChildResult run = RunChild(options, 30000);
    EXPECT_FALSE(run.started);
    EXPECT_NE(run.startError, 0u);
}

TEST(RunChild, EndsAChildThatOutlivesTheDeadline) {
    const ULONGLONG start = GetTickCount64();
    const ChildResult run = RunChild(Options(L"sleep 60000"), 1500, 0xBEEF);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0xBEEFu);
    EXPECT_LT(GetTickCount64() - start, 30000u);  // far below the child's own minute
}

// A child that exits while a process of its own still holds the output pipe: the run ends
// with the child, with its output and exit code, not when the grandchild lets go.
TEST(RunChild, FinishesWhenTheChildExitsThoughAGrandchildHoldsThePipe) {
    const ULONGLONG start = GetTickCount64();
    const ChildResult run = RunChild(Options(L"leave-holder 20000"), 60000);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "parent done\n");
    EXPECT_EQ(run.exitCode, 3u);
    EXPECT_LT(GetTickCount64() - start, 15000u);
}

TEST(RunChild, ReadsUntilThePipeEndsWhenAskedTo) {
    ChildOptions options = Options(L"leave-holder 1500");
    options.stopReadingAtExit = false;
    const ULONGLONG start = GetTickCount64();
    const ChildResult run = RunChild(options, 60000);
    EXPECT_EQ(run.output, "parent done\n");
    EXPECT_GE(GetTickCount64() - start, 1000u);  // waited for the grandchild's end
}

// Only the listed handles reach the child: an inheritable handle that is not listed stays
// behind, a listed one arrives.
TEST(ChildProcess, PassesOnlyTheListedHandles) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    UniqueHandle stray(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    UniqueHandle listed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(stray && listed);
    auto childHas = [](HANDLE value, std::vector<HANDLE> inherit) {
        wchar_t hex[32];
        swprintf(hex, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
        ChildOptions options = Options(std::wstring(L"has-handle ") + hex);
        options.inherit = std::move(inherit);
        return RunChild(options, 30000).exitCode;
    };
    EXPECT_EQ(childHas(stray.get(), {}), 0u);
    EXPECT_EQ(childHas(listed.get(), {listed.get()}), 1u);
}

TEST(ChildProcess, ReadTimesOutAndIsWokenByTheChildsExit) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(Options(L"leave-holder 20000")));
    char buffer[64];
    DWORD got = 0;
    std::string output;
    ChildProcess::ReadStatus status;
    while ((status = child.Read(buffer, sizeof(buffer), got, 20000, child.process())) == ChildProcess::ReadStatus::Data)
        output.append(buffer, got);
    EXPECT_EQ(status, ChildProcess::ReadStatus::Woken);
    EXPECT_EQ(output, "parent done\n");
    EXPECT_EQ(child.ExitCode(), 3u);
    // The grandchild still holds the pipe and writes nothing: a bounded read times out.
    EXPECT_EQ(child.Read(buffer, sizeof(buffer), got, 100), ChildProcess::ReadStatus::Timeout);
}

TEST(ChildProcess, ExitCodeOfARunningChildIsNeverSuccess) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(Options(L"sleep 60000")));
    EXPECT_EQ(child.ExitCode(), kExitCodeUnknown);
    child.Terminate(5);
    ASSERT_TRUE(child.Wait(10000));
    EXPECT_EQ(child.ExitCode(), 5u);
    EXPECT_NE(kExitCodeUnknown, 0u);
}

}  // namespace
