// UTF-8 <-> UTF-16 in plain code, the same on Windows and on the build machine.
// Text always holds UTF-16 code units, also where wchar_t is wider.
#pragma once
#include <string>
#include <string_view>

// The whole text, NULs included; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);

// The whole byte string, NULs included. Ill-formed bytes become U+FFFD, exactly as the
// system's own converter replaces them without its strict flag (a test compares the two).
std::wstring FromUtf8(std::string_view bytes);

// A C string; nullptr gives "".
inline std::string ToUtf8(const wchar_t* text) { return text ? ToUtf8(std::wstring_view(text)) : std::string(); }
