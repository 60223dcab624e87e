#include "root_check.h"

#include "console_out.h"
#include "exit_codes.h"
#include "path_rules.h"
#include "win_env.h"

namespace lirvosetup {

RootCheck CheckRoot(const std::wstring& given) {
    RootCheck check;
    std::wstring normalized = NormalizeFullPath(given);
    if (!IsFullyQualified(given) || normalized.empty()) {
        Say(L"安装目录必须是完整路径（例如 D:\\Apps\\AiLirvo）：" + given);
        check.exitCode = ToInt(EngineExit::Usage);
        return check;
    }
    check.root = ResolveLongNames(normalized);
    const std::vector<ProtectedPlace> places = ProtectedPlaces();
    std::wstring place = FindProtectedPlace(check.root, places);
    if (place.empty()) {
        // The text may be harmless while a link, junction or drive alias on the way leads
        // into a protected place: the same rules apply to where it really goes.
        const std::wstring real = RealLocation(check.root);
        if (!real.empty() && !SamePathText(real, check.root)) {
            place = FindProtectedPlace(ResolveLongNames(real), places);
            if (!place.empty()) Say(L"安装目录实际指向：" + real);
        }
    }
    if (!place.empty()) {
        Say(L"拒绝写入：" + check.root + L" 在受保护的位置（" + place + L"）");
        check.exitCode = ToInt(EngineExit::ProtectedRoot);
    }
    return check;
}

}  // namespace lirvosetup
