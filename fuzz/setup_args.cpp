// The engine's argument parser over arbitrary argument lists (NUL-separated in the input):
// always a result or a usage error, never both, never a crash, and a result that the
// engine can act on without further checks.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "setup_args.h"

using namespace lirvosetup;

namespace {

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    for (const auto& x : list)
        if (x == item) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::wstring> args;
    std::wstring current;
    // Each byte becomes one wchar_t from 0 to 255, and each NUL ends an argument. So "a\0\0b"
    // gives a, an empty argument, then b. An empty input gives no arguments, while a trailing NUL
    // gives a final empty one.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<wchar_t>(data[i]);
        }
    }
    if (size > 0) args.push_back(current);

    const SetupArgs a = ParseSetupArgs(args);
    if (!a.usageError.empty()) {
        FUZZ_CHECK(a.mode == SetupMode::Usage);
        return 0;
    }
    FUZZ_CHECK(a.mode != SetupMode::Usage);
    // The switch for the reported mode must appear literally among the arguments. Any mode other
    // than Install and Uninstall is checked against --print-default-root.
    const wchar_t* modeSwitch = a.mode == SetupMode::Install     ? L"--install"
                                : a.mode == SetupMode::Uninstall ? L"--uninstall"
                                                                 : L"--print-default-root";
    FUZZ_CHECK(Contains(args, modeSwitch));
    // Install and Uninstall require --root, with the root value itself present as an argument.
    if (a.mode != SetupMode::PrintDefaultRoot) FUZZ_CHECK(a.rootGiven && Contains(args, L"--root"));
    if (a.rootGiven) FUZZ_CHECK(Contains(args, a.root));
    FUZZ_CHECK(!a.appId.empty() && a.appId.find(L'\\') == std::wstring::npos);
    // The default id needs no switch. Any other id must come from --appid, with that exact value
    // present as an argument.
    if (a.appId != kDefaultAppId) FUZZ_CHECK(Contains(args, L"--appid") && Contains(args, a.appId));
    // A handoff value is allowed only in Uninstall mode.
    if (!a.handoff.empty()) FUZZ_CHECK(a.mode == SetupMode::Uninstall);
    if (a.noShortcut) FUZZ_CHECK(Contains(args, L"--no-shortcut"));
    if (a.noDesktop) FUZZ_CHECK(Contains(args, L"--no-desktop"));
    if (a.noThumb) FUZZ_CHECK(Contains(args, L"--no-thumb"));
    for (const auto& ignored : a.ignored) FUZZ_CHECK(Contains(args, ignored));
    FUZZ_CHECK(!UsageText().empty());
    return 0;
}
