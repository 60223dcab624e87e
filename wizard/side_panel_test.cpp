// The painted side panel, drawn into a 640 x 470 memory bitmap.
#include "side_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gdi_object.h"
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

// A top-down 32-bit DIB selected into a memory DC.
class Canvas {
public:
    Canvas() {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        Clear();
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return dc_ && bitmap_ && bits_; }
    HDC dc() const { return dc_; }

    void Clear() {
        for (int i = 0; i < kWidth * kHeight; ++i) bits_[i] = ToPixel(kUntouched);
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t p = bits_[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels inside [left, right) x [top, bottom) that are not the panel's gradient.
    int CountOffGradient(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += At(x, y) != SidePanelRowColor(y);
        }
        return count;
    }
    int Count(int left, int top, int right, int bottom, COLORREF color) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += At(x, y) == color;
        }
        return count;
    }
    // A BMP of the picture, for looking at it.
    void Save(const std::wstring& path) const {
        GdiFlush();
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = kWidth;
        header.biHeight = -kHeight;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        const DWORD size = kWidth * kHeight * 4;
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(header);
        file.bfSize = file.bfOffBits + size;
        std::ofstream out(path.c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof(file));
        out.write(reinterpret_cast<const char*>(&header), sizeof(header));
        out.write(reinterpret_cast<const char*>(bits_), size);
    }

private:
    static uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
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

// The texts drawn by hand where they belong, over the same gradient: every pixel below the
// icon must match, which pins each text to its rectangle, colour, font and flags.
struct TextPlace {
    const wchar_t* text;
    RECT rect;
    COLORREF color;
    bool large;  // the product name's font, else the body font
    UINT flags;
};

void DrawReference(const Canvas& canvas, const WizardState& state, const std::vector<TextPlace>& places) {
    for (int y = 0; y < kHeight; ++y) {
        HBRUSH brush = CreateSolidBrush(SidePanelRowColor(y));
        RECT row{0, y, 196, y + 1};
        FillRect(canvas.dc(), &row, brush);
        DeleteObject(brush);
    }
    SetBkMode(canvas.dc(), TRANSPARENT);
    for (const TextPlace& place : places) {
        HFONT font = place.large ? (state.fontLarge ? state.fontLarge : state.fontTitle) : state.fontBody;
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        SetTextColor(canvas.dc(), place.color);
        RECT rect = place.rect;
        DrawTextW(canvas.dc(), place.text, -1, &rect, place.flags);
        SelectObject(canvas.dc(), old);
    }
}

std::vector<TextPlace> ExpectedTexts(const std::wstring& version) {
    const UINT line = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;
    const COLORREF text = RGB(255, 240, 226);
    std::vector<TextPlace> places = {{L"AI 澜眸", {10, 128, 186, 164}, RGB(255, 255, 255), true, line}};
    int y = 172;
    if (!version.empty()) {
        places.push_back({version.c_str(), {10, 172, 186, 192}, text, false, line});
        y = 196;
    }
    for (const wchar_t* word : {L"本地看图", L"不联网", L"不改原图", L"卸载走回收站"}) {
        places.push_back({word, {10, y, 186, y + 20}, text, false, line});
        y += 22;
    }
    places.push_back({L"不需要管理员权限\r\n只写当前用户", {10, 414, 186, 458}, RGB(255, 236, 214), false,
                      DT_CENTER | DT_WORDBREAK | DT_NOPREFIX});
    return places;
}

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
        Canvas reference;
        ASSERT_TRUE(reference.ok());
        const std::wstring version = c.version;
        DrawReference(reference, state_, ExpectedTexts(version));
        int differing = 0;
        for (int y = 112; y < kHeight; ++y) {
            for (int x = 0; x < 196; ++x) differing += canvas_.At(x, y) != reference.At(x, y);
        }
        EXPECT_EQ(differing, 0);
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
