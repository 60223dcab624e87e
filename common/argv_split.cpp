/*
 * Splits a command line into arguments in one left-to-right pass, by the rule the header states.
 * The program name comes first and follows its own simpler rule. Each further argument tracks two
 * counts: how many backslashes run just before a quote, and how far a run of quotes has gone.
 * Together these decide whether a quote is literal or opens or closes quoting.
 */
#include "argv_split.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
    // find yields npos when there is no NUL, and substr then keeps the whole string.
    const std::wstring line = commandLine.substr(0, commandLine.find(L'\0'));
    const size_t n = line.size();
    std::vector<std::wstring> args;

    size_t i = 0;
    std::wstring program;
    if (i < n && line[i] == L'"') {
        for (++i; i < n && line[i] != L'"'; ++i) program += line[i];
        if (i < n) ++i;  // the closing quote
    } else {
        for (; i < n && !IsBlank(line[i]); ++i) program += line[i];
    }
    // The program name is pushed even when empty, so an empty line gives one empty argument, never
    // none.
    args.push_back(program);

    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        std::wstring arg;
        int quotes = 0;  // 1 while inside quotes
        size_t backslashes = 0;
        while (i < n && !(IsBlank(line[i]) && quotes == 0)) {
            const wchar_t c = line[i];
            if (c == L'\\') {
                arg += c;
                ++backslashes;
                ++i;
                continue;
            }
            if (c != L'"') {
                arg += c;
                backslashes = 0;
                ++i;
                continue;
            }
            // A run of 4 backslashes loses 2 and the quote toggles quoting. A run of 3 loses 2,
            // leaving 1, and is followed by a literal quote.
            if (backslashes % 2 == 0) {
                arg.erase(arg.size() - backslashes / 2);
                ++quotes;
            } else {
                arg.erase(arg.size() - backslashes / 2 - 1);
                arg += L'"';
            }
            backslashes = 0;
            // Each further quote in the run counts on, and reaching 3 yields a literal quote. So
            // outside quoting, three quotes give one quote and quoting stays off.
            for (++i; i < n && line[i] == L'"'; ++i) {
                if (++quotes == 3) {
                    arg += L'"';
                    quotes = 0;
                }
            }
            // Ending a run at 2 means the run closed quoting, so quotes is only ever 0 or 1 when
            // the loop condition tests it.
            if (quotes == 2) quotes = 0;
        }
        args.push_back(arg);
    }
    return args;
}
