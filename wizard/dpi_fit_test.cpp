// The wizard at 144 DPI, the 150 % display scaling common on laptops. This program runs in
// a Wine prefix of its own whose screen has 144 dots per inch (wineprefix-dpi144): the
// window, its controls and the side panel grow by half, the system's fonts grow with them,
// and no text of any page or of the side panel is cut off.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "completion.h"
#include "dpi_scale.h"
#include "page_flow.h"
#include "side_panel.h"
#include "startup.h"
#include "test_canvas.h"
#include "test_window.h"
#include "testsupport.h"
#include "wizard_process.h"
#include "utf8.h"

namespace {

// Before any window: the installer's entry point makes its process DPI-aware first thing too.
const bool kDpiAware = SetProcessDPIAware() != FALSE;

constexpr int kDpi = 144;

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

RECT PlaceIn(HWND control, HWND parent) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsClass(HWND window, const wchar_t* cls) {
    return CompareStringOrdinal(ClassOf(window).c_str(), -1, cls, -1, TRUE) == CSTR_EQUAL;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

LOGFONTW SystemMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

// A DC of the screen with a font selected, released on leaving.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~MeasureDc() {
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC get() const { return dc_; }

    // The size DrawText needs for `text` with these flags, breaking lines at `width`.
    SIZE Needs(const std::wstring& text, int width, UINT flags) const {
        RECT rect{0, 0, width, 0};
        DrawTextW(dc_, text.c_str(), -1, &rect, flags | DT_CALCRECT);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// What a control's text needs and the room the control gives it, in pixels.
struct Fit {
    SIZE needs;
    SIZE room;
};

// A static wraps its text at its width (left-aligned, tabs expanded); a check box draws its
// label on one line right of the box; a push button centres one line inside its frame.
Fit MeasureText(HWND control, int dpi) {
    RECT client{};
    GetClientRect(control, &client);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const MeasureDc dc(font);
    const std::wstring text = TextOf(control);
    if (IsClass(control, L"Static")) {
        return Fit{dc.Needs(text, client.right, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS), {client.right, client.bottom}};
    }
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
        // The box (12 pixels and its border at 96 DPI) and the gap of half a digit after it.
        int digit = 0;
        GetCharWidth32W(dc.get(), L'0', L'0', &digit);
        const int box = 12 * dpi / 96 + 1 + digit / 2;
        return Fit{dc.Needs(text, client.right, DT_LEFT | DT_SINGLELINE), {client.right - box, client.bottom}};
    }
    // Inside the button's raised frame.
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    return Fit{dc.Needs(text, client.right, DT_CENTER | DT_SINGLELINE),
               {client.right - 2 * edgeX, client.bottom - 2 * edgeY}};
}

// Every shown static and button of the window with a text: its text fits inside it.
void ExpectEveryShownTextFits(const WizardState& state) {
    int measured = 0;
    for (HWND control : Children(state.hwnd)) {
        if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
        if (!IsClass(control, L"Static") && !IsClass(control, L"Button")) continue;
        const std::wstring text = TextOf(control);
        if (text.empty()) continue;
        const Fit fit = MeasureText(control, state.dpi);
        ++measured;
        SCOPED_TRACE(testing::Message() << "control id " << GetDlgCtrlID(control) << " at "
                                        << Describe(PlaceIn(control, state.hwnd)) << ": " << ToUtf8(text));
        EXPECT_LE(fit.needs.cx, fit.room.cx) << "too wide";
        EXPECT_LE(fit.needs.cy, fit.room.cy) << "too high: a line is cut off";
    }
    EXPECT_GT(measured, 0) << "no text shown on page " << state.page;
}

// The root the engine proposes by default in this prefix.
std::wstring DefaultLikeRoot() {
    wchar_t local[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    return std::wstring(local) + L"\\Programs\\AiLirvo";
}

// Texts the status line shows at one time or another.
std::vector<std::wstring> StatusTexts() {
    std::vector<std::wstring> texts = {
        L"准备好就一路点「下一步」。",
        L"缺少 lirvo-setup.exe",
        L"安装目录不能为空",
        L"正在安装……",
        AlreadyInstalledText(L"1.2.3.4"),
        L"启动不了：还没有装过（先点安装）。",
        L"启动不了：" + DefaultLikeRoot() + L"\\lirvo.exe 不在（先点安装）。",
    };
    for (unsigned long code : {0ul, 2ul, 3ul, 4ul, 5ul, 9ul}) texts.push_back(FinishedStatusText(code));
    return texts;
}

class WizardAt144Dpi : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kDpiAware); }
};

// Without a screen of 144 DPI every other case here would prove nothing.
TEST_F(WizardAt144Dpi, TheScreenHas144DotsPerInchAndTheWindowReadsIt) {
    ASSERT_EQ(ScreenDpi(), kDpi);
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    EXPECT_EQ(window.state.dpi, kDpi);
}

// The installer itself: its window reads the screen's DPI when it is created and its
// client area is 640 x 470 scaled, 960 x 705; its controls are the scaled ones too.
TEST_F(WizardAt144Dpi, TheInstallersWindowIsScaled) {
    testsupport::WizardProcess wizard({L""});
    const HWND window = wizard.window;
    ASSERT_NE(window, nullptr) << "no wizard window";
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 705);
    // The next button: 438, 398, 84 x 30 at 96 DPI.
    EXPECT_EQ(Describe(PlaceIn(wizard.Item(122), window)), Describe(RECT{657, 597, 783, 642}));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(wizard.WaitExit(), 0u);
}

// The system's message font is already sized for the screen; the wizard's fonts take its
// height as it is (and the bold ones their 15/11 and 17/11 of it), never scaled once more.
TEST_F(WizardAt144Dpi, FontsAreTheSystemsNotScaledTwice) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    const LOGFONTW message = SystemMessageFont();
    ASSERT_NE(message.lfHeight, 0);
    const struct {
        const char* name;
        HFONT font;
        int numerator;
    } fonts[] = {{"body", window.state.fontBody, 11},
                 {"title", window.state.fontTitle, 15},
                 {"large", window.state.fontLarge, 17}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        LOGFONTW description{};
        ASSERT_NE(GetObjectW(f.font, sizeof(description), &description), 0);
        EXPECT_EQ(description.lfHeight, MulDiv(message.lfHeight, f.numerator, 11));
    }
}

// The window at 144 DPI is the 96-DPI one scaled: its client area and every control.
TEST_F(WizardAt144Dpi, ClientAreaAndEveryControlAreTheir96DpiPlacesScaled) {
    std::vector<RECT> at96;
    {
        wizardtest::TestWindow window(96);
        ASSERT_NE(window.window(), nullptr);
        RECT client{};
        GetClientRect(window.window(), &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 470);
        for (HWND child : Children(window.window())) at96.push_back(PlaceIn(child, window.window()));
    }
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    RECT client{};
    GetClientRect(window.window(), &client);
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 705);
    const std::vector<HWND> children = Children(window.window());
    ASSERT_EQ(children.size(), at96.size());
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control #" << (i + 1) << " id " << GetDlgCtrlID(children[i]));
        const RECT expected = ScaleRect(at96[i], kDpi);
        const RECT actual = PlaceIn(children[i], window.window());
        EXPECT_EQ(Describe(actual), Describe(expected));
    }
}

// Page by page as a user walks them, with every text the status line and the done page
// can show: each text, measured with its control's own font, fits in width and height.
TEST_F(WizardAt144Dpi, EveryTextOfEveryPageFitsItsControl) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    WizardState& state = window.state;
    ActiveWizard = &state;
    SetWindowTextW(state.hwndRoot, DefaultLikeRoot().c_str());

    for (int page = 0; page <= 4; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        state.page = page;
        if (page == 2) BuildSummary(state);
        ShowPage(state);
        SetStatusText(L"");
        ExpectEveryShownTextFits(state);
        if (page == 4) {
            SetWindowTextW(state.hwndDoneText, kDoneTextAfterInstall);
            ExpectEveryShownTextFits(state);
        }
    }
    for (const std::wstring& status : StatusTexts()) {
        SetStatusText(status);
        ExpectEveryShownTextFits(state);
    }
}

// The side panel's texts, each measured with its own font and flags, fit their rectangles,
// which lie inside the panel one below the other and below the icon.
TEST_F(WizardAt144Dpi, SidePanelTextsFitTheirRectangles) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    const struct {
        const char* name;
        const wchar_t* version;
        bool largeFont;
    } cases[] = {{"no version", L"", true}, {"version", L"版本 1.2.3.4", true}, {"no large font", L"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardState state;
        state.dpi = window.state.dpi;
        state.fontBody = window.state.fontBody;
        state.fontTitle = window.state.fontTitle;
        state.fontLarge = c.largeFont ? window.state.fontLarge : nullptr;
        state.packageVersion = c.version;

        const RECT icon = SidePanelIconRect(state.dpi);
        LONG above = icon.bottom;
        for (const SidePanelText& text : SidePanelTexts(state)) {
            SCOPED_TRACE(ToUtf8(text.text) + " in " + Describe(text.rect));
            const MeasureDc dc(text.font);
            const SIZE needs = dc.Needs(text.text, text.rect.right - text.rect.left, text.flags);
            EXPECT_LE(needs.cx, text.rect.right - text.rect.left) << "too wide";
            EXPECT_LE(needs.cy, text.rect.bottom - text.rect.top) << "too high: a line is cut off";
            EXPECT_GE(text.rect.left, 0);
            EXPECT_LE(text.rect.right, Scale(196, kDpi));
            EXPECT_LE(text.rect.bottom, Scale(470, kDpi));
            EXPECT_GE(text.rect.top, above) << "overlaps what is above it";
            above = text.rect.bottom;
        }
    }
}

// The painted panel covers the scaled 294 x 705 pixels, with the gradient's first and last
// colours at its top and bottom, the icon in its 108-pixel square and both lines of the
// bottom note inside the panel.
TEST_F(WizardAt144Dpi, SidePanelPaintsItsWholeScaledArea) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    wizardtest::Canvas canvas(960, 705, RGB(1, 2, 3));
    ASSERT_TRUE(canvas.ok());
    PaintSidePanel(canvas.dc(), window.state);

    const COLORREF untouched = RGB(1, 2, 3);
    for (int y : {0, 352, 704}) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        EXPECT_NE(canvas.At(0, y), untouched);
        EXPECT_NE(canvas.At(293, y), untouched);
        EXPECT_EQ(canvas.At(294, y), untouched);
    }
    EXPECT_EQ(canvas.At(2, 0), RGB(31, 36, 80));
    EXPECT_EQ(canvas.At(2, 704), RGB(239, 144, 59));

    const RECT icon = SidePanelIconRect(kDpi);
    EXPECT_EQ(Describe(icon), Describe(RECT{93, 60, 201, 168}));
    EXPECT_NE(canvas.At(147, 114), canvas.At(2, 114)) << "the icon's centre is not the gradient";

    // Two lines of the note, in its colour, each in its own half of the note's rectangle.
    const RECT note{15, 621, 279, 687};
    const int middle = (note.top + note.bottom) / 2;
    const COLORREF noteColor = RGB(255, 236, 214);
    EXPECT_GT(canvas.Count(RECT{note.left, note.top, note.right, middle}, noteColor), 0);
    EXPECT_GT(canvas.Count(RECT{note.left, middle, note.right, note.bottom}, noteColor), 0)
        << "the second line, 只写当前用户, is missing";
}

}  // namespace
