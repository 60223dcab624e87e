// lirvo-setup.exe: the install engine of AI 澜眸. The wizard runs it and shows what it
// prints; scripts can run it directly.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "console_out.h"
#include "engine_lock.h"
#include "exit_codes.h"
#include "install_run.h"
#include "setup_args.h"
#include "uninstall_dialog.h"
#include "uninstall_handoff.h"
#include "uninstall_run.h"
#include "win_env.h"

using namespace lirvosetup;

int wmain(int argc, wchar_t** argv) {
    // The engine can lie in a download folder beside anyone's files: never load a DLL from there.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    std::vector<std::wstring> raw;
    for (int i = 1; i < argc; ++i) raw.push_back(argv[i]);
    SetupArgs args = ParseSetupArgs(raw);

    if (!args.ignored.empty()) {
        std::wstring names;
        for (const auto& a : args.ignored) names += (names.empty() ? L"" : L" ") + a;
        Say(L"忽略不认识的参数：" + names);
    }
    if (args.mode == SetupMode::Usage) {
        Say(L"参数错误：" + args.usageError);
        std::wstring usage = UsageText();
        while (!usage.empty() && (usage.back() == L'\n' || usage.back() == L'\r')) usage.pop_back();
        Say(usage);
        return ToInt(EngineExit::Usage);
    }
    if (args.mode == SetupMode::PrintDefaultRoot) {
        Say(L"SETUP DEFAULT_ROOT=" + DefaultInstallRoot());
        return ToInt(EngineExit::Ok);
    }

    // One install or uninstall at a time for this user. The temporary uninstall copy
    // works under the lock its first process holds.
    EngineLock lock;
    if (args.handoff.empty() && !lock.Acquire(kEngineLockWaitMs)) {
        Say(L"另一个 AI 澜眸 的安装或卸载正在进行，等了 " + std::to_wstring(kEngineLockWaitMs / 1000) +
            L" 秒仍未结束；请等它结束后再试");
        if (args.interactive) {
            HideOwnConsole();
            TellUninstallOutcome(ToInt(EngineExit::Busy), args.root, L"");
        }
        return ToInt(EngineExit::Busy);
    }

    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (args.handoff.empty()) CleanStaleUninstallCopies();
    int code = args.mode == SetupMode::Install ? RunInstall(args) : RunUninstall(args, raw);
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
}
