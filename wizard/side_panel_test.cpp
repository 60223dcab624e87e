// The painted side panel, drawn into a 640 x 470 memory bitmap.
#include "side_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "gdi_object.h"
#include "test_canvas.h"
#include "test_window.h"

namespace {

struct RowColor {
    int y;
    int r, g, b;
};

// The gradient's colour at a few rows, worked out by hand from its two segments.
const RowColor kRowColors[] = {
    {0, 31, 36, 80}, {100, 93, 50, 68}, {257, 191, 72, 48}, {258, 192, 73, 47}, {469, 239, 144, 59},
};

TEST(SidePanelRowColor, TwoSegmentsTruncatingTowardsZero) {
    for (const auto& row : kRowColors) {
        EXPECT_EQ(SidePanelRowColor(row.y), RGB(row.r, row.g, row.b)) << "row " << row.y;
    }
}

constexpr int kWidth = 640;
constexpr int kHeight = 470;
constexpr COLORREF kUntouched = RGB(1, 2, 3);  // what the bitmap holds before a paint

// The panel's picture: the whole client area, untouched until painted.
class Canvas : public wizardtest::Canvas {
public:
    Canvas() : wizardtest::Canvas(kWidth, kHeight, kUntouched) {}

    void Clear() { Fill(kUntouched); }
    // Pixels inside [left, right) x [top, bottom) that are not the panel's gradient.
    int CountOffGradient(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += At(x, y) != SidePanelRowColor(y);
        }
        return count;
    }
    int Count(int left, int top, int right, int bottom, COLORREF color) const {
        return wizardtest::Canvas::Count(RECT{left, top, right, bottom}, color);
    }
};

// Fonts as the wizard makes them; the window itself is not needed for painting.
class SidePanel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window_.window(), nullptr);
        ASSERT_TRUE(canvas_.ok());
        state_.fontBody = window_.state.fontBody;
        state_.fontTitle = window_.state.fontTitle;
        state_.fontLarge = window_.state.fontLarge;
    }

    void Paint() {
        canvas_.Clear();
        PaintSidePanel(canvas_.dc(), state_);
    }

    wizardtest::TestWindow window_;
    Canvas canvas_;
    WizardState state_;  // only fonts and packageVersion matter here
};

TEST_F(SidePanel, GradientRowsAcrossThePanelWidthOnly) {
    Paint();
    if (const char* dump = std::getenv("LIRVO_SIDE_PANEL_BMP")) {
        canvas_.Save(std::wstring(dump, dump + std::char_traits<char>::length(dump)));
    }
    for (const auto& row : kRowColors) {
        SCOPED_TRACE(testing::Message() << "row " << row.y);
        EXPECT_EQ(canvas_.At(2, row.y), RGB(row.r, row.g, row.b));
        EXPECT_EQ(canvas_.At(0, row.y), RGB(row.r, row.g, row.b));
        EXPECT_EQ(canvas_.At(195, row.y), RGB(row.r, row.g, row.b));
        EXPECT_EQ(canvas_.At(196, row.y), kUntouched);
        EXPECT_EQ(canvas_.At(639, row.y), kUntouched);
    }
    // Between the texts and beside the icon nothing but the gradient.
    EXPECT_EQ(canvas_.CountOffGradient(0, 0, 196, 40), 0);
    EXPECT_EQ(canvas_.CountOffGradient(0, 40, 62, 112), 0);
    EXPECT_EQ(canvas_.CountOffGradient(134, 40, 196, 112), 0);
    EXPECT_EQ(canvas_.CountOffGradient(0, 300, 196, 414), 0);
}

TEST_F(SidePanel, IconIsDrawnAt62x40In72Pixels) {
    Paint();
    const int changed = canvas_.CountOffGradient(62, 40, 134, 112);
    EXPECT_GT(changed, 72 * 72 / 2) << "the icon covers most of its square";
    // Its centre is the icon's, not the gradient's.
    EXPECT_NE(canvas_.At(98, 76), SidePanelRowColor(76));
}

TEST_F(SidePanel, ProductNameInWhiteWithTheLargeFontElseTheTitleFont) {
    Paint();
    const int whiteLarge = canvas_.Count(10, 128, 186, 164, RGB(255, 255, 255));
    EXPECT_GT(whiteLarge, 0);
    EXPECT_EQ(canvas_.Count(0, 0, 196, 128, RGB(255, 255, 255)), canvas_.Count(0, 40, 196, 112, RGB(255, 255, 255)))
        << "no white above the name outside the icon";

    state_.fontLarge = nullptr;
    Paint();
    const int whiteTitle = canvas_.Count(10, 128, 186, 164, RGB(255, 255, 255));
    EXPECT_GT(whiteTitle, 0);
    EXPECT_LT(whiteTitle, whiteLarge) << "the title font is the smaller one";
}

TEST_F(SidePanel, FeatureWordsMoveDownByOneLineWhenThereIsAVersion) {
    // Without a version the four words fill 172..258; with one the version sits at 172 and
    // the words at 196..282. Rows 262..282 hold text only in the second case.
    Paint();
    EXPECT_GT(canvas_.CountOffGradient(10, 172, 186, 192), 0);
    EXPECT_GT(canvas_.CountOffGradient(10, 238, 186, 258), 0);
    EXPECT_EQ(canvas_.CountOffGradient(0, 258, 196, 300), 0);
    const int firstLineWithoutVersion = canvas_.CountOffGradient(10, 172, 186, 192);

    state_.packageVersion = L"版本 1.2.3.0";
    Paint();
    EXPECT_GT(canvas_.CountOffGradient(10, 172, 186, 192), 0);
    EXPECT_NE(canvas_.CountOffGradient(10, 172, 186, 192), firstLineWithoutVersion);
    EXPECT_GT(canvas_.CountOffGradient(10, 262, 186, 282), 0);
    EXPECT_EQ(canvas_.CountOffGradient(0, 284, 196, 414), 0);
}

// Where each text of the panel belongs, written down from the panel's layout at 96 DPI and
// checked in the painted pixels only: no reference is drawn. A single-line text sits at the
// top of its rectangle, centred; each line of the two-line note is centred in its own band.
enum class TextFont { Name, Body };  // the product name's font (large, else title), or the body font

struct TextPlace {
    const wchar_t* text;  // one line as drawn
    RECT rect;            // the only place its pixels may be
    COLORREF color;
    TextFont font;
};

constexpr COLORREF kNameWhite = RGB(255, 255, 255);
constexpr COLORREF kWordCream = RGB(255, 240, 226);
constexpr COLORREF kNoteCream = RGB(255, 236, 214);
constexpr RECT kIconSquare{62, 40, 134, 112};
constexpr RECT kNoteRect{10, 414, 186, 458};

std::vector<TextPlace> PlacesOfTexts(const wchar_t* version, int bodyLineHeight) {
    std::vector<TextPlace> places = {{L"AI 澜眸", {10, 128, 186, 164}, kNameWhite, TextFont::Name}};
    const wchar_t* const words[] = {L"本地看图", L"不联网", L"不改原图", L"卸载走回收站"};
    const int firstWordTop = *version ? 196 : 172;
    if (*version) places.push_back({version, {10, 172, 186, 192}, kWordCream, TextFont::Body});
    for (int i = 0; i < 4; ++i) {
        const LONG top = firstWordTop + 22 * i;
        places.push_back({words[i], {10, top, 186, top + 20}, kWordCream, TextFont::Body});
    }
    const LONG middle = kNoteRect.top + bodyLineHeight;
    places.push_back({L"不需要管理员权限", {10, kNoteRect.top, 186, middle}, kNoteCream, TextFont::Body});
    places.push_back({L"只写当前用户", {10, middle, 186, kNoteRect.bottom}, kNoteCream, TextFont::Body});
    return places;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The gradient at column 0, where nothing but the gradient is drawn, worked out by hand.
const RowColor kColumnZero[] = {{0, 31, 36, 80},     {60, 68, 44, 73},    {120, 105, 53, 65},  {168, 135, 60, 59},
                                {260, 192, 73, 47},  {300, 201, 87, 49},  {350, 212, 104, 52}, {413, 227, 125, 56},
                                {440, 233, 134, 58}, {469, 239, 144, 59}};

TEST_F(SidePanel, TextsSitInTheirRectanglesWithTheirColoursAndFonts) {
    const struct {
        const char* name;
        const wchar_t* version;
        bool withLargeFont;
    } cases[] = {{"no version", L"", true}, {"version", L"版本 1.2.3.0", true}, {"no large font", L"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_.packageVersion = c.version;
        state_.fontLarge = c.withLargeFont ? window_.state.fontLarge : nullptr;
        Paint();

        HFONT nameFont = c.withLargeFont ? window_.state.fontLarge : window_.state.fontTitle;
        HDC dc = canvas_.dc();
        HGDIOBJ before = SelectObject(dc, window_.state.fontBody);
        TEXTMETRICW body{};
        GetTextMetricsW(dc, &body);
        const int lineHeight = body.tmHeight;
        ASSERT_GT(lineHeight, 0);
        ASSERT_LE(2 * lineHeight, kNoteRect.bottom - kNoteRect.top);
        const std::vector<TextPlace> places = PlacesOfTexts(c.version, lineHeight);

        for (const TextPlace& place : places) {
            SCOPED_TRACE(testing::Message() << "text at y " << place.rect.top);
            const RECT& r = place.rect;
            EXPECT_GT(canvas_.Count(r.left, r.top, r.right, r.bottom, place.color), 0) << "none of its colour";

            // Its ink: the pixels that differ from the plain gradient of their row.
            LONG left = r.right, right = r.left, top = r.bottom, bottom = r.top;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    if (canvas_.At(x, y) == canvas_.At(0, y)) continue;
                    left = std::min<LONG>(left, x);
                    right = std::max<LONG>(right, x + 1);
                    top = std::min<LONG>(top, y);
                    bottom = std::max<LONG>(bottom, y + 1);
                }
            }
            ASSERT_LT(left, right) << "nothing drawn";

            SelectObject(dc, place.font == TextFont::Name ? nameFont : window_.state.fontBody);
            SIZE extent{};
            GetTextExtentPoint32W(dc, place.text, static_cast<int>(wcslen(place.text)), &extent);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            // As wide as the text is in its font (less the outer bearings of its first and last
            // glyph), centred, and within one line from the top of its rectangle.
            EXPECT_LE(right - left, extent.cx + 1);
            EXPECT_GE(right - left, extent.cx - 4) << "narrower than the text in its font";
            EXPECT_LE(std::abs((left + right) - (r.left + r.right)), 4) << "not centred: " << left << ".." << right;
            EXPECT_LE(bottom, r.top + metrics.tmHeight) << "not on the rectangle's first line";
        }
        SelectObject(dc, before);

        // Each colour only inside its own texts' rectangles, and
        // outside every text and the icon nothing but the gradient, the same across a row.
        int strayColour = 0, offGradient = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < 196; ++x) {
                const COLORREF pixel = canvas_.At(x, y);
                const bool inIcon = Inside(kIconSquare, x, y);  // the icon has colours of its own
                bool inText = inIcon, colourBelongs = inIcon;
                for (const TextPlace& place : places) {
                    inText = inText || Inside(place.rect, x, y);
                    colourBelongs = colourBelongs || (place.color == pixel && Inside(place.rect, x, y));
                }
                const bool textColour = pixel == kNameWhite || pixel == kWordCream || pixel == kNoteCream;
                strayColour += textColour && !colourBelongs;
                offGradient += !inText && pixel != canvas_.At(0, y);
            }
        }
        EXPECT_EQ(strayColour, 0) << "text colour outside its rectangles";
        EXPECT_EQ(offGradient, 0) << "drawn outside the texts and the icon";
        for (const auto& row : kColumnZero) {
            EXPECT_EQ(canvas_.At(0, row.y), RGB(row.r, row.g, row.b)) << "row " << row.y;
            EXPECT_EQ(canvas_.At(195, row.y), RGB(row.r, row.g, row.b)) << "row " << row.y;
            EXPECT_EQ(canvas_.At(196, row.y), kUntouched) << "row " << row.y;
        }
        // The icon covers most of its square.
        int iconPixels = 0;
        for (int y = kIconSquare.top; y < kIconSquare.bottom; ++y) {
            for (int x = kIconSquare.left; x < kIconSquare.right; ++x) {
                iconPixels += canvas_.At(x, y) != canvas_.At(0, y);
            }
        }
        EXPECT_GT(iconPixels, 72 * 72 / 2);
    }
}

TEST_F(SidePanel, BottomNoteIsTwoLinesInItsBox) {
    Paint();
    const int lineHeight = [&] {
        TEXTMETRICW metrics{};
        HGDIOBJ old = SelectObject(canvas_.dc(), state_.fontBody);
        GetTextMetricsW(canvas_.dc(), &metrics);
        SelectObject(canvas_.dc(), old);
        return static_cast<int>(metrics.tmHeight);
    }();
    ASSERT_GT(lineHeight, 0);
    ASSERT_LT(2 * lineHeight, 44);
    EXPECT_GT(canvas_.CountOffGradient(10, 414, 186, 414 + lineHeight), 0);
    EXPECT_GT(canvas_.CountOffGradient(10, 414 + lineHeight, 186, 414 + 2 * lineHeight), 0);
    EXPECT_EQ(canvas_.CountOffGradient(0, 414 + 2 * lineHeight, 196, 470), 0);
}

TEST_F(SidePanel, TheFontSelectedBeforeIsSelectedAgain) {
    HGDIOBJ stock = GetStockObject(ANSI_VAR_FONT);
    SelectObject(canvas_.dc(), stock);
    Paint();
    EXPECT_EQ(GetCurrentObject(canvas_.dc(), OBJ_FONT), stock);

    state_.fontLarge = nullptr;
    Paint();
    EXPECT_EQ(GetCurrentObject(canvas_.dc(), OBJ_FONT), stock);
}

// Every brush and icon a paint makes goes through the counted scoped holders; after many
// paints none is left alive, and the paints did make some (so the count is not vacuous).
TEST_F(SidePanel, RepeatedPaintsLeakNoGdiOrUserObjects) {
    const long createdBefore = PaintObjects::Created();
    const long liveBefore = PaintObjects::Live();
    for (int i = 0; i < 50; ++i) Paint();
    EXPECT_GE(PaintObjects::Created() - createdBefore, 50 * 470) << "one brush a row, each paint";
    EXPECT_EQ(PaintObjects::Live(), liveBefore);
}

}  // namespace
