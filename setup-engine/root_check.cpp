#include "root_check.h"

#include "console_out.h"
#include "path_rules.h"
#include "win_env.h"

namespace lirvosetup {

RootCheck CheckRoot(const std::wstring& given) {
    RootCheck check;
    std::wstring normalized = NormalizeFullPath(given);
    if (!IsFullyQualified(given) || normalized.empty()) {
        Say(L"安装目录必须是完整路径（例如 D:\\Apps\\AiLirvo）：" + given);
        check.exitCode = 1;
        return check;
    }
    check.root = ResolveLongNames(normalized);
    std::wstring place = FindProtectedPlace(check.root, ProtectedPlaces());
    if (!place.empty()) {
        Say(L"拒绝写入：" + check.root + L" 在受保护的位置（" + place + L"）");
        check.exitCode = 5;
    }
    return check;
}

}  // namespace lirvosetup
