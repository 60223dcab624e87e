/*
 * Runs one engine process on a worker thread and passes its output to the wizard window.
 * InstallWorker starts the engine with the run's cancel event inherited and named in its
 * environment. It reads the pipe through an EngineLineSplitter into the run's queue and posts
 * wake-ups, then the finish message. InstallRun keeps a duplicated engine handle under its lock,
 * so TerminateEngine can run alongside the worker.
 */
#include "install_worker.h"

#include <cwchar>
#include <vector>

#include "cancel_event.h"
#include "child_process.h"
#include "exit_codes.h"
#include "quote.h"
#include "trace.h"

namespace {

// Frees the GetEnvironmentStringsW block on scope exit, after the engine's environment has been
// copied out of it.
struct EnvironmentStrings {
    wchar_t* block = GetEnvironmentStringsW();
    ~EnvironmentStrings() {
        if (block) FreeEnvironmentStringsW(block);
    }
};

}  // namespace

InstallRun::InstallRun() : cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void InstallRun::SetProcess(HANDLE process) {
    HANDLE copy = nullptr;
    // Duplicating gives the run a handle of its own, independent of the ChildProcess; on failure
    // the previous handle stays.
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    process_.reset(copy);
}

bool InstallRun::TerminateEngine(unsigned int code) {
    std::lock_guard<std::mutex> guard(lock_);
    // False when no engine handle is held or the engine has already exited.
    if (!process_ || WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) return false;
    if (!TerminateProcess(process_.get(), code)) return false;
    // Waits up to five seconds for the termination while still holding the lock.
    WaitForSingleObject(process_.get(), 5000);
    return true;
}

std::wstring StartFailureLine(unsigned long error) {
    wchar_t line[160];
    swprintf(line, 160, L"装不起来：拉不起 lirvo-setup.exe（GetLastError=%lu）", error);
    return line;
}

DWORD WINAPI InstallWorker(void* parameter) {
    std::unique_ptr<InstallJob> job(static_cast<InstallJob*>(parameter));
    InstallRun& run = *job->run;
    // Posts only when Add reports that a wake-up is wanted; a failed post is reported to the queue
    // through WakeFailed.
    auto wake = [&](bool wanted) {
        if (wanted && !PostMessageW(job->window, kMsgEngineOutput, 0, 0)) run.output.WakeFailed();
    };
    // The exit code is stored in the queue before the finish message is posted, so the window
    // finds it when the message arrives.
    auto finish = [&](unsigned long exitCode) {
        run.output.Finish(exitCode);
        PostMessageW(job->window, kMsgEngineFinished, 0, 0);
    };

    ChildOptions options;
    options.commandLine = QuoteArgument(job->enginePath) + L" " + job->arguments;
    options.input = ChildOptions::Input::Inherit;
    options.noConsole = true;  // everything it says comes down the pipe
    std::wstring environment;
    if (run.valid()) {
        EnvironmentStrings own;
        // The event's handle value goes into the child's environment and the handle onto the
        // inherit list, so the engine receives the same event.
        environment = EnvironmentBlockWith(own.block, kCancelEventVariable, HandleValueText(run.cancelEvent()));
        options.environment = environment.c_str();
        options.inherit.push_back(run.cancelEvent());
    }
    ChildProcess engine;
    if (!engine.Start(options)) {
        std::vector<std::wstring> lines;
        lines.push_back(StartFailureLine(engine.startError()));
        lines.push_back(L"这个向导只负责说话，真正干活的是同一个目录里的 lirvo-setup.exe；它不在，安装和卸载都不能开始。");
        wake(run.output.Add(std::move(lines)));
        finish(ToInt(WizardExit::EngineStartFailed));
        return 0;
    }
    run.SetProcess(engine.process());

    // Read until every writer has let go of the pipe, or, once the engine itself has
    // exited, for a short drain: a program it started may hold the pipe much longer.
    EngineLineSplitter splitter;
    std::vector<char> buffer(64 * 1024);
    bool exited = false, pipeEnded = false;
    ULONGLONG drainEnd = 0;
    for (;;) {
        DWORD wait = INFINITE;
        if (exited) {
            const ULONGLONG now = GetTickCount64();
            if (now >= drainEnd) break;
            wait = static_cast<DWORD>(drainEnd - now);
        }
        DWORD got = 0;
        // While the engine runs, its process handle is passed to the read and a Woken status is
        // taken as its exit; after that, only the drain deadline bounds the wait.
        const auto status = engine.Read(buffer.data(), static_cast<DWORD>(buffer.size()), got, wait,
                                        exited ? nullptr : engine.process());
        if (status == ChildProcess::ReadStatus::Data) {
            wake(run.output.Add(splitter.Feed(buffer.data(), got)));
        } else if (status == ChildProcess::ReadStatus::Woken) {
            exited = true;
            drainEnd = GetTickCount64() + kDrainAfterEngineExitMs;
        } else {
            pipeEnded = status == ChildProcess::ReadStatus::End;
            break;  // the pipe ended, or the drain found nothing more
        }
    }
    engine.CloseOutput();
    std::wstring rest;
    if (splitter.TakeRest(rest)) wake(run.output.Add(std::move(rest)));

    engine.Wait(INFINITE);
    const unsigned long exitCode = engine.ExitCode();  // kExitCodeUnknown, never 0, when unreadable
    if (!pipeEnded) TraceWrite("setupgui engine gone, output pipe still held elsewhere: stopped reading");
    TraceWrite("setupgui engine rc=%lu", exitCode);
    finish(exitCode);
    return 0;
}
