// The system's rule for splitting a command line into arguments (what CommandLineToArgvW
// does), in plain code so that it can be checked anywhere, natively too:
//  - the program name runs to the first space or tab, or, when it starts with a quote, to
//    the next quote; backslashes mean nothing in it;
//  - the other arguments are separated by spaces and tabs outside quotes;
//  - 2n backslashes before a quote give n backslashes and the quote opens or closes quoting;
//    2n+1 backslashes before a quote give n backslashes and a literal quote; backslashes not
//    before a quote are literal;
//  - in a run of quotes, every third one counts as a literal quote ("" inside quotes ends
//    them, """ gives a quote);
//  - the line ends at the first NUL.
#pragma once
#include <string>
#include <vector>

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);
