#include "log_box.h"

#include <windows.h>
#include <commctrl.h>

#include "wizard_state.h"

namespace {

// The bar moves this much per log line while it stands below kProgressLineCeiling.
constexpr int kProgressPerLine = 5;
constexpr int kProgressLineCeiling = 92;

size_t DroppedFromTop = 0;  // lines the marker at the top of the log stands for

void Append(std::wstring& inserted, size_t& length, const std::wstring& line) {
    if (length + inserted.size() > 0) inserted += L"\r\n";
    inserted += line;
}

}  // namespace

std::wstring LogDroppedMarker(size_t lines) {
    return L"……（前面 " + std::to_wstring(lines) + L" 行已略去，只留最后一段）";
}

std::wstring LogSkippedMarker(size_t lines) {
    return L"……（这里有 " + std::to_wstring(lines) + L" 行来得太快，已略去）";
}

size_t LogCutPoint(const std::wstring& text, size_t keep) {
    if (text.size() <= keep) return 0;
    const size_t from = text.size() - keep * 3 / 4;
    const size_t lineEnd = text.find(L"\r\n", from >= 2 ? from - 2 : 0);
    // No line break left in the tail: cut inside the last line rather than keep it all.
    return lineEnd == std::wstring::npos ? from : lineEnd + 2;
}

size_t LinesBefore(const std::wstring& text, size_t cut, bool hasMarker) {
    size_t lines = 0;
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos && at + 2 <= cut; at = text.find(L"\r\n", at + 2))
        ++lines;
    if (cut > 0 && (cut < 2 || text.compare(cut - 2, 2, L"\r\n") != 0)) ++lines;  // a line cut in two
    return hasMarker && lines > 0 ? lines - 1 : lines;
}

void AppendLogLines(const std::vector<std::wstring>& lines, size_t droppedBefore) {
    if (!ActiveWizard || !ActiveWizard->hwndLog || (lines.empty() && droppedBefore == 0)) return;
    HWND log = ActiveWizard->hwndLog;
    if (SendMessageW(log, EM_GETLIMITTEXT, 0, 0) < static_cast<LRESULT>(kLogEditLimit))
        SendMessageW(log, EM_SETLIMITTEXT, kLogEditLimit, 0);

    // One insertion for the whole batch; of a batch longer than the tail only its end.
    size_t first = 0, chars = 0;
    for (size_t i = lines.size(); i > 0; --i) {
        chars += lines[i - 1].size() + 2;
        if (chars > kLogKeepChars) {
            first = i;
            break;
        }
    }
    droppedBefore += first;
    size_t length = static_cast<size_t>(GetWindowTextLengthW(log));
    std::wstring inserted;
    if (droppedBefore > 0) Append(inserted, length, LogSkippedMarker(droppedBefore));
    for (size_t i = first; i < lines.size(); ++i) Append(inserted, length, lines[i]);

    // Always at the end, wherever the user has put the caret or a selection.
    SendMessageW(log, EM_SETSEL, length, length);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(inserted.c_str()));
    length += inserted.size();

    if (length > kLogKeepChars) {
        std::wstring text(length + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(log, text.data(), static_cast<int>(text.size()))));
        const size_t cut = LogCutPoint(text, kLogKeepChars);
        if (cut > 0) {
            DroppedFromTop += LinesBefore(text, cut, DroppedFromTop > 0);
            const std::wstring marker = LogDroppedMarker(DroppedFromTop) + L"\r\n";
            SendMessageW(log, EM_SETSEL, 0, static_cast<LPARAM>(cut));
            SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(marker.c_str()));
            const int end = GetWindowTextLengthW(log);
            SendMessageW(log, EM_SETSEL, end, end);
        }
    }
    SendMessageW(log, EM_SCROLLCARET, 0, 0);

    if (HWND progress = ActiveWizard->hwndProgress) {
        const int position = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
        int next = position;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int after = ProgressAfterLogLine(next);
            if (after == next) break;
            next = after;
        }
        if (next != position) SendMessageW(progress, PBM_SETPOS, next, 0);
    }
}

int ProgressAfterLogLine(int position) {
    return position < kProgressLineCeiling ? position + kProgressPerLine : position;
}
