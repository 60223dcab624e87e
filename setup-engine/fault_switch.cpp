/*
 * Decides whether a comma-separated fault list names a step, comparing item by item with exact,
 * case-sensitive equality.
 */
#include "fault_switch.h"

namespace lirvosetup {

bool FaultListNames(const std::wstring& list, const std::wstring& step) {
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(L',', start);
        std::wstring item = list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // Empty items never match, so stray commas are harmless and an empty step name is never
        // named.
        if (!item.empty() && item == step) return true;
        if (comma == std::wstring::npos) return false;
        start = comma + 1;
    }
}

}  // namespace lirvosetup
