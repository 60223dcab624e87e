// The interactive uninstall's message boxes (--interactive): a question first, the
// outcome last. Scripts that run --uninstall without it see none of them.
#pragma once
#include <string>

namespace lirvosetup {

inline const wchar_t kUninstallDialogTitle[] = L"卸载 AI 澜眸";

// The question's text: what goes, what stays, where the files go.
std::wstring UninstallQuestion(const std::wstring& root);

// The outcome's text for the uninstall's exit code; `left` names what stayed, one per line.
std::wstring UninstallOutcome(int exitCode, const std::wstring& root, const std::wstring& left);

// Yes: go on. No (or no answer possible): stop.
bool AskToUninstall(const std::wstring& root);
void TellUninstallOutcome(int exitCode, const std::wstring& root, const std::wstring& left);

// Hides the console window when this process is the only one using it (started by a
// double-click, not from a command prompt).
void HideOwnConsole();

}  // namespace lirvosetup
