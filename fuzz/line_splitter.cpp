// The wizard's line splitter of engine output: the same lines whatever the chunking in
// which the bytes arrive (a chunk may end inside a CR LF or inside a UTF-8 sequence), each
// line the bytes between two LFs less one trailing CR, and ill-formed UTF-8 shown as U+FFFD.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_line_splitter.h"
#include "fuzz_check.h"
#include "native_utf8.h"

// The system conversion of the wizard (install_worker.cpp), natively.
std::wstring EngineTextFromUtf8(const std::string& bytes) { return NativeDecodeUtf8(bytes); }

namespace {

struct Output {
    std::vector<std::wstring> lines;
    bool hasRest = false;
    std::wstring rest;
};

Output Run(const std::string& stream, const std::vector<size_t>& chunkSizes) {
    EngineLineSplitter splitter;
    Output out;
    size_t at = 0, k = 0;
    while (at < stream.size()) {
        size_t n = chunkSizes.empty() ? stream.size() : chunkSizes[k++ % chunkSizes.size()];
        if (n > stream.size() - at) n = stream.size() - at;
        for (auto& line : splitter.Feed(stream.data() + at, n)) out.lines.push_back(std::move(line));
        at += n;
    }
    FUZZ_CHECK(splitter.Feed(stream.data(), 0).empty());  // nothing new, nothing out
    out.hasRest = splitter.TakeRest(out.rest);
    std::wstring again;
    FUZZ_CHECK(!splitter.TakeRest(again));  // the rest is handed out once
    return out;
}

bool IsScalarValue(wchar_t c) {
    const uint32_t v = static_cast<uint32_t>(c);
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

// Well-formed UTF-8 comes through unchanged; anything else shows at least one U+FFFD.
void CheckText(const std::string& bytes, const std::wstring& text) {
    for (wchar_t c : text) FUZZ_CHECK(IsScalarValue(c));
    if (NativeEncodeUtf8(text) != bytes) FUZZ_CHECK(text.find(L'\xFFFD') != std::wstring::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<size_t> chunkSizes(input.ConsumeIntegralInRange<size_t>(1, 8));
    for (auto& n : chunkSizes) n = input.ConsumeIntegralInRange<size_t>(0, 16);
    if (chunkSizes[0] == 0) chunkSizes[0] = 1;  // always progress
    const std::string stream = input.ConsumeRemainingBytesAsString();

    const Output whole = Run(stream, {});
    const Output chunked = Run(stream, chunkSizes);
    const Output bytewise = Run(stream, {1});
    FUZZ_CHECK(chunked.lines == whole.lines && chunked.hasRest == whole.hasRest && chunked.rest == whole.rest);
    FUZZ_CHECK(bytewise.lines == whole.lines && bytewise.hasRest == whole.hasRest && bytewise.rest == whole.rest);

    // Against the bytes themselves: one line per LF, one trailing CR dropped, the rest kept whole.
    size_t start = 0, i = 0;
    for (size_t lf; (lf = stream.find('\n', start)) != std::string::npos; start = lf + 1, ++i) {
        FUZZ_CHECK(i < whole.lines.size());
        std::string bytes = stream.substr(start, lf - start);
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        CheckText(bytes, whole.lines[i]);
        FUZZ_CHECK(whole.lines[i].find(L'\n') == std::wstring::npos);
    }
    FUZZ_CHECK(i == whole.lines.size());
    FUZZ_CHECK(whole.hasRest == (start < stream.size()));
    if (whole.hasRest) CheckText(stream.substr(start), whole.rest);
    return 0;
}
