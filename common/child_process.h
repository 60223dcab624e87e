// The one way both programs and the tests start a child process: scoped handles, an
// explicit list of the handles the child inherits, output on a pipe that can be read with
// a deadline, and a bounded wait.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "unique_handle.h"

struct ChildOptions {
    enum class Input { Null, Inherit };         // the child's standard input
    enum class Output { Pipe, Inherit, Null };  // its standard output and standard error

    std::wstring application;              // optional: the program to run, else the command line's first word
    std::wstring commandLine;              // the full command line, already quoted
    std::wstring workingDir;               // empty: this process's current directory
    const wchar_t* environment = nullptr;  // a Unicode environment block; nullptr: inherit
    Input input = Input::Null;
    Output output = Output::Pipe;
    bool hideWindow = true;  // no console window, no shown window
    // No console at all (a console program then starts without a console host of its own,
    // which under Wine is a good part of its start-up) instead of a hidden one. Only for a
    // child whose output goes to a pipe or nowhere, that never asks for a console and starts
    // no console program of its own but hidden.
    bool noConsole = false;
    // Further handles the child inherits (for values it is told on its command line or in
    // its environment). They are made inheritable; nothing else is passed on.
    std::vector<HANDLE> inherit;
    // Reading all output stops once the child has exited and a short drain found nothing
    // more, although a grandchild may still hold the pipe. false: read until the pipe ends.
    bool stopReadingAtExit = true;
};

class ChildProcess {
public:
    enum class ReadStatus { Data, End, Timeout, Woken };

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the child. On failure returns false with the system error in startError().
    bool Start(const ChildOptions& options);

    // Reads what the child wrote (Output::Pipe). Data: `got` bytes arrived. End: every writer
    // closed the pipe. Timeout: nothing within timeoutMs. Woken: `wake` was signalled first
    // (for example the child's own process handle, or a cancel event).
    ReadStatus Read(char* buffer, DWORD size, DWORD& got, DWORD timeoutMs, HANDLE wake = nullptr);

    // Everything the child writes until the pipe ends (or, with stopAtExit, until the child
    // has exited and a short drain found nothing more) or the deadline passes. Returns false
    // when the deadline passed.
    bool ReadAll(std::string& output, DWORD timeoutMs, bool stopAtExit = true);
    // Gives up the read end of the output pipe: the child's further writes fail.
    void CloseOutput() { outputRead_.reset(); }

    bool Wait(DWORD timeoutMs);
    // The exit code once the child has ended; kExitCodeUnknown when it cannot be read or
    // the child still runs.
    unsigned long ExitCode() const;
    void Terminate(unsigned int code);

    HANDLE process() const { return process_.get(); }
    DWORD processId() const { return processId_; }
    DWORD startError() const { return startError_; }

private:
    UniqueHandle process_;
    UniqueHandle outputRead_;
    UniqueHandle readEvent_;
    OVERLAPPED overlapped_{};
    bool readPending_ = false;
    DWORD processId_ = 0;
    DWORD startError_ = 0;
};

struct ChildResult {
    bool started = false;
    DWORD startError = 0;
    bool timedOut = false;  // the deadline passed; the child was ended
    unsigned long exitCode = 0;
    std::string output;  // standard output and standard error, raw bytes
};

// A child started now and collected later: its output waits in the pipe meanwhile (a
// child that writes more than the pipe holds waits for Finish to read it).
class ChildRun {
public:
    // Starts the child; the deadline counts from here. False (with the system error in the
    // result) when it cannot be started.
    bool Start(const ChildOptions& options, DWORD timeoutMs, unsigned int terminateCode = 0xDEAD);
    bool started() const { return result_.started; }
    // Reads all output (Output::Pipe) and waits for the child until the deadline; a child still
    // running then is terminated with terminateCode. Once only.
    ChildResult Finish();

private:
    ChildProcess child_;
    ChildResult result_;
    bool pipe_ = false;
    bool stopReadingAtExit_ = true;
    ULONGLONG deadline_ = 0;
    unsigned int terminateCode_ = 0;
};

// Starts, reads all output (Output::Pipe) and waits, all within timeoutMs; a child still
// running at the deadline is terminated with terminateCode.
ChildResult RunChild(const ChildOptions& options, DWORD timeoutMs, unsigned int terminateCode = 0xDEAD);
