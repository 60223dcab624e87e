// The first check of every install and uninstall: is the root usable at all?
#pragma once
#include <string>

namespace lirvosetup {

struct RootCheck {
    int exitCode = 0;   // 0 usable, 1 not a full path, 5 protected place
    std::wstring root;  // normalised, long names
};

// Reports a refusal on the output itself.
RootCheck CheckRoot(const std::wstring& given);

}  // namespace lirvosetup
