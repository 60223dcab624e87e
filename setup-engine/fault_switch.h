// Test switch: LIRVO_X05_FAIL_AT=<step>[,<step>...] makes the named install steps fail
// as if their last system call had failed, so that every failure path can be exercised.
#pragma once
#include <string>

namespace lirvosetup {

// True when the comma-separated list names the step (exact, case-sensitive).
bool FaultListNames(const std::wstring& list, const std::wstring& step);

// Reads LIRVO_X05_FAIL_AT from the environment.
bool FaultRequested(const std::wstring& step);

}  // namespace lirvosetup
