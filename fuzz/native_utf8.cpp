/*
 * Decodes by reading one sequence at a time, taking its length and the legal range of its second
 * byte from the lead byte, and encodes each wide character into one to four bytes after replacing
 * any value that is not a scalar value. The two directions share no state. The decoder never
 * yields a surrogate or a value past U+10FFFF, so nothing it returns is replaced again when
 * encoded.
 */
#include "native_utf8.h"
#include <cstdint>

static_assert(sizeof(wchar_t) == 4, "the native fuzz builds expect one code point per wchar_t");

std::wstring NativeDecodeUtf8(const std::string& bytes) {
    std::wstring out;
    const size_t n = bytes.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < n;) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        uint32_t cp;
        // C0, C1 and F5 to FF fall to the replacement branch: C0 and C1 could only start overlong
        // two-byte forms. The narrowed second-byte ranges reject the overlong three- and four-byte
        // forms, since E0 needs A0 or more and F0 needs 90 or more.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, cp = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, cp = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
        } else {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // k counts the bytes taken, and the loop stops at the first byte out of range or at the
        // end of the input. For E2 82 AC, cp goes 2, then 2<<6|2 = 130, then 130<<6|0x2C = 0x20AC.
        size_t k = 1;
        for (; k < length && i + k < n; ++k) {
            const unsigned char c = at(i + k);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) break;
            cp = cp << 6 | (c & 0x3F);
        }
        if (k == length) {
            out += static_cast<wchar_t>(cp);
        } else {
            out += L'\xFFFD';  // the well-formed prefix is one replacement
        }
        // Advancing by k rather than by length resumes at the byte that broke the sequence. So E0
        // 80 gives two U+FFFD: E0 stops at k = 1 because 80 is below A0, and the lone 80 is then a
        // bad lead byte. A truncated F0 9F at the end gives one.
        i += k;
    }
    return out;
}

std::string NativeEncodeUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t w : text) {
        uint32_t cp = static_cast<uint32_t>(w);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
