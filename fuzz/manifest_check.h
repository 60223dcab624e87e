// What every manifest the reader hands out must satisfy, and manifest equality.
#pragma once
#include "fuzz_check.h"
#include "manifest.h"
#include "setup_args.h"

inline bool SameManifest(const lirvosetup::Manifest& a, const lirvosetup::Manifest& b) {
    if (a.appId != b.appId || a.files != b.files || a.shortcuts != b.shortcuts || a.thumbs.size() != b.thumbs.size())
        return false;
    for (size_t i = 0; i < a.thumbs.size(); ++i)
        if (a.thumbs[i].extension != b.thumbs[i].extension || a.thumbs[i].previousValue != b.thumbs[i].previousValue)
            return false;
    return true;
}

// An uninstall trusts these: one id, only plain names inside the folder, real extensions.
inline void CheckAcceptedManifest(const lirvosetup::Manifest& m) {
    FUZZ_CHECK(lirvosetup::IsValidAppId(m.appId));  // the same rule as --appid
    for (const auto& f : m.files) {
        FUZZ_CHECK(lirvosetup::IsPlainFileName(f));
        FUZZ_CHECK(!f.empty() && f != L"." && f != L".." && f.find_first_of(L"\\/:") == std::wstring::npos);
    }
    for (const auto& s : m.shortcuts) FUZZ_CHECK(!s.empty());
    for (const auto& t : m.thumbs)
        FUZZ_CHECK(t.extension.size() > 1 && t.extension[0] == L'.' && t.extension.find(L'\\') == std::wstring::npos);
}
