// The engine's UTF-8 conversions for the native builds (setup-engine/utf8_text.cpp on Windows).
#include "manifest.h"
#include "native_utf8.h"

namespace lirvosetup {

std::string ToUtf8(const std::wstring& text) { return NativeEncodeUtf8(text); }
std::wstring FromUtf8(const std::string& text) { return NativeDecodeUtf8(text); }

}  // namespace lirvosetup
