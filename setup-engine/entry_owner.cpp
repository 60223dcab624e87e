/*
 * Decides whether an uninstall entry belongs to the installation in a given root, by comparing its
 * InstallLocation and the program its UninstallString runs. CommandProgram pulls that program out
 * of a command line; EntryBelongsTo normalises both the location and the program with
 * NormalizeFullPath and compares them, via SamePathText, with the root and with the root plus
 * kEngineName. The caller has to pass the root already normalised.
 */
#include "entry_owner.h"

#include "install_run.h"
#include "path_rules.h"

namespace lirvosetup {

std::wstring CommandProgram(const std::wstring& commandLine) {
    // The program name follows CreateProcess's rule: quoted up to the next quote, else up
    // to the first space or tab.
    size_t i = 0;
    while (i < commandLine.size() && (commandLine[i] == L' ' || commandLine[i] == L'\t')) ++i;
    // Quoted case. For "\"C:\\a b\\x.exe\" --y" the closing quote is at index 13, so substr(1, 12)
    // gives C:\a b\x.exe. With no closing quote the rest of the line is taken.
    if (i < commandLine.size() && commandLine[i] == L'"') {
        size_t end = commandLine.find(L'"', i + 1);
        return commandLine.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
    }
    // Unquoted case: the program runs to the first space or tab, or to the end of the line. Blank
    // or empty input gives an empty string.
    size_t end = commandLine.find_first_of(L" \t", i);
    return commandLine.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
}

bool EntryBelongsTo(const std::wstring& installLocation, const std::wstring& uninstallString,
                    const std::wstring& normalizedRoot) {
    // An empty root or an empty location can never match, so an entry without InstallLocation is
    // never treated as ours.
    if (normalizedRoot.empty() || installLocation.empty()) return false;
    if (!SamePathText(NormalizeFullPath(installLocation), normalizedRoot)) return false;
    const std::wstring program = NormalizeFullPath(CommandProgram(uninstallString));
    // The empty check rejects a blank UninstallString; an msiexec command or another program's
    // uninstaller fails the path comparison.
    return !program.empty() && SamePathText(program, normalizedRoot + L"\\" + kEngineName);
}

}  // namespace lirvosetup
