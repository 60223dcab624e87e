// One install or uninstall at a time for a user: a named mutex in the session. A second
// run waits a short while for the first to end, then gives up.
#pragma once
#include <windows.h>

#include <string>

#include "unique_handle.h"

namespace lirvosetup {

// How long a second run waits for the first.
constexpr DWORD kEngineLockWaitMs = 5000;

// "Local\AiLirvoSetup.Engine.<user SID>" (per session and per user).
std::wstring EngineLockName();

class EngineLock {
public:
    // True once this process holds the lock (also when its last holder ended without
    // releasing it); false when it is still held after waitMs.
    bool Acquire(DWORD waitMs);
    ~EngineLock();

private:
    UniqueHandle mutex_;
    bool held_ = false;
};

}  // namespace lirvosetup
