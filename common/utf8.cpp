/*
 * Converts between UTF-16 and UTF-8 by hand, one code point at a time. ToUtf8 pairs surrogates and
 * turns an unpaired one into U+FFFD; FromUtf8 checks each lead byte and the allowed range of the
 * bytes after it, emitting one U+FFFD for each ill-formed stretch.
 */
#include "utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::wstring& out, char32_t cp) {
    // Above the BMP, 0x10000 is subtracted and the 20 bits that remain are split: U+1F600 gives
    // 0xF600, so 0xD83D and then 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Length by size: below 0x80 one byte, below 0x800 two, below 0x10000 three, else four; ToUtf8
    // never passes anything above 0x10FFFF.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char32_t>(text[i]) & 0xFFFF;
        // A high surrogate in the last position has no partner and falls through to the
        // replacement below.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
    }
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        size_t need = 0;
        char32_t cp = 0;
        // The first continuation byte's range rules out overlong forms, surrogates and values
        // above U+10FFFF: after E0 only A0..BF is allowed, since E0 80..9F would encode a value
        // below U+0800.
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            // Continuation bytes, C0, C1 and F5..FF cannot start a sequence; each one becomes its
            // own U+FFFD.
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t used = 1;
        bool complete = true;
        for (size_t k = 0; k < need; ++k) {
            // Running out of bytes mid-sequence gives a single replacement for everything
            // consumed: E6 BE at the end becomes one U+FFFD.
            if (i + used >= n) {
                complete = false;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(bytes[i + used]);
            const unsigned char lo = k == 0 ? low : 0x80;
            const unsigned char hi = k == 0 ? high : 0xBF;
            if (c < lo || c > hi) {
                // A continuation byte that only the lead's range rules out (an overlong
                // form, a surrogate, beyond U+10FFFF) belongs to the same bad sequence.
                if (k == 0 && c >= 0x80 && c <= 0xBF) ++used;
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            ++used;
        }
        // An incomplete or broken sequence is replaced once, and the byte that broke it
        // starts the next character.
        AppendUtf16(out, complete ? cp : kReplacement);
        // E0 80 AF: 80 is a continuation byte outside A0..BF, so E0 80 becomes one U+FFFD and the
        // lone AF another; in C2 41, used stays 1, so 41 is read next as A.
        i += used;
    }
    return out;
}
