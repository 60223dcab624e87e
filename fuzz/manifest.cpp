// The engine's manifest reader over arbitrary bytes (the file sits in the install folder,
// where anyone may edit it). Whatever it accepts keeps the reader's promises and is a
// fixed point: written out and read again, it is the same manifest, byte for byte.
#include <cstdint>
#include <string>

#include "manifest.h"
#include "manifest_check.h"

using namespace lirvosetup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Manifest m;
    if (!ParseManifest(std::string(reinterpret_cast<const char*>(data), size), m)) return 0;
    CheckAcceptedManifest(m);

    const std::string text = FormatManifest(m);
    Manifest back;
    FUZZ_CHECK(ParseManifest(text, back));
    FUZZ_CHECK(SameManifest(m, back));
    FUZZ_CHECK(FormatManifest(back) == text);
    return 0;
}
