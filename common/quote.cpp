#include "quote.h"

#include "argv_split.h"

std::wstring QuoteArgument(const std::wstring& argument) {
    if (argument.empty()) return L"\"\"";
    // Space and tab separate arguments when the engine splits its command line, so both
    // force quotes, as do the quote and backslash that the escaping rules act on.
    if (argument.find_first_of(L" \t\"\\") == std::wstring::npos) return argument;

    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            out += c;
            ++backslashes;
        } else if (c == L'"') {
            out.append(backslashes + 1, L'\\');
            out += c;
            backslashes = 0;
        } else {
            out += c;
            backslashes = 0;
        }
    }
    out.append(backslashes, L'\\');
    out += L'"';
    return out;
}

std::vector<std::wstring> SplitArguments(const std::wstring& text) {
    // The system's rule, after a program name that cannot swallow anything of the text.
    std::vector<std::wstring> arguments = SplitCommandLine(L"p " + text);
    arguments.erase(arguments.begin());
    return arguments;
}
