// Values written into the per-user uninstall entry, computed from plain inputs.
#pragma once
#include <cstdint>
#include <string>

#include "file_version.h"
#include "product_ids.h"

namespace lirvosetup {

inline const wchar_t kDisplayName[] = L"AI 澜眸";

// "YYYYMMDD".
std::wstring InstallDateText(int year, int month, int day);

// Kilobytes, rounded up, capped at the largest DWORD.
uint32_t EstimatedSizeKb(uint64_t totalBytes);

// "--uninstall --root "DIR"" plus "--appid ID" when the id is not the default one, plus
// "--interactive" for the form a person starts (the entry's UninstallString, the "卸载" item).
std::wstring BuildUninstallArguments(const std::wstring& root, const std::wstring& appId, bool interactive = false);

// The quoted engine path followed by the uninstall arguments.
std::wstring BuildUninstallCommand(const std::wstring& enginePath, const std::wstring& root,
                                   const std::wstring& appId, bool interactive = false);

}  // namespace lirvosetup
