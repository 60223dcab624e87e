#pragma once
#include <string>
#include <vector>

#include "setup_args.h"

namespace lirvosetup {

// rawArgs: the command line as given (without the program name), handed on unchanged
// to the temporary copy when the engine runs from inside the install folder.
int RunUninstall(const SetupArgs& args, const std::vector<std::wstring>& rawArgs);

}  // namespace lirvosetup
