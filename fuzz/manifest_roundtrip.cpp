// Writing a manifest and reading it back gives the same manifest, for any manifest an
// installation can record: an id, plain file names, shortcut paths and extensions, each
// free of the tab and line feed that the text form uses as separators.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "manifest.h"
#include "manifest_check.h"
#include "setup_args.h"
#include "utf8.h"

using namespace lirvosetup;

namespace {

std::wstring Field(FuzzedDataProvider& input) {
    std::wstring text = FromUtf8(input.ConsumeRandomLengthString(64));
    std::wstring field;
    for (wchar_t c : text)
        if (c != L'\t' && c != L'\n') field += c;
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Manifest m;
    m.appId = Field(input);
    // Only an id that --appid accepts is ever recorded.
    if (!IsValidAppId(m.appId)) m.appId = L"AI澜眸";
    for (size_t n = input.ConsumeIntegralInRange<size_t>(0, 8); n > 0; --n) {
        std::wstring name = Field(input);
        if (IsPlainFileName(name)) m.files.push_back(name);
    }
    for (size_t n = input.ConsumeIntegralInRange<size_t>(0, 4); n > 0; --n) {
        std::wstring path = Field(input);
        if (!path.empty()) m.shortcuts.push_back(path);
    }
    for (size_t n = input.ConsumeIntegralInRange<size_t>(0, 4); n > 0; --n) {
        ThumbRegistration t{L"." + Field(input), Field(input)};
        if (t.extension.size() > 1 && t.extension.find(L'\\') == std::wstring::npos) m.thumbs.push_back(t);
    }
    // Unpaired surrogates have no UTF-8 form; the converter never makes them.

    const std::string text = FormatManifest(m);
    Manifest back;
    FUZZ_CHECK(ParseManifest(text, back));
    CheckAcceptedManifest(back);
    FUZZ_CHECK(SameManifest(m, back));
    return 0;
}
