// The engine's report: one line per step, UTF-8, written straight to standard output
// as it happens. A reader that went away never stops the engine.
#pragma once
#include <string>

namespace lirvosetup {

void Say(const std::wstring& line);

// "系统错误 5：拒绝访问。" style text for a Win32 error code.
std::wstring ErrorText(unsigned long error);

}  // namespace lirvosetup
