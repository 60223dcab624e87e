// The one quoting rule for engine command lines: what CommandLineToArgvW splits back
// into exactly the argument that was quoted.
#pragma once
#include <string>

std::wstring QuoteArgument(const std::wstring& argument);
