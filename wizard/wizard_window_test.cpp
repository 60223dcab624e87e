// The whole wizard, driven from outside the way a user drives it: pages, texts, an
// installation through the one-file installer, and the failure paths.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>

#include "testsupport.h"
#include "wizard_process.h"

using testsupport::TempDir;
using testsupport::WaitFor;
using testsupport::WizardProcess;

namespace {

// These match the wizard's control ids, because the tests reach the controls of the wizard's
// process by these numbers.
constexpr int kRoot = 101, kStartMenu = 103, kThumb = 104, kProgress = 105, kLog = 106, kInstall = 107,
              kStatus = 110, kLaunch = 111, kSummary = 112, kTitle = 113, kDoneText = 114, kDoneTitle = 115,
              kBack = 121, kNext = 122, kCancel = 123, kDesktop = 124;

// The window that has the keyboard focus in the wizard's thread (nullptr: none).
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // GetGUIThreadInfo reads the focus of another process's thread, which GetFocus cannot do. A
    // failed call gives nullptr, the same as no focus.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// A shown window of the stand-in viewer whose process runs from exactly this file.
HWND FindViewerFrom(const std::wstring& exe) {
    // Search carries the wanted path into the callback and the found window out of it, through the
    // LPARAM.
    struct Search {
        std::wstring exe;
        HWND found = nullptr;
    } search{exe};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t cls[64] = {};
            GetClassNameW(window, cls, 64);
            if (std::wstring(cls) != L"LirvoStandInViewer") return TRUE;
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            // A process that cannot be opened is skipped, and the enumeration goes on.
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            if (!process) return TRUE;
            wchar_t path[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            const bool named = QueryFullProcessImageNameW(process, 0, path, &size);
            CloseHandle(process);
            // The whole image path is compared without regard to case, so a viewer started from
            // another copy does not match. Returning FALSE stops EnumWindows at the first match.
            if (named && lstrcmpiW(path, s->exe.c_str()) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Progress(const WizardProcess& w) {
    // PBM_GETPOS returns the bar's current position, on the 0..100 scale the wizard sets.
    return static_cast<int>(SendMessageW(w.Item(kProgress), PBM_GETPOS, 0, 0));
}

std::wstring UniqueAppId() {
    // The process id and the tick count keep the name apart between parallel test processes and
    // between runs. The wizard receives it through --appid and names its uninstall entry with it,
    // so tests never share an entry.
    return L"LirvoFlowTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
}

const std::wstring kUninstallBase = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct KeyCleanup {
    std::wstring key;
    // The whole tree is deleted when the test's scope ends, including when an ASSERT leaves early.
    // For a key that was never created, the call just fails.
    ~KeyCleanup() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
};

TEST(WizardWindow, FixedSizeCaptionAndCloseWithExitCodeZero) {
    // All three command lines must give the same window: none, --gui alone, and --engine-check
    // with --gui.
    for (const wchar_t* args : {L"", L"--gui", L"--engine-check --gui"}) {
        WizardProcess w({args});
        ASSERT_NE(w.window, nullptr) << "no wizard window for: " << testing::PrintToString(std::wstring(args));
        RECT client{};
        ASSERT_TRUE(GetClientRect(w.window, &client));
        // WizardClientRect scales 640 x 470 by the screen's DPI, so these numbers hold on a 96 DPI
        // screen.
        EXPECT_EQ(client.right - client.left, 640);
        EXPECT_EQ(client.bottom - client.top, 470);
        LONG style = GetWindowLongW(w.window, GWL_STYLE);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_TRUE(style & WS_SYSMENU);
        // Without a thick frame or minimize and maximize boxes, the window cannot be resized.
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        wchar_t title[64] = {};
        GetWindowTextW(w.window, title, 64);
        EXPECT_EQ(std::wstring(title), L"AI 澜眸 · 安装");
        // With no installation running, WM_CLOSE destroys the window at once. WM_DESTROY then
        // posts quit with 0, which RunWizard returns as the exit code.
        PostMessageW(w.window, WM_CLOSE, 0, 0);
        EXPECT_EQ(w.WaitExit(), 0u);
    }
}

TEST(WizardFlow, InstallsFromTheOneFileInstaller) {
    TempDir target{L"flowtarget"};
    const std::wstring appId = UniqueAppId();
    KeyCleanup key{kUninstallBase + appId};
    WizardProcess w({L"--gui --appid " + appId});
    ASSERT_NE(w.window, nullptr);
    PWSTR local = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local), S_OK);
    // The default root that the engine proposes is the product's folder under
    // LocalAppData\Programs.
    const std::wstring defaultRoot = std::wstring(local) + L"\\Programs\\AiLirvo";
    CoTaskMemFree(local);

    // Welcome page, with what the start-up probes found.
    EXPECT_EQ(w.Text(kTitle), L"欢迎安装");
    EXPECT_EQ(w.Text(kStatus), L"准备好就一路点「下一步」。");
    EXPECT_EQ(w.Text(kLog), L"引擎与文件已从安装包内释放到临时目录，装完退出时收回，不留在机器上。");
    // The bar shows 5 on the welcome page and 10 on the location page.
    EXPECT_EQ(Progress(w), 5);
    EXPECT_FALSE(w.Visible(kBack));
    EXPECT_EQ(w.Text(kNext), L"下一步");
    EXPECT_FALSE(w.Visible(kRoot));

    // Location and options: the engine's default root is proposed.
    w.Click(kNext);
    EXPECT_EQ(w.Text(kTitle), L"安装位置与选项");
    EXPECT_EQ(w.Text(kRoot), defaultRoot);
    EXPECT_TRUE(w.Visible(kRoot));
    EXPECT_TRUE(w.Visible(kBack) && w.Enabled(kBack));

    // An empty box is refused on this page.
    w.SetText(kRoot, L"");
    // Next with an empty box stays on the location page and puts the reason in the status line.
    w.Click(kNext);
    EXPECT_EQ(w.Text(kTitle), L"安装位置与选项");
    EXPECT_EQ(w.Text(kStatus), L"安装目录不能为空");
    EXPECT_EQ(Progress(w), 10);

    // A folder of our own; the root gets the product's folder name appended.
    w.SetText(kRoot, target.path() + L"\\装 这里");
    // With all three boxes cleared, every shortcut and the thumbnail line of the summary read as
    // not created or not registered.
    for (int box : {kStartMenu, kDesktop, kThumb}) w.SetCheck(box, false);
    w.Click(kNext);
    // The product's folder name is appended to the typed folder, and the summary and the done log
    // use the result.
    const std::wstring root = target.path() + L"\\装 这里\\AiLirvo";
    EXPECT_EQ(w.Text(kTitle), L"准备安装");
    EXPECT_EQ(w.Text(kStatus), L"");
    EXPECT_EQ(w.Text(kSummary), L"安装位置：" + root +
                                    L"\r\n桌面快捷方式：不创建\r\n开始菜单快捷方式：不创建\r\nCAD 缩略图：不注册"
                                    L"\r\n卸载：装完的目录里放一份「卸载」，双击就能卸干净。"
                                    L"\r\n\r\n只写当前用户，不需要管理员权限。");
    EXPECT_EQ(w.Text(kNext), L"安装");
    EXPECT_TRUE(w.Enabled(kInstall));

    // Install: the engine's lines arrive in the log, then the done page.
    w.Click(kNext);
    // The log goes into the failure message so the engine's output shows when the done page never
    // comes.
    ASSERT_TRUE(WaitFor([&] { return w.Text(kTitle) == L"安装完成"; })) << testsupport::Utf8(w.Text(kLog));
    EXPECT_EQ(w.Text(kStatus), L"装好了：桌面上有它，也可以点「立即启动」。");
    EXPECT_EQ(w.Text(kDoneTitle), L"装好了。");
    EXPECT_NE(w.Text(kDoneText).find(L"桌面上有「AI 澜眸」"), std::wstring::npos);
    EXPECT_EQ(Progress(w), 100);
    EXPECT_EQ(w.Text(kNext), L"完成");
    EXPECT_FALSE(w.Visible(kCancel));
    // On the done page, Cancel is hidden and the focus sits on Finish.
    EXPECT_EQ(FocusOf(w.window), w.Item(kNext));
    EXPECT_TRUE(w.Enabled(kLaunch));
    const std::wstring log = w.Text(kLog);
    EXPECT_NE(log.find(L"\r\n安装完成：" + root), std::wstring::npos) << testsupport::Utf8(log);
    EXPECT_TRUE(testsupport::Exists(root + L"\\lirvo.exe"));
    HKEY entry = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.key.c_str(), 0, KEY_READ, &entry), ERROR_SUCCESS)
        << "--appid from the wizard's command line names the entry";
    RegCloseKey(entry);

    // Launch starts the viewer from the root installed to, even after the box was edited.
    w.SetText(kRoot, target.path());
    // The box was edited after installing, so Launch must use the root fixed when the installation
    // started, not the box's text.
    w.Click(kLaunch);
    HWND viewer = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (viewer = FindViewerFrom(root + L"\\lirvo.exe")) != nullptr; }, 30))
        << testsupport::Utf8(w.Text(kLog));
    if (viewer) {
        DWORD pid = 0;
        GetWindowThreadProcessId(viewer, &pid);
        // The viewer is ended, so it does not outlive the test or keep files of the temporary
        // folder in use.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (process) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }

    // Finish ends the program; the unpacked engine goes with it.
    w.Click(kNext);
    // Finish exits with 0. After that, the wizard's temporary folder must be empty, because the
    // unpacked engine is removed at exit.
    EXPECT_EQ(w.WaitExit(), 0u);
    EXPECT_TRUE(testsupport::IsEmptyDir(w.temp.path()));
}

TEST(WizardFlow, AProtectedFolderIsExplainedAndTheInstallingPageStays) {
    const std::wstring appId = UniqueAppId();
    KeyCleanup key{kUninstallBase + appId};
    WizardProcess w({L"--gui --appid " + appId});
    ASSERT_NE(w.window, nullptr);
    w.Click(kNext);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // A folder under the Windows directory, which the engine refuses to write.
    w.SetText(kRoot, std::wstring(windows) + L"\\AiLirvo");
    w.Click(kNext);
    w.Click(kInstall);
    // Waits until the status line leaves the installing text, which is when the engine has
    // answered.
    ASSERT_TRUE(WaitFor([&] { return w.Text(kStatus) != L"正在安装……"; }));
    EXPECT_EQ(w.Text(kStatus), L"这个目录在系统盘的保护路径里，安装器拒绝写入");
    // After the refusal the wizard stays on the installing page with Next disabled, and the focus
    // goes to Cancel.
    EXPECT_EQ(w.Text(kTitle), L"正在安装");
    EXPECT_EQ(w.Text(kNext), L"正在安装…");
    EXPECT_FALSE(w.Enabled(kNext));
    EXPECT_FALSE(w.Visible(kBack));
    EXPECT_EQ(Progress(w), 0);
    EXPECT_TRUE(w.Enabled(kRoot)) << "options are enabled again once the engine has finished";
    EXPECT_EQ(FocusOf(w.window), w.Item(kCancel)) << "the disabled next button leaves the focus to cancel";
    w.Click(kCancel);
    EXPECT_EQ(w.WaitExit(), 0u);
}

TEST(WizardFlow, AnEarlierInstallationIsNamedWithItsVersion) {
    const std::wstring appId = UniqueAppId();
    KeyCleanup key{kUninstallBase + appId};
    TempDir earlier{L"earlier"};
    // A real lirvo.exe is copied in, so the wizard can read a version from the location the entry
    // names.
    ASSERT_TRUE(testsupport::CopyTo(testsupport::BuildPath(L"product\\lirvo.exe"), earlier / L"lirvo.exe"));
    HKEY entry = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &entry, nullptr),
              ERROR_SUCCESS);
    const std::wstring location = earlier.path();
    // The byte count includes the terminating null, as REG_SZ data should.
    RegSetValueExW(entry, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                   static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(entry);

    WizardProcess w({L"--appid " + appId + L" --gui"});
    ASSERT_NE(w.window, nullptr);
    // LIRVO_TEST_VERSION is the version built into the copied lirvo.exe, and the wizard quotes it
    // in the status line.
    EXPECT_EQ(w.Text(kStatus), L"这台机器已经装过（版本 " + std::wstring(LIRVO_TEST_VERSION) +
                                   L"），可以直接覆盖安装，或先卸掉再装（安装目录里的「卸载」，或「设置-应用」）。");
    EXPECT_EQ(w.Text(kRoot), location);
    w.Click(kCancel);
    EXPECT_EQ(w.WaitExit(), 0u);
}

TEST(WizardFlow, WithoutAnEngineTheInstallButtonIsOff) {
    // The environment switch removes the payload, so the start-up probes find no engine.
    WizardProcess w({L"", {{L"LIRVO_X05_NO_PAYLOAD", L"1"}}});
    ASSERT_NE(w.window, nullptr);
    EXPECT_EQ(w.Text(kStatus), L"缺少 lirvo-setup.exe");
    // rfind with position 0 checks that the log starts with the text.
    EXPECT_EQ(w.Text(kLog).rfind(L"找不到可用的引擎：载荷被工装开关 LIRVO_X05_NO_PAYLOAD 关掉了", 0), 0u);
    EXPECT_FALSE(w.Enabled(kInstall));
    // The next button on the ready page still asks, and is told again.
    w.SetText(kRoot, L"C:\\somewhere");
    // The root is typed first, because without an engine there is no default root to propose. Two
    // clicks then reach the ready page.
    w.Click(kNext);
    w.Click(kNext);
    EXPECT_EQ(w.Text(kTitle), L"准备安装");
    // Next on the ready page stays there and appends the missing-engine line to the log again.
    w.Click(kNext);
    EXPECT_EQ(w.Text(kTitle), L"准备安装");
    EXPECT_NE(w.Text(kLog).find(L"\r\n找不到可用的引擎："), std::wstring::npos);
    w.Click(kCancel);
    EXPECT_EQ(w.WaitExit(), 0u);
}

TEST(WizardFlow, EveryPageControlShowsWithTheTestSwitch) {
    // With this switch every page control is visible at once. Back shows but stays disabled.
    WizardProcess w({L"", {{L"LIRVO_X05_NOPAGE", L"1"}}});
    ASSERT_NE(w.window, nullptr);
    for (int id : {kRoot, kSummary, kLog, kDoneTitle, kLaunch, kInstall})
        EXPECT_TRUE(w.Visible(id)) << "control " << id;
    EXPECT_TRUE(w.Visible(kBack));
    EXPECT_FALSE(w.Enabled(kBack));
    w.Click(kCancel);
    EXPECT_EQ(w.WaitExit(), 0u);
}

// After every page change the focus is on a control of the page; Escape closes in both
// forms it comes in (WM_SYSKEYDOWN when no window has the focus).
TEST(WizardFlow, TheFocusFollowsThePageAndEscapeWorksWithoutFocus) {
    WizardProcess w({L""});
    ASSERT_NE(w.window, nullptr);
    // Waited for, because the focus reaches Next only after the window is shown.
    EXPECT_TRUE(WaitFor([&] { return FocusOf(w.window) == w.Item(kNext); }, 10)) << FocusOf(w.window);
    w.Click(kNext);
    EXPECT_EQ(FocusOf(w.window), w.Item(kRoot));
    w.Click(kNext);
    EXPECT_EQ(w.Text(kTitle), L"准备安装");
    EXPECT_EQ(FocusOf(w.window), w.Item(kNext));
    w.Click(kBack);
    EXPECT_EQ(FocusOf(w.window), w.Item(kRoot));
    w.Click(kBack);
    EXPECT_EQ(FocusOf(w.window), w.Item(kNext));
    // WM_SYSKEYDOWN goes straight to the window, the form Escape takes when nothing has the focus.
    // The message loop turns it into WM_CLOSE.
    PostMessageW(w.window, WM_SYSKEYDOWN, VK_ESCAPE, 0x20010000);
    EXPECT_EQ(w.WaitExit(), 0u);
}

TEST(WizardFlow, EscapeClosesLikeTheCloseBox) {
    WizardProcess w({L""});
    ASSERT_NE(w.window, nullptr);
    w.Click(kNext);
    const HWND box = w.Item(kRoot);
    // The key goes to a child of the wizard, which the loop's IsChild check also accepts.
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);  // with the focus in the directory box
    EXPECT_EQ(w.WaitExit(), 0u);
}

}  // namespace
