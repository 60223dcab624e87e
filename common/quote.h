// The one quoting rule for engine command lines: what CommandLineToArgvW splits back
// into exactly the argument that was quoted.
#pragma once
#include <string>
#include <vector>

std::wstring QuoteArgument(const std::wstring& argument);

// Splits arguments written by QuoteArgument (or typed by a user) back into their values by
// the rules CommandLineToArgvW applies after the program name: space and tab separate,
// quotes group, 2n backslashes before a quote give n and the quote groups, 2n+1 give n and
// a literal quote, "" inside quotes is a literal quote.
std::vector<std::wstring> SplitArguments(const std::wstring& text);
