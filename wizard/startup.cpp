#include "startup.h"

#include <windows.h>

#include "controls.h"
#include "default_root.h"
#include "install_probe.h"
#include "install_root.h"
#include "locate.h"
#include "page_flow.h"
#include "paths.h"
#include "payload.h"

std::wstring AlreadyInstalledText(const std::wstring& version) {
    std::wstring text = L"这台机器已经装过";
    if (!version.empty()) text += L"（版本 " + version + L"）";
    return text + L"，可以直接覆盖安装，或先卸掉再装（安装目录里的「卸载」，或「设置-应用」）。";
}

namespace {

// What BeginStartupProbes found and started, for RunStartupProbes to collect.
struct EarlyProbes {
    bool begun = false;
    bool found = false;
    std::wstring enginePath, sourceOrMessage;
    DefaultRootQuery query;  // started with the engine found; its answer waits in the pipe
};
EarlyProbes Early;

}  // namespace

void BeginStartupProbes() {
    if (Early.begun) return;
    Early.begun = true;
    Early.found = LocateEngine(Early.enginePath, Early.sourceOrMessage);
    // Started from this thread, at once: a thread of its own would not run before the
    // loader has finished with user32, which the window needs and this does not.
    if (Early.found) Early.query.Start(Early.enginePath, DefaultRootWorkingDirectory());
}

void RunStartupProbes(WizardState& state) {
    BeginStartupProbes();
    const bool found = Early.found;
    const std::wstring enginePath = Early.enginePath, sourceOrMessage = Early.sourceOrMessage;

    // The lirvo.exe to be installed lies beside the engine; without one, beside the wizard.
    const std::wstring packageDir = found ? FolderOfPath(enginePath) : OwnDirectory();
    const std::wstring version = FileVersionText(packageDir + L"\\lirvo.exe");
    state.packageVersion = version.empty() ? L"" : L"版本 " + version;

    const std::wstring earlier = ProbeExistingInstall();
    // The query bounds itself (it ends a hanging engine), so this wait does too; a query
    // never started (no engine) answers empty.
    DefaultRoot = Early.query.Finish();
    InitialRoot = earlier.empty() ? DefaultRoot : earlier;
    if (state.hwndRoot) SetWindowTextW(state.hwndRoot, InitialRoot.c_str());

    if (!earlier.empty())
        SetStatusText(AlreadyInstalledText(FileVersionText(earlier + L"\\lirvo.exe")));
    else
        SetStatusText(L"准备好就一路点「下一步」。");

    if (!found) {
        AppendLogLine(L"找不到可用的引擎：" + sourceOrMessage);
        if (state.hwndInstall) EnableWindow(state.hwndInstall, FALSE);
        SetStatusText(L"缺少 lirvo-setup.exe");
    } else if (!PayloadState.stagedDir.empty()) {
        AppendLogLine(L"引擎与文件已从安装包内释放到临时目录，装完退出时收回，不留在机器上。");
    }
}
