#include "line_splitter.h"

#include <algorithm>
#include <string_view>

#include "utf8.h"

std::wstring EngineLineText(const char* data, size_t size) {
    std::wstring text = FromUtf8(std::string_view(data, size));
    std::replace(text.begin(), text.end(), L'\0', EngineLineSplitter::kNulMarker);
    return text;
}

namespace {

// Where to cut a line that is too long: at most `limit` bytes, never inside a UTF-8
// sequence (a cut that would land on a continuation byte moves back to its lead byte).
size_t CutPoint(const std::string& bytes, size_t start, size_t limit) {
    size_t cut = start + limit;
    for (int back = 0; back < 3 && cut > start + 1; ++back) {
        if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80) break;
        --cut;
    }
    if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) cut = start + limit;  // not UTF-8 anyway
    return cut;
}

}  // namespace

std::vector<std::wstring> EngineLineSplitter::Feed(const char* data, size_t size) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    size_t offset = 0;
    while (offset < size) {
        // Append no more than one line's worth at a time, so pending_ stays bounded even
        // when one read brings megabytes without a line feed.
        const size_t room = kMaxLineBytes + 1 - std::min(pending_.size() - start, kMaxLineBytes);
        const size_t take = std::min(room, size - offset);
        if (start > 0) {
            pending_.erase(0, start);
            scanned_ -= start;
            start = 0;
        }
        pending_.append(data + offset, take);
        offset += take;

        for (;;) {
            const size_t lf = pending_.find('\n', std::max(scanned_, start));
            if (lf == std::string::npos) {
                scanned_ = pending_.size();
                if (pending_.size() - start <= kMaxLineBytes) break;
                const size_t cut = CutPoint(pending_, start, kMaxLineBytes);
                std::wstring piece = EngineLineText(pending_.data() + start, cut - start);
                piece += kCutMarker;
                lines.push_back(std::move(piece));
                start = cut;
                continue;
            }
            size_t end = lf;
            if (end > start && pending_[end - 1] == '\r') --end;
            lines.push_back(EngineLineText(pending_.data() + start, end - start));
            start = lf + 1;
            scanned_ = start;
        }
    }
    pending_.erase(0, start);
    scanned_ = scanned_ >= start ? scanned_ - start : 0;
    return lines;
}

bool EngineLineSplitter::TakeRest(std::wstring& rest) {
    if (pending_.empty()) return false;
    rest = EngineLineText(pending_.data(), pending_.size());
    pending_.clear();
    scanned_ = 0;
    return true;
}
