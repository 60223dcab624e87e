// The wizard's fonts and controls, built in a window of the test process, and the log box.
#include "controls.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "log_box.h"
#include "test_window.h"

namespace {

// ---------------------------------------------------------------------------------------
// Pure rules of the log box and the progress bar.

struct LogCase {
    // One row of the table test: the box text before, the line appended, and the text expected.
    const wchar_t* current;
    const wchar_t* line;
    const wchar_t* expected;
};

TEST(LogTextAfterAppend, FirstLineHasNoBreakLaterLinesExactlyOne) {
    // A non-empty box gets exactly one "\r\n" before the new line, whatever the line starts with.
    // An empty box gets none.
    const LogCase cases[] = {
        {L"", L"first", L"first"},
        {L"first", L"second", L"first\r\nsecond"},
        {L"first\r\nsecond", L"third", L"first\r\nsecond\r\nthird"},
        {L"", L"引擎已释放到临时目录", L"引擎已释放到临时目录"},
        {L"x", L"  indented", L"x\r\n  indented"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogTextAfterAppend(c.current, c.line), c.expected) << "current=" << testing::PrintToString(
                                                                           std::wstring(c.current));
    }
}

TEST(ProgressAfterLogLine, MovesFiveUntilNinetyTwo) {
    const struct {
        int before, after;
    } cases[] = {{0, 5}, {5, 10}, {86, 91}, {87, 92}, {90, 95}, {91, 96}, {92, 92}, {95, 95}, {96, 96}, {100, 100}};
    for (const auto& c : cases) EXPECT_EQ(ProgressAfterLogLine(c.before), c.after) << "before=" << c.before;
}

// ---------------------------------------------------------------------------------------
// The controls of a real window.

enum class FontOf { None, Body, Title };

struct ControlRow {
    int page;  // -1: shown on every page, not in pageControls
    // The control ID as GetDlgCtrlID returns it, or 0 for the unnamed labels.
    int id;
    // The class name is compared without regard to case.
    const wchar_t* cls;
    DWORD ownStyle;  // the control's own style bits (low word) and its scroll bars
    // Whether the control must carry WS_EX_CLIENTEDGE.
    bool clientEdge;
    RECT rect;  // x, y, width, height
    // Which of the state's fonts WM_GETFONT must return. None is for the progress bar, which is
    // never given one.
    FontOf font;
    const wchar_t* text;  // nullptr: filled later by other parts of the window, not checked
    // The WizardState member that must hold this control's handle, or nullptr for labels the state
    // does not keep.
    HWND WizardState::*field;
};

// Rows follow the order in which CreateWizardControls makes the children. Count and order are both
// checked, so a new control needs a row in the matching place.
const ControlRow kRows[] = {
    {-1, 113, L"Static", SS_LEFT, false, {222, 24, 392, 26}, FontOf::Title, L"欢迎安装", &WizardState::hwndTitle},
    {0, 0, L"Static", SS_LEFT, false, {222, 62, 392, 300}, FontOf::Body,
     L"AI 澜眸把看图、看图档、看图纸这三件事放在一个窗口里做完，并且把「不联网」写在程序本身上：整个可执行文件不链接任何网络接口，构建时逐条查导入表。\r\n\r\n装之前你大概想知道这几件事：\r\n  · 只写当前用户目录和 HKCU，不需要管理员，也不碰 .jpg 的默认打开方式；\r\n  · 原图永远只读：另存、打包、打印、设壁纸写的都是新副本；\r\n  · 卸载走回收站：装完的目录里留一份「卸载」，双击它，或在「设置-应用」里点卸载；\r\n  · 想看图上的隐私信息怎么处理，装完按 I 看元数据，右键「发」里有抹掉位置。",
     nullptr},
    {1, 0, L"Static", SS_LEFT, false, {222, 62, 392, 20}, FontOf::Body, L"安装到：", nullptr},
    {1, 101, L"Edit", ES_AUTOHSCROLL, true, {222, 88, 300, 24}, FontOf::Body, nullptr, &WizardState::hwndRoot},
    {1, 102, L"Button", BS_PUSHBUTTON, false, {532, 88, 82, 24}, FontOf::Body, L"浏览…", &WizardState::hwndBrowse},
    {1, 103, L"Button", BS_AUTOCHECKBOX, false, {222, 124, 392, 22}, FontOf::Body,
     L"在开始菜单创建快捷方式（卸载会清掉）", &WizardState::hwndStartMenu},
    {1, 124, L"Button", BS_AUTOCHECKBOX, false, {222, 148, 392, 22}, FontOf::Body,
     L"在桌面创建快捷方式（卸载会清掉）", &WizardState::hwndDesktop},
    {1, 104, L"Button", BS_AUTOCHECKBOX, false, {222, 172, 392, 22}, FontOf::Body,
     L"注册 CAD 缩略图（DWG/DXF 在资源管理器里出预览）", &WizardState::hwndThumb},
    {1, 0, L"Static", SS_LEFT, false, {222, 204, 392, 130}, FontOf::Body,
     L"三个勾都可以取消：不建快捷方式也能从安装目录双击 lirvo.exe；不注册缩略图，资源管理器里的 DWG 就还是图标。所有写入只到当前用户，卸载时一并收回。\r\n装完的目录里会有一份「卸载」，双击它就是卸载——删掉的下载文件夹不影响它。",
     nullptr},
    {2, 112, L"Static", SS_LEFT, false, {222, 62, 392, 196}, FontOf::Body, nullptr, &WizardState::hwndSummary},
    {2, 107, L"Button", BS_DEFPUSHBUTTON, false, {222, 270, 140, 32}, FontOf::Body, L"安装",
     &WizardState::hwndInstall},
    {2, 0, L"Static", SS_LEFT, false, {222, 314, 392, 70}, FontOf::Body,
     L"点「安装」就开始。整个过程在同一个窗口里说完，下一页的日志是引擎的原始输出，反馈问题时请连同它一起复制。",
     nullptr},
    {3, 105, L"msctls_progress32", PBS_SMOOTH, false, {222, 62, 392, 16}, FontOf::None, L"",
     &WizardState::hwndProgress},
    {3, 106, L"Edit", ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL, true, {222, 88, 392, 262},
     FontOf::Body, nullptr, &WizardState::hwndLog},
    {4, 115, L"Static", SS_LEFT, false, {222, 62, 392, 26}, FontOf::Title, L"装好了。", &WizardState::hwndDoneTitle},
    {4, 114, L"Static", SS_LEFT, false, {222, 96, 392, 170}, FontOf::Body,
     L"开始菜单里已经有「AI 澜眸」，也可以直接点下面的「立即启动」。\r\n\r\n打开之后按 K 能看这台机器实际支持哪些格式；快捷键全表在随包的「使用说明」里。\r\n想卸载：双击安装目录里的「卸载」，或者在「设置-应用」里点卸载。",
     &WizardState::hwndDoneText},
    {4, 111, L"Button", BS_PUSHBUTTON, false, {222, 274, 140, 32}, FontOf::Body, L"立即启动",
     &WizardState::hwndLaunch},
    {-1, 121, L"Button", BS_PUSHBUTTON, false, {346, 398, 84, 30}, FontOf::Body, L"上一步", &WizardState::hwndBack},
    {-1, 122, L"Button", BS_DEFPUSHBUTTON, false, {438, 398, 84, 30}, FontOf::Body, L"下一步",
     &WizardState::hwndNext},
    {-1, 123, L"Button", BS_PUSHBUTTON, false, {530, 398, 84, 30}, FontOf::Body, L"取消", &WizardState::hwndCancel},
    {-1, 110, L"Static", SS_LEFT, false, {222, 430, 392, 40}, FontOf::Body, nullptr, &WizardState::hwndStatus},
};

// 64 characters are ample for the class names in the table. The buffer is zeroed, so a failed call
// gives an empty name.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    // One extra character makes room for the terminator. The string is then cut to the length
    // actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

LOGFONTW FontDescription(HFONT font) {
    LOGFONTW description{};
    // Fills a LOGFONTW from the handle. A failed call leaves it zeroed.
    GetObjectW(font, sizeof(description), &description);
    return description;
}

LOGFONTW SystemMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // The same query as CreateFonts, so the test compares against the font the wizard started
    // from.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

// One window for the whole suite: building it runs the start-up probes, which are not cheap.
class WizardControls : public testing::Test {
protected:
    // The window is built once before the first test and destroyed after the last.
    static void SetUpTestSuite() { window_ = std::make_unique<wizardtest::TestWindow>(); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        ASSERT_NE(window_->window(), nullptr);
        // Set before every test, because one test points it elsewhere and the log helpers reach
        // the window only through it.
        ActiveWizard = &state();
    }

    static WizardState& state() { return window_->state; }
    static HWND wizard() { return window_->window(); }

    // The children in creation order (new child windows go to the bottom of the z-order).
    static std::vector<HWND> Children() {
        std::vector<HWND> children;
        for (HWND child = GetWindow(wizard(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            children.push_back(child);
        }
        return children;
    }

    static HWND Log() { return state().hwndLog; }
    static HWND Progress() { return state().hwndProgress; }
    // The bar's current position.
    static int ProgressPos() { return static_cast<int>(SendMessageW(Progress(), PBM_GETPOS, 0, 0)); }

    // An empty log box and the bar at `position`, whatever the start-up probes wrote.
    static void ResetLog(int position) {
        // Empties the box so texts compare exactly, and puts the bar where the test wants to
        // start.
        SetWindowTextW(Log(), L"");
        SendMessageW(Progress(), PBM_SETPOS, position, 0);
    }

private:
    static std::unique_ptr<wizardtest::TestWindow> window_;
};

// The window lives from SetUpTestSuite to TearDownTestSuite.
std::unique_ptr<wizardtest::TestWindow> WizardControls::window_;

TEST_F(WizardControls, EveryControlHasItsIdClassPlaceStyleTextAndFont) {
    const std::vector<HWND> children = Children();
    // Equal counts mean no control is missing or extra. The label another test makes is destroyed
    // before that test ends.
    ASSERT_EQ(children.size(), std::size(kRows));
    for (size_t i = 0; i < children.size(); ++i) {
        const ControlRow& row = kRows[i];
        HWND control = children[i];
        // Names a failing row by its position and ID.
        SCOPED_TRACE(testing::Message() << "control #" << (i + 1) << " id " << row.id);

        EXPECT_EQ(GetDlgCtrlID(control), row.id);
        // Case-insensitive, because the controls are created with upper-case class names while the
        // table spells them differently.
        EXPECT_EQ(CompareStringOrdinal(ClassOf(control).c_str(), -1, row.cls, -1, TRUE), CSTR_EQUAL)
            << testing::PrintToString(ClassOf(control));

        RECT rect{};
        GetWindowRect(control, &rect);
        // Turns screen coordinates into the wizard's client coordinates. A RECT is two POINTs.
        MapWindowPoints(nullptr, wizard(), reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, row.rect.left);
        EXPECT_EQ(rect.top, row.rect.top);
        // The table keeps width and height in right and bottom, so differences are compared. The
        // numbers are the 96-DPI ones, so the check expects scaling to leave them unchanged for
        // this window.
        EXPECT_EQ(rect.right - rect.left, row.rect.right);
        EXPECT_EQ(rect.bottom - rect.top, row.rect.bottom);

        const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        EXPECT_TRUE(style & WS_CHILD);
        // Only the low word of control styles plus the scroll bars is compared, with WS_CHILD and
        // WS_VISIBLE masked off. SS_LEFT is zero, so a label's low word must be empty.
        EXPECT_EQ(style & (0xFFFFu | WS_VSCROLL | WS_HSCROLL), row.ownStyle) << std::hex << style;
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
        EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, row.clientEdge) << std::hex << exStyle;
        EXPECT_EQ(GetParent(control), wizard());

        if (row.text) {
            // Rows with a null text are filled elsewhere and are not compared.
            EXPECT_EQ(TextOf(control), row.text);
        }

        const HFONT expectedFont = row.font == FontOf::Body    ? state().fontBody
                                   : row.font == FontOf::Title ? state().fontTitle
                                                               : nullptr;
        // The progress bar was never sent WM_SETFONT, so it must answer null.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), expectedFont);

        if (row.field) {
            // The state field must hold this very window.
            EXPECT_EQ(state().*row.field, control);
        }
    }
}

TEST_F(WizardControls, PageControlsListsThePageBoundControlsInCreationOrder) {
    const std::vector<HWND> children = Children();
    ASSERT_EQ(children.size(), std::size(kRows));
    std::vector<std::pair<HWND, int>> expected;
    for (size_t i = 0; i < children.size(); ++i) {
        // Rows with page -1 (title, bottom buttons, status line) must not appear in pageControls.
        // All other rows must appear, in this order and with their pages.
        if (kRows[i].page >= 0) expected.emplace_back(children[i], kRows[i].page);
    }
    std::vector<std::pair<HWND, int>> actual;
    for (const PageControl& pc : state().pageControls) actual.emplace_back(pc.hwnd, pc.page);
    EXPECT_EQ(actual, expected);
}

TEST_F(WizardControls, CheckBoxesStartCheckedAndLaunchDisabled) {
    for (HWND box : {state().hwndStartMenu, state().hwndDesktop, state().hwndThumb}) {
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    }
    EXPECT_FALSE(IsWindowEnabled(state().hwndLaunch));
}

TEST_F(WizardControls, ProgressRangeIsZeroToHundred) {
    // Starts at -1, so an unanswered query cannot pass as 0 to 100.
    PBRANGE range{-1, -1};
    SendMessageW(Progress(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
}

TEST_F(WizardControls, FontsFollowTheMessageFont) {
    const LOGFONTW message = SystemMessageFont();
    const LOGFONTW body = FontDescription(state().fontBody);
    const LOGFONTW title = FontDescription(state().fontTitle);
    const LOGFONTW large = FontDescription(state().fontLarge);
    ASSERT_NE(state().fontBody, nullptr);
    ASSERT_NE(state().fontTitle, nullptr);
    ASSERT_NE(state().fontLarge, nullptr);

    // The body font is the message font itself: same height, weight and face.
    EXPECT_EQ(body.lfHeight, message.lfHeight);
    EXPECT_EQ(body.lfWeight, message.lfWeight);
    EXPECT_EQ(std::wstring(body.lfFaceName), message.lfFaceName);

    const struct {
        const char* name;
        LOGFONTW font;
        int numerator;
    } bold[] = {{"title", title, 15}, {"large", large, 17}};
    for (const auto& b : bold) {
        SCOPED_TRACE(b.name);
        // The bold fonts are 15/11 and 17/11 of the message height, as MulDiv rounds them. 700 is
        // FW_BOLD.
        EXPECT_EQ(b.font.lfHeight, MulDiv(message.lfHeight, b.numerator, 11));
        EXPECT_EQ(b.font.lfWeight, 700);
        EXPECT_EQ(std::wstring(b.font.lfFaceName), message.lfFaceName);
        EXPECT_EQ(b.font.lfItalic, message.lfItalic);
        EXPECT_EQ(b.font.lfCharSet, message.lfCharSet);
    }
    // A message font with any height at all makes the bold ones taller.
    if (message.lfHeight != 0) {
        // Heights are usually negative character heights, so sizes are compared by absolute value.
        EXPECT_GT(std::abs(title.lfHeight), std::abs(message.lfHeight));
        EXPECT_GT(std::abs(large.lfHeight), std::abs(title.lfHeight));
    }
}

TEST_F(WizardControls, LogLinesGoToTheEndOneBreakBetween) {
    ResetLog(0);
    AppendLogLine(L"第一行");
    EXPECT_EQ(TextOf(Log()), L"第一行");
    AppendLogLine(L"second line");
    // Exactly one "\r\n" goes between lines, and none before the first.
    EXPECT_EQ(TextOf(Log()), L"第一行\r\nsecond line");
    AppendLogLine(L"third");
    EXPECT_EQ(TextOf(Log()), L"第一行\r\nsecond line\r\nthird");
}

TEST_F(WizardControls, UserSelectionStaysIntactAndTheLineStillGoesToTheEnd) {
    ResetLog(0);
    SetWindowTextW(Log(), L"alpha\r\nbeta\r\ngamma");
    SendMessageW(Log(), EM_SETSEL, 2, 9);  // "pha\r\nbe" selected
    SetFocus(Log());
    // The line is appended while text is selected and the box has focus.
    AppendLogLine(L"delta");
    const std::wstring expected = L"alpha\r\nbeta\r\ngamma\r\ndelta";
    EXPECT_EQ(TextOf(Log()), expected);
    DWORD start = 0, end = 0;
    SendMessageW(Log(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The selected text was not replaced. Afterwards the selection is an empty caret at the very
    // end, after the new line.
    EXPECT_EQ(start, expected.size());
    EXPECT_EQ(end, expected.size());
}

TEST_F(WizardControls, EachLineMovesTheBarFiveUntilNinetyTwo) {
    const struct {
        int start;
        std::vector<int> afterEachLine;
    } cases[] = {
        {0, {5, 10, 15}},
        {80, {85, 90, 95, 95}},
        {90, {95, 95}},
        {91, {96, 96}},
        {92, {92}},
    };
    // From 80 the bar goes 85, 90, 95 and then stays, since 95 is above 92. From 91 one step gives
    // 96, and from 92 nothing moves.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start);
        ResetLog(c.start);
        ASSERT_EQ(ProgressPos(), c.start);
        for (int expected : c.afterEachLine) {
            AppendLogLine(L"line");
            EXPECT_EQ(ProgressPos(), expected);
        }
    }
}

TEST_F(WizardControls, AppendWithoutWizardOrLogBoxDoesNothing) {
    // One line with the window set moves the bar from 10 to 15. The two lines after it must change
    // neither the box nor the bar.
    ResetLog(10);
    AppendLogLine(L"kept");

    ActiveWizard = nullptr;
    AppendLogLine(L"lost");
    // A state with a progress bar but no log box. The line is dropped and the bar does not move
    // either.
    WizardState noLog;
    noLog.hwndProgress = Progress();
    ActiveWizard = &noLog;
    AppendLogLine(L"lost too");
    // Restored so later tests in the suite reach the window again.
    ActiveWizard = &state();

    EXPECT_EQ(TextOf(Log()), L"kept");
    EXPECT_EQ(ProgressPos(), 15);
}

TEST_F(WizardControls, CreateLabelMakesALeftAlignedStaticWithItsFont) {
    // Uses a position and size of its own and an ID no table row uses.
    HWND label = CreateLabel(state(), L"标签", 300, 10, 50, 12, state().fontTitle, 4321);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(GetParent(label), wizard());
    EXPECT_EQ(GetDlgCtrlID(label), 4321);
    EXPECT_EQ(CompareStringOrdinal(ClassOf(label).c_str(), -1, L"Static", -1, TRUE), CSTR_EQUAL);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(label, GWL_STYLE));
    // Both bits are expected, as CreateChild adds them to every control.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(style & 0xFFFFu, static_cast<DWORD>(SS_LEFT));
    EXPECT_EQ(GetWindowLongW(label, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), state().fontTitle);
    EXPECT_EQ(TextOf(label), L"标签");
    // Destroyed so the children counted by the other tests still match the table.
    DestroyWindow(label);
}

}  // namespace
