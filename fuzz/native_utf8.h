// UTF-8 <-> wide text for the native fuzz builds, where wchar_t holds one code point.
// Stands in for MultiByteToWideChar / WideCharToMultiByte (CP_UTF8, no flags): every
// ill-formed sequence (maximal subpart) becomes U+FFFD, and so does a wide character
// that is no Unicode scalar value.
#pragma once
#include <string>

std::wstring NativeDecodeUtf8(const std::string& bytes);
std::string NativeEncodeUtf8(const std::wstring& text);
