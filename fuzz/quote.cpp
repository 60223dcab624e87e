// Quoting: any list of arguments (NUL-separated in the input), each quoted and joined
// behind a program name, splits back by the system's rule into exactly that list.
#include <cstdint>
#include <string>
#include <vector>

#include "argv_split.h"
#include "fuzz_check.h"
#include "quote.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::wstring> args;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (size > 0) {
                const char* text = reinterpret_cast<const char*>(data) + start;
                args.push_back(FromUtf8(std::string_view(text, i - start)));
            }
            start = i + 1;
        }
    }

    std::wstring line = L"lirvo-setup.exe";
    for (const auto& a : args) line += L" " + QuoteArgument(a);
    std::vector<std::wstring> expected = {L"lirvo-setup.exe"};
    expected.insert(expected.end(), args.begin(), args.end());
    FUZZ_CHECK(SplitCommandLine(line) == expected);

    // A quoted argument is one token wherever it stands: alone, and with blanks around it.
    for (const auto& a : args) FUZZ_CHECK(SplitCommandLine(L"p\t" + QuoteArgument(a) + L" \t") ==
                                          (std::vector<std::wstring>{L"p", a}));
    return 0;
}
