#include "line_splitter.h"

#include "utf8.h"

std::vector<std::wstring> EngineLineSplitter::Feed(const char* data, size_t size) {
    pending_.append(data, size);
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t lf; (lf = pending_.find('\n', start)) != std::string::npos; start = lf + 1) {
        size_t end = lf;
        if (end > start && pending_[end - 1] == '\r') --end;
        lines.push_back(FromUtf8(std::string_view(pending_).substr(start, end - start)));
    }
    pending_.erase(0, start);
    return lines;
}

bool EngineLineSplitter::TakeRest(std::wstring& rest) {
    if (pending_.empty()) return false;
    rest = FromUtf8(pending_);
    pending_.clear();
    return true;
}
