// Names the wizard and the engine must agree on.
#pragma once

// The per-user uninstall entries, under HKEY_CURRENT_USER; the application id is appended.
inline constexpr wchar_t kUninstallKeyBase[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The application id when no --appid is given.
inline constexpr wchar_t kDefaultAppId[] = L"AI澜眸";
