// Splits the engine's output, a byte stream, into lines at LF as it arrives.
//
// Whatever the engine writes, the cost stays linear and the memory bounded: the scan for
// the next LF resumes where the last one stopped, a line longer than kMaxLineBytes is cut
// into pieces (each cut piece ends with kCutMarker), so no more than that many bytes are
// ever pending. A NUL byte shows as kNulMarker instead of ending the line's text.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class EngineLineSplitter {
public:
    // Small enough that the log box can lay out a piece without spaces quickly: the edit
    // control wraps such a word in time that grows with the square of its length.
    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr wchar_t kCutMarker = L'\x2026';  // "…": the line goes on in the next piece
    static constexpr wchar_t kNulMarker = L'\x2400';  // "␀": a NUL byte in the output

    // Appends bytes and returns the lines they completed, in order. Each line loses one
    // trailing CR and is converted from UTF-8.
    std::vector<std::wstring> Feed(const char* data, size_t size);
    // The unterminated rest, converted whole (no CR removed); false when nothing is pending.
    bool TakeRest(std::wstring& rest);

    size_t pendingBytes() const { return pending_.size(); }

private:
    std::string pending_;
    size_t scanned_ = 0;  // bytes of pending_ known to hold no LF
};

// UTF-8 bytes to the text shown for them, NULs made visible.
std::wstring EngineLineText(const char* data, size_t size);
