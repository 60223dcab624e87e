/*
 * Builds the wizard window's fonts and every child control of its five pages, and provides the
 * helpers that put log text into the window. CreateWizardControls makes the fonts first, then the
 * controls page by page. It stores their handles in WizardState and lists each page-bound control
 * with its page in pageControls. The title, the three bottom buttons and the status line stay out
 * of that list because they are shown on every page. ActiveWizard is the shared pointer through
 * which the log helpers reach the window.
 */
#include "controls.h"
#include "dpi_scale.h"
#include "log_box.h"

#include <commctrl.h>


// The tests show that appending a log line does nothing while this is null.
WizardState* ActiveWizard = nullptr;

namespace {

constexpr wchar_t kWelcomeText[] =
    L"AI 澜眸把看图、看图档、看图纸这三件事放在一个窗口里做完，并且把「不联网」写在程序本身上：整个可执行文件不链接任何网络接口，构建时逐条查导入表。\r\n\r\n装之前你大概想知道这几件事：\r\n  · 只写当前用户目录和 HKCU，不需要管理员，也不碰 .jpg 的默认打开方式；\r\n  · 原图永远只读：另存、打包、打印、设壁纸写的都是新副本；\r\n  · 卸载走回收站：装完的目录里留一份「卸载」，双击它，或在「设置-应用」里点卸载；\r\n  · 想看图上的隐私信息怎么处理，装完按 I 看元数据，右键「发」里有抹掉位置。";

constexpr wchar_t kOptionsNote[] =
    L"三个勾都可以取消：不建快捷方式也能从安装目录双击 lirvo.exe；不注册缩略图，资源管理器里的 DWG 就还是图标。所有写入只到当前用户，卸载时一并收回。\r\n装完的目录里会有一份「卸载」，双击它就是卸载——删掉的下载文件夹不影响它。";

constexpr wchar_t kReadyNote[] =
    L"点「安装」就开始。整个过程在同一个窗口里说完，下一页的日志是引擎的原始输出，反馈问题时请连同它一起复制。";

constexpr wchar_t kDoneText[] =
    L"开始菜单里已经有「AI 澜眸」，也可以直接点下面的「立即启动」。\r\n\r\n打开之后按 K 能看这台机器实际支持哪些格式；快捷键全表在随包的「使用说明」里。\r\n想卸载：双击安装目录里的「卸载」，或者在「设置-应用」里点卸载。";


// The handle of the process's own exe, used as the instance for every child control.
HINSTANCE OwnModule() { return GetModuleHandleW(nullptr); }

// x, y, width and height are 96-DPI pixels; the control gets them scaled to the window's DPI.
HWND CreateChild(WizardState& state, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x,
                 int y, int width, int height, int id) {
    // RECT takes right and bottom, so width and height become x + width and y + height before
    // scaling.
    const RECT place = ScaleRect(RECT{x, y, x + width, y + height}, state.dpi);
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, state.hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), OwnModule(), nullptr);
}

void SetFont(HWND control, HFONT font) {
    // TRUE asks the control to redraw with the new font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// A control with its font set right away.
HWND CreateControl(WizardState& state, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x,
                   int y, int width, int height, int id) {
    HWND control = CreateChild(state, cls, text, style, exStyle, x, y, width, height, id);
    SetFont(control, state.fontBody);
    return control;
}

void AddToPage(WizardState& state, HWND control, int page) {
    // A null handle from a failed creation is not listed.
    if (control) state.pageControls.push_back(PageControl{control, page});
}

// The message font of a DPI-aware process is already sized for the screen's DPI: it is
// used as it comes, never scaled again.
void CreateFonts(WizardState& state) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);  // the full structure, iPaddedBorderWidth included
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);

    LOGFONTW body = metrics.lfMessageFont;
    // The body font is the message font, unchanged.
    state.fontBody = CreateFontIndirectW(&body);

    LOGFONTW title = body;
    // The title and large fonts are bold at 15/11 and 17/11 of the body height. MulDiv rounds, so
    // a height of -12 gives -16 and -19, and a negative character height stays negative.
    title.lfHeight = MulDiv(body.lfHeight, 15, 11);
    title.lfWeight = FW_BOLD;
    state.fontTitle = CreateFontIndirectW(&title);

    LOGFONTW large = body;
    large.lfHeight = MulDiv(body.lfHeight, 17, 11);
    large.lfWeight = FW_BOLD;
    state.fontLarge = CreateFontIndirectW(&large);
}

// What goes into the box at its end: the line, after a line break unless the box is empty.
std::wstring LogInsertion(size_t currentLength, const std::wstring& line) {
    // An empty box gets the line alone. Otherwise "\r\n" goes first, so "first" plus "second"
    // gives "first\r\nsecond".
    return currentLength > 0 ? L"\r\n" + line : line;
}

}  // namespace

HWND CreateLabel(WizardState& state, const wchar_t* text, int x, int y, int width, int height, HFONT font, int id) {
    HWND label = CreateChild(state, L"STATIC", text, 0, 0, x, y, width, height, id);
    SetFont(label, font);
    return label;
}

const wchar_t* PageTitle(int page) {
    switch (page) {
    case 0: return L"欢迎安装";
    case 1: return L"安装位置与选项";
    case 2: return L"准备安装";
    case 3: return L"正在安装";
    default: return L"安装完成";
    }
}

void CreateWizardControls(WizardState& state) {
    CreateFonts(state);

    // Made first and given the current page's title. It is not put in pageControls.
    state.hwndTitle = CreateLabel(state, PageTitle(state.page), 222, 24, 392, 26, state.fontTitle, kIdTitle);

    // Page 0: welcome.
    AddToPage(state, CreateLabel(state, kWelcomeText, 222, 62, 392, 300, state.fontBody, 0), 0);

    // Page 1: install location and options.
    AddToPage(state, CreateLabel(state, L"安装到：", 222, 62, 392, 20, state.fontBody, 0), 1);
    state.hwndRoot = CreateControl(state, L"EDIT", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 222, 88, 300, 24, kIdRoot);
    AddToPage(state, state.hwndRoot, 1);
    state.hwndBrowse = CreateControl(state, L"BUTTON", L"浏览…", BS_PUSHBUTTON, 0, 532, 88, 82, 24, kIdBrowse);
    AddToPage(state, state.hwndBrowse, 1);
    state.hwndStartMenu = CreateControl(state, L"BUTTON", L"在开始菜单创建快捷方式（卸载会清掉）", BS_AUTOCHECKBOX, 0,
                                        222, 124, 392, 22, kIdStartMenu);
    AddToPage(state, state.hwndStartMenu, 1);
    state.hwndDesktop = CreateControl(state, L"BUTTON", L"在桌面创建快捷方式（卸载会清掉）", BS_AUTOCHECKBOX, 0, 222,
                                      148, 392, 22, kIdDesktop);
    AddToPage(state, state.hwndDesktop, 1);
    state.hwndThumb = CreateControl(state, L"BUTTON", L"注册 CAD 缩略图（DWG/DXF 在资源管理器里出预览）",
                                    BS_AUTOCHECKBOX, 0, 222, 172, 392, 22, kIdThumb);
    AddToPage(state, state.hwndThumb, 1);
    // All three options start checked.
    for (HWND box : {state.hwndStartMenu, state.hwndDesktop, state.hwndThumb}) {
        SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    }
    AddToPage(state, CreateLabel(state, kOptionsNote, 222, 204, 392, 130, state.fontBody, 0), 1);

    // Page 2: ready to install.
    state.hwndSummary = CreateLabel(state, L"", 222, 62, 392, 196, state.fontBody, kIdSummary);
    AddToPage(state, state.hwndSummary, 2);
    state.hwndInstall =
        CreateControl(state, L"BUTTON", L"安装", BS_DEFPUSHBUTTON, 0, 222, 270, 140, 32, kIdInstall);
    AddToPage(state, state.hwndInstall, 2);
    AddToPage(state, CreateLabel(state, kReadyNote, 222, 314, 392, 70, state.fontBody, 0), 2);

    // Page 3: installing. The progress bar keeps its own font.
    state.hwndProgress = CreateChild(state, PROGRESS_CLASSW, nullptr, PBS_SMOOTH, 0, 222, 62, 392, 16, kIdProgress);
    // The range is 0 to 100. OnInstallFinished fills or empties the bar, and each log line moves
    // it.
    SendMessageW(state.hwndProgress, PBM_SETRANGE32, 0, 100);
    AddToPage(state, state.hwndProgress, 3);
    // Read-only and multi-line, so the log can be selected and copied but not edited.
    state.hwndLog = CreateControl(state, L"EDIT", L"", ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL,
                                  WS_EX_CLIENTEDGE, 222, 88, 392, 262, kIdLog);
    AddToPage(state, state.hwndLog, 3);

    // Page 4: done.
    state.hwndDoneTitle = CreateLabel(state, L"装好了。", 222, 62, 392, 26, state.fontTitle, kIdDoneTitle);
    AddToPage(state, state.hwndDoneTitle, 4);
    // Both done-page texts are set again by OnInstallFinished when an installation succeeds.
    state.hwndDoneText = CreateLabel(state, kDoneText, 222, 96, 392, 170, state.fontBody, kIdDoneText);
    AddToPage(state, state.hwndDoneText, 4);
    state.hwndLaunch = CreateControl(state, L"BUTTON", L"立即启动", BS_PUSHBUTTON, 0, 222, 274, 140, 32, kIdLaunch);
    EnableWindow(state.hwndLaunch, FALSE);
    AddToPage(state, state.hwndLaunch, 4);

    // On every page: the three buttons at the bottom and the status line.
    state.hwndBack = CreateChild(state, L"BUTTON", L"上一步", BS_PUSHBUTTON, 0, 346, 398, 84, 30, kIdBack);
    state.hwndNext = CreateChild(state, L"BUTTON", L"下一步", BS_DEFPUSHBUTTON, 0, 438, 398, 84, 30, kIdNext);
    state.hwndCancel = CreateChild(state, L"BUTTON", L"取消", BS_PUSHBUTTON, 0, 530, 398, 84, 30, kIdCancel);
    for (HWND button : {state.hwndBack, state.hwndNext, state.hwndCancel}) SetFont(button, state.fontBody);
    // The status line is also on every page and outside pageControls.
    state.hwndStatus = CreateLabel(state, L"", 222, 430, 392, 40, state.fontBody, kIdStatus);

}

std::wstring LogTextAfterAppend(const std::wstring& current, const std::wstring& line) {
    // The current length alone decides whether a line break goes first.
    return current + LogInsertion(current.size(), line);
}

// A single line goes through the same path as a batch of lines.
void AppendLogLine(const std::wstring& text) { AppendLogLines({text}); }
