// The shipped engine: no step is ever made to fail.
#include "fault_switch.h"

namespace lirvosetup {

bool FaultRequested(const std::wstring&) { return false; }

}  // namespace lirvosetup
