/*
 * Handles the end of an installation, starting the installed viewer and choosing an install
 * folder, all through the shared WizardState. OnInstallFinished takes the engine's exit code and
 * moves to page 4 only on success. It sets the progress bar, the status line and the done texts,
 * and writes a trace line either way. LaunchInstalled runs lirvo.exe from installedRoot, and
 * BrowseForRoot puts a picked folder into the root edit box.
 */
#include "completion.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "controls.h"
#include "page_flow.h"
#include "trace.h"

const wchar_t kDoneHeading[] = L"装好了。";
// Replaces the page 4 text the controls were created with, once an installation succeeds.
const wchar_t kDoneTextAfterInstall[] =
    L"桌面上有「AI 澜眸」，开始菜单里也有；也可以直接点下面的「立即启动」。\r\n\r\n"
    L"打开之后按 K 能看这台机器实际支持哪些格式；快捷键全表在随包的「使用说明」里。\r\n"
    L"想卸载：双击安装目录里的「卸载」，或者在「设置-应用」里点卸载。";

const wchar_t* FinishedStatusText(unsigned long exitCode) {
    // Codes 0 and 2 to 5 have their own texts. Code 1 and every other code share the generic
    // failure line that points to the log.
    switch (exitCode) {
    case 0: return L"装好了：桌面上有它，也可以点「立即启动」。";
    case 2: return L"缺少主程序 lirvo.exe，请重新解压整个发布包";
    case 3: return L"文件或目录没建成，安装已停下";
    case 4: return L"注册表没写成，安装已回退";
    case 5: return L"这个目录在系统盘的保护路径里，安装器拒绝写入";
    default: return L"没装成，见下面日志";
    }
}

void OnInstallFinished(WizardState& state, unsigned long exitCode) {
    state.installOk = exitCode == 0;
    // On failure the page is left as it was.
    if (state.installOk) state.page = 4;
    SetRunning(false);
    // The bar is full on success and empty on failure.
    if (state.hwndProgress) SendMessageW(state.hwndProgress, PBM_SETPOS, state.installOk ? 100 : 0, 0);
    SetStatusText(FinishedStatusText(exitCode));
    if (state.installOk) {
        if (state.hwndDoneTitle) SetWindowTextW(state.hwndDoneTitle, kDoneHeading);
        if (state.hwndDoneText) SetWindowTextW(state.hwndDoneText, kDoneTextAfterInstall);
        TraceWrite("setupgui install ok");
    } else {
        TraceWrite("setupgui fail rc=%lu", exitCode);
    }
}

std::wstring LaunchPath(const WizardState& state) {
    return state.installedRoot.empty() ? std::wstring() : state.installedRoot + L"\\lirvo.exe";
}

void LaunchInstalled(WizardState& state) {
    const std::wstring path = LaunchPath(state);
    // Nothing is started without a root, or when the root has no lirvo.exe. In either case the
    // message goes to both the log box and the status line.
    if (!path.empty() && PathFileExistsW(path.c_str())) {
        ShellExecuteW(state.hwnd, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    const std::wstring text = path.empty() ? L"启动不了：还没有装过（先点安装）。"
                                           : L"启动不了：" + path + L" 不在（先点安装）。";
    AppendLogLine(text);
    SetStatusText(text);
}

void BrowseForRoot(WizardState& state) {
    BROWSEINFOW info{};
    info.hwndOwner = state.hwnd;
    info.lpszTitle = L"选择安装目录（建议留在你的用户目录里）";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
    if (!picked) return;
    // The buffer holds 4096 characters. After a successful call the string is cut to the text
    // actually written.
    std::wstring path(4096, L'\0');
    if (SHGetPathFromIDListW(picked, path.data())) {
        path.resize(wcslen(path.c_str()));
        if (state.hwndRoot) SetWindowTextW(state.hwndRoot, path.c_str());
    }
    // The item list is freed whether or not a path could be read from it.
    CoTaskMemFree(picked);
}
