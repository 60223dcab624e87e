#include "side_panel.h"

#include "gdi_object.h"

namespace {

constexpr wchar_t kProductName[] = L"AI 澜眸";
constexpr const wchar_t* kFeatureWords[] = {L"本地看图", L"不联网", L"不改原图", L"卸载走回收站"};
constexpr wchar_t kBottomNote[] = L"不需要管理员权限\r\n只写当前用户";

constexpr int kPanelWidth = 196;
constexpr int kPanelHeight = 470;
constexpr int kAppIcon = 101;
constexpr int kIconX = 62;
constexpr int kIconY = 40;
constexpr int kIconSize = 72;

// The gradient runs blue -> brick red over rows 0..257, then brick red -> orange over 258..469.
constexpr int kFirstSegmentRows = 258;
constexpr int kSecondSegmentRows = kPanelHeight - kFirstSegmentRows;  // 212

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBlue{31, 36, 80};
constexpr Rgb kBrick{192, 73, 47};
constexpr Rgb kOrange{240, 145, 60};

const COLORREF kNameColor = RGB(255, 255, 255);
const COLORREF kTextColor = RGB(255, 240, 226);
const COLORREF kNoteColor = RGB(255, 236, 214);

// start + (end - start) * t / rows, truncating towards zero.
int Lerp(int start, int end, int t, int rows) { return start + (end - start) * t / rows; }

COLORREF Blend(const Rgb& from, const Rgb& to, int t, int rows) {
    return RGB(Lerp(from.r, to.r, t, rows), Lerp(from.g, to.g, t, rows), Lerp(from.b, to.b, t, rows));
}

void DrawIcon72(HDC dc) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    const ScopedIcon sized(static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(kAppIcon), IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR)));
    HICON icon = sized.get();
    if (!icon) icon = LoadIconW(module, MAKEINTRESOURCEW(kAppIcon));  // shared: never destroyed
    if (!icon) return;
    DrawIconEx(dc, kIconX, kIconY, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

void DrawLine(HDC dc, const wchar_t* text, int left, int top, int right, int bottom, UINT flags) {
    RECT rect{left, top, right, bottom};
    DrawTextW(dc, text, -1, &rect, flags | DT_NOPREFIX);
}

}  // namespace

COLORREF SidePanelRowColor(int y) {
    if (y < kFirstSegmentRows) return Blend(kBlue, kBrick, y, kFirstSegmentRows);
    return Blend(kBrick, kOrange, y - kFirstSegmentRows, kSecondSegmentRows);
}

void PaintSidePanel(HDC dc, const WizardState& state) {
    for (int y = 0; y < kPanelHeight; ++y) {
        const ScopedGdiObject brush(CreateSolidBrush(SidePanelRowColor(y)));
        RECT row{0, y, kPanelWidth, y + 1};
        FillRect(dc, &row, static_cast<HBRUSH>(brush.get()));
    }

    DrawIcon72(dc);

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kNameColor);
    HFONT nameFont = state.fontLarge ? state.fontLarge : state.fontTitle;
    HGDIOBJ previousFont = SelectObject(dc, nameFont);
    DrawLine(dc, kProductName, 10, 128, 186, 164, DT_CENTER | DT_SINGLELINE);

    HGDIOBJ beforeBody = SelectObject(dc, state.fontBody);
    if (!previousFont) previousFont = beforeBody;  // no name font was selected
    SetTextColor(dc, kTextColor);
    int y = 172;
    if (!state.packageVersion.empty()) {
        DrawLine(dc, state.packageVersion.c_str(), 10, 172, 186, 192, DT_CENTER | DT_SINGLELINE);
        y = 196;
    }
    for (const wchar_t* word : kFeatureWords) {
        DrawLine(dc, word, 10, y, 186, y + 20, DT_CENTER | DT_SINGLELINE);
        y += 22;
    }

    SetTextColor(dc, kNoteColor);
    DrawLine(dc, kBottomNote, 10, 414, 186, 458, DT_CENTER | DT_WORDBREAK);

    if (previousFont) SelectObject(dc, previousFont);
}
