/*
 * Paints the wizard's left panel: a two-segment vertical gradient drawn one row at a time, the
 * application icon, and a column of centred texts. Geometry is kept in 96-DPI units and scaled to
 * the window's DPI only when drawn. SidePanelTexts decides what each text says and where it goes;
 * PaintSidePanel draws those texts over the gradient and icon, so the layout lives in one place.
 * Brushes and the sized icon are held by scoped holders, and the font that was selected before
 * painting is put back afterwards.
 */
#include "side_panel.h"

#include "dpi_scale.h"
#include "gdi_object.h"

namespace {

constexpr wchar_t kProductName[] = L"AI 澜眸";
constexpr const wchar_t* kFeatureWords[] = {L"本地看图", L"不联网", L"不改原图", L"卸载走回收站"};
constexpr wchar_t kBottomNote[] = L"不需要管理员权限\r\n只写当前用户";

// Geometry in 96-DPI pixels; everything is scaled to the window's DPI when drawn.
constexpr int kPanelWidth = 196;
constexpr int kPanelHeight = 470;
constexpr int kAppIcon = 101;
constexpr int kIconX = 62;
constexpr int kIconY = 40;
constexpr int kIconSize = 72;

// The gradient runs blue -> brick red over rows 0..257, then brick red -> orange over 258..469.
constexpr int kFirstSegmentRows = 258;
// The second segment's rows are what is left of the 470-pixel height after the first segment's
// 258.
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

void DrawAppIcon(HDC dc, int dpi) {
    const RECT place = SidePanelIconRect(dpi);
    const int size = place.right - place.left;
    HINSTANCE module = GetModuleHandleW(nullptr);
    // The icon is loaded at exactly the scaled size, which the scoped holder destroys after
    // drawing; only if that fails does the code use the shared, default-sized icon, which
    // DrawIconEx then stretches.
    const ScopedIcon sized(static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(kAppIcon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    HICON icon = sized.get();
    if (!icon) icon = LoadIconW(module, MAKEINTRESOURCEW(kAppIcon));  // shared: never destroyed
    if (!icon) return;
    DrawIconEx(dc, place.left, place.top, icon, size, size, 0, nullptr, DI_NORMAL);
}

SidePanelText Text(std::wstring text, int left, int top, int right, int bottom, COLORREF color, HFONT font,
                   UINT flags, int dpi) {
    // DT_NOPREFIX is added to every text so that an ampersand, for instance in a version string,
    // is drawn as it is and not turned into an underline.
    return SidePanelText{std::move(text), ScaleRect(RECT{left, top, right, bottom}, dpi), color, font,
                         flags | DT_NOPREFIX};
}

}  // namespace

COLORREF SidePanelRowColor(int y) {
    if (y < kFirstSegmentRows) return Blend(kBlue, kBrick, y, kFirstSegmentRows);
    // Row 258 starts the second segment at exactly the brick colour; row 469 gives red 192 + 48 *
    // 211 / 212 = 239.
    return Blend(kBrick, kOrange, y - kFirstSegmentRows, kSecondSegmentRows);
}

RECT SidePanelIconRect(int dpi) {
    return ScaleRect(RECT{kIconX, kIconY, kIconX + kIconSize, kIconY + kIconSize}, dpi);
}

std::vector<SidePanelText> SidePanelTexts(const WizardState& state) {
    const int dpi = state.dpi;
    const UINT line = DT_CENTER | DT_SINGLELINE;
    std::vector<SidePanelText> texts;
    // When there is no large font, the name falls back to the title font.
    HFONT nameFont = state.fontLarge ? state.fontLarge : state.fontTitle;
    texts.push_back(Text(kProductName, 10, 128, 186, 164, kNameColor, nameFont, line, dpi));
    int y = 172;
    // With a version, the version line takes 172..192 and the four feature words start at 196
    // instead of 172, 22 pixels apart.
    if (!state.packageVersion.empty()) {
        texts.push_back(Text(state.packageVersion, 10, 172, 186, 192, kTextColor, state.fontBody, line, dpi));
        y = 196;
    }
    for (const wchar_t* word : kFeatureWords) {
        texts.push_back(Text(word, 10, y, 186, y + 20, kTextColor, state.fontBody, line, dpi));
        y += 22;
    }
    texts.push_back(
        Text(kBottomNote, 10, 414, 186, 458, kNoteColor, state.fontBody, DT_CENTER | DT_WORDBREAK, dpi));
    return texts;
}

void PaintSidePanel(HDC dc, const WizardState& state) {
    const int dpi = state.dpi;
    const int width = Scale(kPanelWidth, dpi);
    const int height = Scale(kPanelHeight, dpi);
    for (int y = 0; y < height; ++y) {
        // Each row takes the colour of the 96-DPI row it lies on.
        const ScopedGdiObject brush(CreateSolidBrush(SidePanelRowColor(y * kBaseDpi / dpi)));
        RECT row{0, y, width, y + 1};
        FillRect(dc, &row, static_cast<HBRUSH>(brush.get()));
    }

    DrawAppIcon(dc, dpi);

    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previousFont = nullptr;  // the font selected before the first text
    for (const SidePanelText& text : SidePanelTexts(state)) {
        HGDIOBJ was = SelectObject(dc, text.font);
        // Only the first SelectObject returns the font that was there before painting; later calls
        // return the panel's own fonts, so only that first one is kept and selected again at the
        // end.
        if (!previousFont) previousFont = was;
        SetTextColor(dc, text.color);
        RECT rect = text.rect;
        DrawTextW(dc, text.text.c_str(), -1, &rect, text.flags);
    }
    if (previousFont) SelectObject(dc, previousFont);
}
