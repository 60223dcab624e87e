/*
 * Turns command-line words into a SetupArgs in one pass: mode switches, valued options, flags, and
 * unknown words set aside. Only the first error is kept and any error leaves Usage mode; checks
 * that depend on the whole line run after the loop.
 */
#include "setup_args.h"

namespace lirvosetup {
namespace {

void Fail(SetupArgs& out, const std::wstring& why) {
    if (out.usageError.empty()) out.usageError = why;
}

void SetMode(SetupArgs& out, SetupMode mode, const std::wstring& name) {
    // A different mode already chosen is a conflict and the same one twice is a duplicate; either
    // way mode takes the last switch until the final error resets it.
    if (out.mode != SetupMode::Usage && out.mode != mode) Fail(out, L"只能选一种运行方式：" + name);
    else if (out.mode == mode) Fail(out, L"参数重复：" + name);
    out.mode = mode;
}

}  // namespace

bool IsValidAppId(const std::wstring& appId) {
    if (appId.empty()) return false;
    for (wchar_t c : appId)
        if (c == L'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return false;
    return true;
}

SetupArgs ParseSetupArgs(const std::vector<std::wstring>& args) {
    SetupArgs out;
    bool appIdGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        auto takeValue = [&](std::wstring& into, bool& given) {
            if (given) {
                Fail(out, L"参数重复：" + a);
            } else if (i + 1 >= args.size()) {
                Fail(out, a + L" 后面缺少取值");
            } else {
                // ++i consumes the value, so with --root D:\x the loop resumes after D:\x.
                into = args[++i];
                given = true;
            }
        };
        if (a == L"--install") {
            SetMode(out, SetupMode::Install, a);
        } else if (a == L"--uninstall") {
            SetMode(out, SetupMode::Uninstall, a);
        } else if (a == L"--print-default-root") {
            SetMode(out, SetupMode::PrintDefaultRoot, a);
        } else if (a == L"--root") {
            takeValue(out.root, out.rootGiven);
        } else if (a == L"--appid") {
            takeValue(out.appId, appIdGiven);
            // Validated only once a value was taken, so a missing value reports one error, not
            // two.
            if (appIdGiven && !IsValidAppId(out.appId))
                Fail(out, L"--appid 的取值不能为空，也不能含反斜杠或控制字符（如制表符、换行）");
        } else if (a == L"--no-shortcut") {
            out.noShortcut = true;
        } else if (a == L"--no-desktop") {
            out.noDesktop = true;
        } else if (a == L"--no-thumb") {
            out.noThumb = true;
        } else if (a == kInteractiveSwitch) {
            out.interactive = true;
        } else if (a == kHandoffSwitch) {
            bool given = !out.handoff.empty();
            takeValue(out.handoff, given);
        } else {
            // Unknown words do not fail the parse; they are kept in order.
            out.ignored.push_back(a);
        }
    }
    if (out.mode == SetupMode::Usage) {
        Fail(out, L"没有指定 --install、--uninstall 或 --print-default-root");
    } else if (out.mode != SetupMode::PrintDefaultRoot && !out.rootGiven) {
        Fail(out, L"缺少 --root 目录");
    }
    if (!out.handoff.empty() && out.mode != SetupMode::Uninstall) Fail(out, L"--handoff 只用于卸载");
    if (out.interactive && out.mode != SetupMode::Uninstall) Fail(out, L"--interactive 只用于卸载");
    if (!out.usageError.empty()) out.mode = SetupMode::Usage;
    return out;
}

std::wstring UsageText() {
    return L"用法：\r\n"
           L"  lirvo-setup --print-default-root\r\n"
           L"  lirvo-setup --install --root 目录 [--no-shortcut] [--no-desktop] [--no-thumb] [--appid 标识]\r\n"
           L"  lirvo-setup --uninstall --root 目录 [--appid 标识] [--interactive]\r\n";
}

}  // namespace lirvosetup
