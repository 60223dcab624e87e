// Read-only probes before the first page: an earlier installation and file versions.
#pragma once
#include <cstdint>
#include <string>

// The value given to an option in ForwardedArgs ("" when absent or without value). The
// arguments are split as the engine gets them and matched whole, as the engine matches
// them: the argument after the first one equal to the name, skipping the value of every
// option of the engine that takes one (--root, --appid, --handoff).
std::wstring FindForwardedOption(const std::wstring& name);
// The same rule over any text of quoted arguments.
std::wstring FindOptionIn(const std::wstring& text, const std::wstring& name);

// The application id: --appid from ForwardedArgs, else "AI澜眸".
std::wstring ApplicationId();

// InstallLocation of the per-user uninstall entry, or "".
std::wstring ProbeExistingInstall();

// "major.minor.build" of a file's version resource, or "".
std::wstring FileVersionText(const std::wstring& path);
