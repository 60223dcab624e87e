// One run of the install engine on a worker thread. Its output goes to the window in
// batches through the run's output queue (engine_messages.h names the wake-ups); the
// window can ask the engine to stop through the run's cancel event.
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "engine_messages.h"
#include "line_splitter.h"
#include "output_queue.h"
#include "unique_handle.h"

// What the window and the worker share for one run.
class InstallRun {
public:
    InstallRun();

    EngineOutputQueue output;

    bool valid() const { return cancel_.valid(); }
    HANDLE cancelEvent() const { return cancel_.get(); }
    // Asks the engine to stop: it rolls back and exits with EngineExit::Cancelled.
    void RequestCancel() { SetEvent(cancel_.get()); }

    // The engine's process, once it runs (a copy of the handle; the worker owns the child).
    void SetProcess(HANDLE process);
    // Ends the engine at once; false when it never ran or had ended already.
    bool TerminateEngine(unsigned int code);

private:
    UniqueHandle cancel_;  // manual-reset; made inheritable for the engine only
    std::mutex lock_;
    UniqueHandle process_;
};

struct InstallJob {
    std::wstring enginePath;  // full path of lirvo-setup.exe
    std::wstring arguments;   // the install arguments, without the engine path
    HWND window = nullptr;    // woken with kMsgEngineOutput and kMsgEngineFinished
    std::shared_ptr<InstallRun> run;
};

// Thread procedure: takes ownership of an InstallJob* and frees it.
DWORD WINAPI InstallWorker(void* job);

// After the engine has exited, how long bytes that others still write to its pipe are read.
constexpr DWORD kDrainAfterEngineExitMs = 500;

// "装不起来：拉不起 lirvo-setup.exe（GetLastError=N）", cut to 159 characters.
std::wstring StartFailureLine(unsigned long error);
