/*
 * Starts the engine on a worker thread and follows it until it ends. StartInstall checks for the
 * engine and a root, switches to page 3, sets running and hands the thread an InstallJob that
 * holds a shared InstallRun. The window's timer then calls TakeEngineOutput, which moves the run's
 * lines into the log and, once the exit code is in, calls OnInstallFinished. StopInstallAtExit
 * takes the shared run and worker handle and stops an engine that still runs.
 */
#include "install_start.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "completion.h"
#include "controls.h"
#include "exit_codes.h"
#include "install_root.h"
#include "install_worker.h"
#include "log_box.h"
#include "locate.h"
#include "page_flow.h"
#include "trace.h"

namespace {

// The installation in progress or last finished, and its worker thread.
std::shared_ptr<InstallRun> CurrentRun;
// Replaced only when a new thread starts, so a failed start leaves the previous run in place.
UniqueHandle CurrentWorker;

}  // namespace

std::wstring BuildInstallArguments(WizardState& state) {
    auto checked = [](HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    return ComposeInstallArguments(ReadControlText(state.hwndRoot), checked(state.hwndStartMenu),
                                   checked(state.hwndDesktop), checked(state.hwndThumb));
}

void StartInstall(WizardState& state) {
    // A second install request while one runs does nothing.
    if (state.running) return;

    std::wstring enginePath, sourceOrMessage;
    if (!LocateEngine(enginePath, sourceOrMessage)) {
        AppendLogLine(L"找不到可用的引擎：" + sourceOrMessage);
        AppendLogLine(
            L"lirvo-setup.exe 要么和向导放在同一个目录，要么封在向导自己肚子里由向导释放出来；两条都不成立就不往下走，"
            L"免得装到一半留下半个目录。");
        SetStatusText(L"缺少 lirvo-setup.exe");
        return;
    }
    // An empty root stops here, before the page, status or progress bar change; only the log says
    // why.
    if (ReadControlText(state.hwndRoot).empty()) {
        AppendLogLine(L"请先填一个安装目录。");
        return;
    }

    if (state.hwndProgress) SendMessageW(state.hwndProgress, PBM_SETPOS, 0, 0);
    SetStatusText(L"正在安装……");
    // Kept so that a thread that cannot start returns the window to where it was.
    const int previousPage = state.page;
    state.page = 3;
    SetRunning(true);

    // The engine installs into the resolved root; launching later looks there, whatever
    // the box says by then.
    state.installedRoot = ResolveInstallRoot(ReadControlText(state.hwndRoot));
    auto run = std::make_shared<InstallRun>();
    auto* job = new InstallJob{enginePath, BuildInstallArguments(state), state.hwnd, run};
    HANDLE thread = CreateThread(nullptr, 0, InstallWorker, job, 0, nullptr);
    if (thread) {
        CurrentRun = std::move(run);
        CurrentWorker.reset(thread);
        SetTimer(state.hwnd, kEngineOutputTimer, kEngineOutputTickMs, nullptr);
        TraceWrite("setupgui start install");
        return;
    }
    // The thread never started, so the job is freed here and the page and running flag are undone.
    delete job;
    state.page = previousPage;
    SetRunning(false);
    AppendLogLine(L"起不动工作线程，没有开始安装。");
}

void TakeEngineOutput(WizardState& state, bool tick) {
    // Nothing to take before the first install has started.
    if (!CurrentRun) return;
    EngineOutputQueue::Batch batch = CurrentRun->output.Take(tick);
    AppendLogLines(batch.lines, batch.dropped);
    // A finished batch while running is already false neither kills the timer nor finishes the run
    // again.
    if (!batch.finished || !state.running) return;
    KillTimer(state.hwnd, kEngineOutputTimer);
    OnInstallFinished(state, batch.exitCode);
}

void StopInstallAtExit() {
    if (!CurrentRun || !CurrentWorker) return;
    // Moving both out empties the globals, so a second call returns at once.
    std::shared_ptr<InstallRun> run = std::move(CurrentRun);
    UniqueHandle worker = std::move(CurrentWorker);
    if (WaitForSingleObject(worker.get(), 0) == WAIT_OBJECT_0) return;  // it had finished already

    TraceWrite("setupgui closing while the engine runs: asking it to stop");
    run->RequestCancel();
    // The engine first gets kCancelWaitMs to roll back and exit on its own; only after that is it
    // ended with the Cancelled exit code.
    if (WaitForSingleObject(worker.get(), kCancelWaitMs) == WAIT_OBJECT_0) {
        TraceWrite("setupgui engine stopped, rc=%lu", run->output.Take(true).exitCode);
        return;
    }
    const bool ended = run->TerminateEngine(ToInt(EngineExit::Cancelled));
    TraceWrite("setupgui engine did not stop within %lu ms: %s", static_cast<unsigned long>(kCancelWaitMs),
               ended ? "ended it" : "could not end it");
    // This wait is bounded too, so exit cannot hang; a worker that is still busy is only traced.
    if (WaitForSingleObject(worker.get(), 5000) != WAIT_OBJECT_0)
        TraceWrite("setupgui worker still busy after the engine was ended");
}
