// The wizard's reading of engine output: a byte stream cut into lines at LF as it arrives.
// Plain C++ apart from the one text conversion below, so it also builds natively.
#pragma once
#include <string>
#include <vector>

// Splits a byte stream into lines at LF as it arrives. Each complete line loses one
// trailing CR and is converted from UTF-8; the piece after the last LF waits for more.
class EngineLineSplitter {
public:
    // Appends bytes and returns the lines they completed, in order.
    std::vector<std::wstring> Feed(const char* data, size_t size);
    // The unterminated rest, converted whole (no CR removed); empty when nothing is pending.
    bool TakeRest(std::wstring& rest);

private:
    std::string pending_;
};

// The text of one piece of engine output, each ill-formed UTF-8 sequence as U+FFFD.
// The wizard converts through the system (install_worker.cpp); a native build supplies its own.
std::wstring EngineTextFromUtf8(const std::string& bytes);
