/*
 * Builds the texts for the interactive uninstall's question and outcome message boxes and shows
 * them with MessageBoxW. The text builders are plain functions that the tests call directly. It
 * also hides the console window when no other process shares it.
 */
#include "uninstall_dialog.h"

#include <windows.h>

#include "exit_codes.h"

namespace lirvosetup {

std::wstring UninstallQuestion(const std::wstring& root) {
    return L"要从这台电脑上卸载 AI 澜眸 吗？\n\n"
           L"将要移除：" + root + L" 里由安装程序装入的程序文件和说明文档、开始菜单和桌面上的“AI 澜眸”快捷方式、"
           L"CAD 缩略图注册，以及“应用和功能”里的卸载信息。\n\n"
           L"您自己放进这个目录的文件会保留，不会被删除。\n"
           L"移除的文件会移到回收站，需要时可以从回收站还原。";
}

std::wstring UninstallOutcome(int exitCode, const std::wstring& root, const std::wstring& left) {
    // Known exit codes get their own text. Any other code, such as a registry failure, shows its
    // number followed by the list of what stayed, when there is one.
    switch (static_cast<EngineExit>(exitCode)) {
        case EngineExit::Ok:
            return L"AI 澜眸 已卸载，文件已移到回收站。";
        case EngineExit::FilesLeft:
            return L"卸载没有全部完成：下面的文件正在被使用，留在了 " + root + L" 里：\n\n" + left +
                   L"\n请关闭正在使用它们的程序（例如 AI 澜眸 本身），然后再卸载一次。";
        case EngineExit::NothingInstalled:
            return L"在 " + root + L" 里没有找到 AI 澜眸 的安装，什么也没有改动。";
        case EngineExit::ManifestUnreadable:
            return L"安装清单已损坏或无法读取，为了不误删文件，什么也没有改动。";
        case EngineExit::Busy:
            return L"另一个 AI 澜眸 的安装或卸载正在进行，请等它结束后再试。";
        default:
            return L"卸载没有全部完成（代码 " + std::to_wstring(exitCode) + L"）。" +
                   (left.empty() ? std::wstring() : L"\n\n" + left);
    }
}

bool AskToUninstall(const std::wstring& root) {
    return MessageBoxW(nullptr, UninstallQuestion(root).c_str(), kUninstallDialogTitle,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) == IDYES;
}

void TellUninstallOutcome(int exitCode, const std::wstring& root, const std::wstring& left) {
    MessageBoxW(nullptr, UninstallOutcome(exitCode, root, left).c_str(), kUninstallDialogTitle,
                MB_OK | MB_SETFOREGROUND | (exitCode == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
}

void HideOwnConsole() {
    HWND console = GetConsoleWindow();
    if (!console) return;
    // Two slots are enough: a count of 1 means only this process is attached to the console, while
    // a command prompt would make the count at least 2.
    DWORD ids[2];
    if (GetConsoleProcessList(ids, 2) == 1) ShowWindow(console, SW_HIDE);
}

}  // namespace lirvosetup
