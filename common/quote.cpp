#include "quote.h"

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
    std::vector<std::wstring> out;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == L' ' || text[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring argument;
        bool quoted = false;
        while (i < n && (quoted || (text[i] != L' ' && text[i] != L'\t'))) {
            if (text[i] == L'\\') {
                size_t backslashes = 0;
                while (i < n && text[i] == L'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && text[i] == L'"') {
                    argument.append(backslashes / 2, L'\\');
                    if (backslashes % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, L'\\');
                }
            } else if (text[i] == L'"') {
                if (quoted && i + 1 < n && text[i + 1] == L'"') {
                    argument += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        out.push_back(std::move(argument));
    }
    return out;
}
