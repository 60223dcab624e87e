// The install root from the install-directory text, and the install arguments.
#pragma once
#include <string>

// The engine's default root, stored once during window creation (may stay empty).
extern std::wstring DefaultRoot;
// The text first put into the install-directory box (earlier installation or DefaultRoot).
extern std::wstring InitialRoot;

std::wstring PathLeaf(const std::wstring& path);
std::wstring InstallFolderName();
std::wstring ResolveInstallRoot(const std::wstring& text);

// "--install --root <quoted root>" + the flags of unchecked boxes + ForwardedArgs.
std::wstring ComposeInstallArguments(const std::wstring& rootText, bool startMenu, bool desktop, bool thumb);
