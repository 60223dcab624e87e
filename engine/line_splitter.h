// Splits the engine's output, a byte stream, into lines at LF as it arrives.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class EngineLineSplitter {
public:
    // Appends bytes and returns the lines they completed, in order. Each line loses one
    // trailing CR and is converted from UTF-8.
    std::vector<std::wstring> Feed(const char* data, size_t size);
    // The unterminated rest, converted whole (no CR removed); false when nothing is pending.
    bool TakeRest(std::wstring& rest);

private:
    std::string pending_;
};
