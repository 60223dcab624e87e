// Fault injection for the failure tests: named install steps fail as if their last
// system call had failed, so that every rollback path can be exercised. The shipped
// engine links fault_hooks_off.cpp (nothing is ever injected and no environment is
// read); the test build of the engine links fault_hooks_env.cpp.
#pragma once
#include <string>

namespace lirvosetup {

// True when the comma-separated list names the step (exact, case-sensitive).
bool FaultListNames(const std::wstring& list, const std::wstring& step);

// Whether the step is to fail in this run.
bool FaultRequested(const std::wstring& step);

}  // namespace lirvosetup
