/*
 * Formats values that go into an uninstall entry: the install date as eight digits, the size in
 * whole kilobytes, and the uninstall command line. BuildUninstallCommand quotes the engine path
 * and appends BuildUninstallArguments, which always quotes the root, adds --appid only when it
 * differs from kDefaultAppId, and adds the interactive switch on request.
 */
#include "entry_values.h"

#include <cstdio>

#include "quote.h"
#include "setup_args.h"

namespace lirvosetup {

std::wstring InstallDateText(int year, int month, int day) {
    wchar_t buffer[16];
    // The widths are minimum widths, so a four-digit year, two-digit month and two-digit day give
    // eight digits with leading zeros. swprintf never writes more than the 16-character buffer.
    swprintf(buffer, 16, L"%04d%02d%02d", year, month, day);
    return buffer;
}

uint32_t EstimatedSizeKb(uint64_t totalBytes) {
    // Rounds up to whole kilobytes: 0 bytes gives 0, 1 to 1024 give 1, 1025 gives 2.
    uint64_t kb = (totalBytes + 1023) / 1024;
    // Sizes beyond what a 32-bit value can hold are capped at its maximum instead of being
    // truncated.
    return kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

std::wstring BuildUninstallArguments(const std::wstring& root, const std::wstring& appId, bool interactive) {
    std::wstring args = L"--uninstall --root " + QuoteArgument(root);
    // The default appid is left out of the command line, so its entry runs without --appid.
    if (appId != kDefaultAppId) args += L" --appid " + QuoteArgument(appId);
    if (interactive) args += std::wstring(L" ") + kInteractiveSwitch;
    return args;
}

std::wstring BuildUninstallCommand(const std::wstring& enginePath, const std::wstring& root,
                                   const std::wstring& appId, bool interactive) {
    std::wstring quoted = L"\"" + enginePath + L"\"";  // a program path is always quoted
    return quoted + L" " + BuildUninstallArguments(root, appId, interactive);
}

}  // namespace lirvosetup
