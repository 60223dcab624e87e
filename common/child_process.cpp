/*
 * Starts a child process with an explicit set of inherited handles and collects its combined
 * output and exit code within a deadline. ChildProcess::Start connects standard input to an
 * inherited copy or NUL, and standard output and standard error to inherited copies, NUL, or the
 * write end of one overlapped named pipe whose read end it keeps. Read keeps at most one
 * overlapped read on that pipe, waiting on its event and an optional wake handle. ReadAll loops
 * over Read until the pipe ends, the deadline passes, or the child has exited and a short drain
 * stays quiet. ChildRun fixes the deadline at Start, and its Finish reads, waits and terminates a
 * late child; RunChild does both at once.
 */
#include "child_process.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "exit_codes.h"

namespace {

constexpr DWORD kPipeBuffer = 64 * 1024;
// After the child has exited, each read waits at most this long, so a silent holder of the pipe
// ends the reading within about 200 ms.
constexpr DWORD kDrainAfterExitMs = 200;  // a grandchild's last bytes, once the child has gone

// The output pipe: a named pipe so that the read end can wait with a deadline (anonymous
// pipes cannot be read overlapped). The name is this process's alone and the one instance
// is opened by us at once, so nobody else can take it.
bool CreateOutputPipe(UniqueHandle& readEnd, UniqueHandle& writeEnd) {
    // The process id separates processes. The interlocked counter separates calls within one
    // process, even within the same tick.
    static LONG counter = 0;
    wchar_t name[96];
    swprintf(name, 96, L"\\\\.\\pipe\\lirvo-out-%lu-%ld-%lu", GetCurrentProcessId(), InterlockedIncrement(&counter),
             GetTickCount());
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name already exists, and only one
    // instance is allowed. Only the inbound buffer is sized.
    readEnd.reset(CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   kPipeBuffer, 0, nullptr));
    if (!readEnd) return false;
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    // The write end is inheritable and has no sharing. If it cannot be opened, the read end is
    // dropped too, so the outputs stay unchanged on failure.
    writeEnd.reset(CreateFileW(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!writeEnd) {
        readEnd.reset();
        return false;
    }
    return true;
}

// One inheritable NUL handle for any standard slot that has nothing else to receive.
UniqueHandle OpenNul() {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr));
}

// An inheritable copy of one of our standard handles; none when there is none to pass.
UniqueHandle InheritableCopy(DWORD which) {
    HANDLE h = GetStdHandle(which);
    // A process without a console may have no standard handles; the caller then falls back to NUL.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return {};
    HANDLE copy = nullptr;
    // The copy is made inheritable, so our own standard handle keeps its flags.
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return {};
    return UniqueHandle(copy);
}

// The storage holds the list's bytes, and list is set only once they have been initialised.
struct AttributeList {
    std::unique_ptr<char[]> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    // The destructor body runs before storage is freed, so the list is deleted while its bytes
    // still exist.
    ~AttributeList() {
        if (list) DeleteProcThreadAttributeList(list);
    }
};

}  // namespace

bool ChildProcess::Start(const ChildOptions& options) {
    UniqueHandle writeEnd, nul, input, output, error;
    HANDLE stdOut = nullptr, stdErr = nullptr, stdIn = nullptr;

    if (options.output == ChildOptions::Output::Pipe) {
        if (!CreateOutputPipe(outputRead_, writeEnd)) {
            startError_ = GetLastError();
            return false;
        }
        // A manual-reset event that starts unsignalled. It is the OVERLAPPED event for every Read.
        readEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!readEvent_) {
            startError_ = GetLastError();
            return false;
        }
        // Both streams share one write end, so their bytes arrive interleaved in the order they
        // were written.
        stdOut = stdErr = writeEnd.get();
    } else if (options.output == ChildOptions::Output::Inherit) {
        output = InheritableCopy(STD_OUTPUT_HANDLE);
        error = InheritableCopy(STD_ERROR_HANDLE);
        stdOut = output.get();
        stdErr = error.get();
    }
    if (options.input == ChildOptions::Input::Inherit) {
        input = InheritableCopy(STD_INPUT_HANDLE);
        stdIn = input.get();
    }
    // Output::Null, a failed copy, and Input::Null all leave a slot empty. One NUL handle fills
    // every empty slot.
    if (!stdIn || !stdOut || !stdErr) {
        nul = OpenNul();
        if (!stdIn) stdIn = nul.get();
        if (!stdOut) stdOut = nul.get();
        if (!stdErr) stdErr = nul.get();
    }

    // Exactly these handles reach the child, each once.
    std::vector<HANDLE> handles;
    // The duplicate check keeps the shared NUL handle, which may fill up to three slots, to a
    // single list entry.
    auto add = [&handles](HANDLE h) {
        if (h && h != INVALID_HANDLE_VALUE && std::find(handles.begin(), handles.end(), h) == handles.end())
            handles.push_back(h);
    };
    add(stdIn);
    add(stdOut);
    add(stdErr);
    for (HANDLE h : options.inherit) {
        // The handle list admits only inheritable handles, so each listed handle is marked first.
        // The flag stays set on our handle afterwards.
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        add(h);
    }

    AttributeList attributes;
    SIZE_T bytes = 0;
    // This sizing call is expected to fail, so its result is ignored and only bytes is used.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    attributes.storage.reset(new char[bytes]);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.storage.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &bytes)) {
        startError_ = GetLastError();
        return false;
    }
    attributes.list = list;
    // With no handle at all, the attribute is skipped.
    if (!handles.empty() && !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                                       handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
        startError_ = GetLastError();
        return false;
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdIn;
    startup.StartupInfo.hStdOutput = stdOut;
    startup.StartupInfo.hStdError = stdErr;
    if (options.hideWindow) {
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
    }
    startup.lpAttributeList = list;

    DWORD flags = EXTENDED_STARTUPINFO_PRESENT;
    // noConsole wins over hideWindow, so only one of the two console flags is set.
    if (options.noConsole)
        flags |= DETACHED_PROCESS;
    else if (options.hideWindow)
        flags |= CREATE_NO_WINDOW;
    if (options.environment) flags |= CREATE_UNICODE_ENVIRONMENT;

    // CreateProcessW needs a writable, NUL-terminated command line, so it gets this copy and not
    // the string itself.
    std::vector<wchar_t> commandLine(options.commandLine.begin(), options.commandLine.end());
    commandLine.push_back(L'\0');
    PROCESS_INFORMATION info{};
    // With an empty list, inheritance is switched off. TRUE with no handle-list attribute would
    // pass on every inheritable handle.
    const BOOL started =
        CreateProcessW(options.application.empty() ? nullptr : options.application.c_str(), commandLine.data(), nullptr,
                       nullptr, handles.empty() ? FALSE : TRUE, flags, const_cast<wchar_t*>(options.environment),
                       options.workingDir.empty() ? nullptr : options.workingDir.c_str(), &startup.StartupInfo, &info);
    if (!started) {
        startError_ = GetLastError();
        // Dropping the read end makes a later Read report End at once.
        outputRead_.reset();
        return false;
    }
    // Only the process handle is kept; the thread handle is never used.
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    processId_ = info.dwProcessId;
    // Our copy of the write end goes now (the scope ends), so the pipe ends with the child.
    return true;
}

// Returns data that has already arrived at once. Otherwise it waits on the read's event and, if
// given, on wake. A read that has not completed is cancelled before returning, so the buffer is
// never written after the call.
ChildProcess::ReadStatus ChildProcess::Read(char* buffer, DWORD size, DWORD& got, DWORD timeoutMs, HANDLE wake) {
    got = 0;
    if (!outputRead_) return ReadStatus::End;
    if (!readPending_) {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = readEvent_.get();
        // Reset before the read is issued, so a signal left over from an earlier read is not taken
        // as this read's completion.
        ResetEvent(readEvent_.get());
        if (ReadFile(outputRead_.get(), buffer, size, &got, &overlapped_)) {
            // A read that completes at once with zero bytes means the writers are gone.
            if (got == 0) return ReadStatus::End;
            return ReadStatus::Data;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return ReadStatus::End;  // broken pipe: every writer is gone
        readPending_ = true;
    }
    HANDLE waits[2] = {readEvent_.get(), wake};
    const DWORD result = WaitForMultipleObjects(wake ? 2 : 1, waits, FALSE, timeoutMs);
    // The read completed, so its result is fetched without waiting.
    if (result == WAIT_OBJECT_0) {
        readPending_ = false;
        if (!GetOverlappedResult(outputRead_.get(), &overlapped_, &got, FALSE) || got == 0) return ReadStatus::End;
        return ReadStatus::Data;
    }
    // Not ready: the read is taken back, so the buffer is free again when we return. Bytes
    // that arrived in the meantime are kept in `got`.
    CancelIoEx(outputRead_.get(), &overlapped_);
    readPending_ = false;
    // Waiting here lets the cancel finish. Bytes that landed before it took effect come back as
    // Data and not as Woken or Timeout. A wake handle that stays signalled, such as a process
    // handle, is reported again on the next call.
    if (GetOverlappedResult(outputRead_.get(), &overlapped_, &got, TRUE) && got > 0) return ReadStatus::Data;
    got = 0;
    return result == WAIT_OBJECT_0 + 1 ? ReadStatus::Woken : ReadStatus::Timeout;
}

// Once Read reports Woken, the child counts as exited. From then on the wake handle is dropped and
// reads are capped at kDrainAfterExitMs. A Timeout in that state ends the loop with true; without
// stopAtExit, only End or the deadline ends it.
bool ChildProcess::ReadAll(std::string& output, DWORD timeoutMs, bool stopAtExit) {
    // GetTickCount64 does not wrap, so the deadline comparison holds for long runs.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool exited = false;
    char buffer[16 * 1024];
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // With timeoutMs 0, this returns false before any read.
        if (now >= deadline) return false;
        DWORD wait = static_cast<DWORD>(deadline - now);
        if (exited) wait = std::min<DWORD>(wait, kDrainAfterExitMs);
        DWORD got = 0;
        // The child's process handle is the wake handle only while it has not been seen exiting
        // and stopAtExit is set.
        switch (Read(buffer, sizeof(buffer), got, wait, exited || !stopAtExit ? nullptr : process_.get())) {
            case ReadStatus::Data:
                output.append(buffer, got);
                break;
            case ReadStatus::End:
                return true;
            case ReadStatus::Woken:
                exited = true;
                break;
            case ReadStatus::Timeout:
                if (exited) return true;  // the child has gone and nothing more came
                break;
        }
    }
}

bool ChildProcess::Wait(DWORD timeoutMs) {
    return process_ && WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

unsigned long ChildProcess::ExitCode() const {
    DWORD code = 0;
    // While the child runs, GetExitCodeProcess would report STILL_ACTIVE as if it were an exit
    // code. The zero-time wait returns kExitCodeUnknown instead.
    if (!process_ || WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.get(), &code))
        return kExitCodeUnknown;
    return code;
}

void ChildProcess::Terminate(unsigned int code) {
    if (process_) TerminateProcess(process_.get(), code);
}

bool ChildRun::Start(const ChildOptions& options, DWORD timeoutMs, unsigned int terminateCode) {
    // The deadline is fixed here, so any time spent between Start and Finish is taken out of the
    // budget.
    deadline_ = GetTickCount64() + timeoutMs;
    terminateCode_ = terminateCode;
    pipe_ = options.output == ChildOptions::Output::Pipe;
    stopReadingAtExit_ = options.stopReadingAtExit;
    result_ = ChildResult{};
    if (!child_.Start(options)) {
        result_.startError = child_.startError();
        return false;
    }
    result_.started = true;
    return true;
}

ChildResult ChildRun::Finish() {
    // result_ is reset after the move, so a second Finish sees started false and returns at once.
    ChildResult result = std::move(result_);
    result_ = ChildResult{};
    if (!result.started) return result;
    // left() is clamped at 0 once the deadline has passed. ReadAll then returns false at once, and
    // Wait only polls.
    const auto left = [this] {
        const ULONGLONG now = GetTickCount64();
        return now >= deadline_ ? DWORD(0) : static_cast<DWORD>(deadline_ - now);
    };
    bool inTime = true;
    if (pipe_) inTime = child_.ReadAll(result.output, left(), stopReadingAtExit_);
    // When reading ran out of time, Wait is skipped and the child is terminated straight away.
    if (!inTime || !child_.Wait(left())) {
        result.timedOut = true;
        child_.Terminate(terminateCode_);
        // The wait after terminating is bounded. If the child still has not ended, ExitCode gives
        // kExitCodeUnknown rather than terminateCode.
        child_.Wait(5000);
    }
    result.exitCode = child_.ExitCode();
    return result;
}

// Start's result is not checked, because Finish on a child that never started returns the result
// holding startError.
ChildResult RunChild(const ChildOptions& options, DWORD timeoutMs, unsigned int terminateCode) {
    ChildRun run;
    run.Start(options, timeoutMs, terminateCode);
    return run.Finish();
}
