#include "install_start.h"

#include <windows.h>
#include <commctrl.h>

#include "controls.h"
#include "install_root.h"
#include "install_worker.h"
#include "locate.h"
#include "page_flow.h"
#include "trace.h"

std::wstring BuildInstallArguments(WizardState& state) {
    auto checked = [](HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    return ComposeInstallArguments(ReadControlText(state.hwndRoot), checked(state.hwndStartMenu),
                                   checked(state.hwndDesktop), checked(state.hwndThumb));
}

void StartInstall(WizardState& state) {
    if (state.running) return;

    std::wstring enginePath, sourceOrMessage;
    if (!LocateEngine(enginePath, sourceOrMessage)) {
        AppendLogLine(L"找不到可用的引擎：" + sourceOrMessage);
        AppendLogLine(
            L"lirvo-setup.exe 要么和向导放在同一个目录，要么封在向导自己肚子里由向导释放出来；两条都不成立就不往下走，"
            L"免得装到一半留下半个目录。");
        SetStatusText(L"缺少 lirvo-setup.exe");
        return;
    }
    if (ReadControlText(state.hwndRoot).empty()) {
        AppendLogLine(L"请先填一个安装目录。");
        return;
    }

    if (state.hwndProgress) SendMessageW(state.hwndProgress, PBM_SETPOS, 0, 0);
    SetStatusText(L"正在安装……");
    const int previousPage = state.page;
    state.page = 3;
    SetRunning(true);

    // The engine installs into the resolved root; launching later looks there, whatever
    // the box says by then.
    state.installedRoot = ResolveInstallRoot(ReadControlText(state.hwndRoot));
    auto* job = new InstallJob{enginePath, BuildInstallArguments(state), state.hwnd};
    HANDLE thread = CreateThread(nullptr, 0, InstallWorker, job, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
        TraceWrite("setupgui start install");
        return;
    }
    delete job;
    state.page = previousPage;
    SetRunning(false);
    AppendLogLine(L"起不动工作线程，没有开始安装。");
}
