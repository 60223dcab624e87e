// The wizard's line splitter of engine output: the same lines whatever the chunking in
// which the bytes arrive (a chunk may end inside a CR LF or inside a UTF-8 sequence), each
// line the bytes between two LFs less one trailing CR, and ill-formed UTF-8 shown as U+FFFD.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "line_splitter.h"
#include "utf8.h"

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

// Well-formed UTF-8 by the Unicode table of well-formed byte sequences, written out apart
// from the converter under test.
bool IsWellFormedUtf8(const std::string& bytes) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = at(i);
        const size_t length = b < 0x80                ? 1
                              : b >= 0xC2 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char lo = 0x80, hi = 0xBF;
            if (k == 1 && b == 0xE0) lo = 0xA0;
            if (k == 1 && b == 0xED) hi = 0x9F;
            if (k == 1 && b == 0xF0) lo = 0x90;
            if (k == 1 && b == 0xF4) hi = 0x8F;
            if (at(i + k) < lo || at(i + k) > hi) return false;
        }
        i += length;
    }
    return true;
}

// UTF-16 text: code units only, every surrogate in a pair.
bool IsWellFormedUtf16(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t u = static_cast<uint32_t>(text[i]);
        if (u > 0xFFFF || (u >= 0xDC00 && u <= 0xDFFF)) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size()) return false;
            const uint32_t low = static_cast<uint32_t>(text[++i]);
            if (low < 0xDC00 || low > 0xDFFF) return false;
        }
    }
    return true;
}

// Well-formed bytes come through unchanged but for NULs, which show as U+2400; anything
// else shows at least one U+FFFD.
void CheckText(const std::string& bytes, const std::wstring& text) {
    FUZZ_CHECK(IsWellFormedUtf16(text));
    FUZZ_CHECK(text.find(L'\0') == std::wstring::npos);
    if (IsWellFormedUtf8(bytes)) {
        std::string shown;
        for (char c : bytes) shown += c == '\0' ? std::string("\xE2\x90\x80") : std::string(1, c);
        FUZZ_CHECK(ToUtf8(text) == shown);
    } else {
        FUZZ_CHECK(text.find(L'\xFFFD') != std::wstring::npos);
    }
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

    // Against the bytes themselves: one line per LF, one trailing CR dropped, the rest kept
    // whole (a stream that may hold a line cut for its length is checked for chunking only).
    if (stream.size() > EngineLineSplitter::kMaxLineBytes) return 0;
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
