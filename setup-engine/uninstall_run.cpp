/*
 * Carries out the uninstall of the installation at a checked root, driven by its manifest. A
 * process running from inside the root hands the work to a temporary copy and returns that copy's
 * result; the copy reports its final code back through the pipe named by --handoff. The run then
 * removes what interrupted installs left behind, the shortcuts that still point at this root, the
 * thumbnail registration if this root owns it, and the program files through the recycle bin. The
 * uninstall item, engine, manifest and uninstall entry go only after everything else is gone;
 * otherwise the manifest is rewritten to list what remains, so a later run can finish.
 */
#include "uninstall_run.h"

#include <windows.h>
#include <shellapi.h>

#include "console_out.h"
#include "entry_owner.h"
#include "entry_values.h"
#include "exit_codes.h"
#include "file_ops.h"
#include "install_run.h"
#include "manifest_file.h"
#include "path_rules.h"
#include "reg_ops.h"
#include "root_check.h"
#include "shortcut_ops.h"
#include "thumb_keys.h"
#include "uninstall_dialog.h"
#include "uninstall_handoff.h"
#include "win_env.h"

namespace lirvosetup {
namespace {

// Moves the files to the recycle bin, one shell operation each (a batch stops at the
// first file it cannot move); returns those still there.
std::vector<std::wstring> Recycle(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> left;
    for (const auto& p : paths) {
        // Files that are already missing are neither tried nor reported as left.
        if (!FileExists(p)) continue;
        std::wstring from = p + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();  // double-NUL terminated: the string's own NUL follows
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        // The return value is ignored: whether the file still exists afterwards decides the
        // result, so a cancelled or partial operation also counts as left.
        SHFileOperationW(&op);
        if (FileExists(p)) left.push_back(p);
    }
    return left;
}

// A missing key, or one that belongs to another root, counts as success. Only a failed delete of
// this root's own entry returns false, which the caller turns into RegistryFailed.
bool RemoveUninstallEntry(const std::wstring& appId, const std::wstring& root) {
    const std::wstring key = kUninstallKeyBase + appId;
    if (!RegKeyExists(key)) return true;
    std::wstring location, command;
    ReadRegString(key, L"InstallLocation", location);
    ReadRegString(key, L"UninstallString", command);
    if (!EntryBelongsTo(location, command, root)) {
        Say(L"卸载信息 HKCU\\" + key + L" 不属于这个安装位置的 AI 澜眸，保留");
        return true;
    }
    LSTATUS st = RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    if (st != ERROR_SUCCESS) {
        Say(L"失败：无法删除卸载信息 HKCU\\" + key + L"（" + ErrorText(static_cast<DWORD>(st)) + L"）");
        return false;
    }
    Say(L"已删除卸载信息：HKCU\\" + key);
    return true;
}

// Takes the thumbnail registration back only when it is this root's: another
// installation that registered later owns the slots now and keeps them.
bool RemoveThumbRegistration(const Manifest& manifest, const std::wstring& root) {
    if (manifest.thumbs.empty()) return true;
    std::wstring server;
    // The empty value name reads the key's default value, which holds the handler DLL's path.
    if (!ReadRegString(ThumbClsidKey() + L"\\InprocServer32", L"", server)) return true;  // gone already
    if (!SamePathText(NormalizeFullPath(server), root + L"\\lirvothumb.dll")) {
        Say(L"CAD 缩略图注册已属于另一个安装位置（" + server + L"），保留");
        return true;
    }
    bool ok = true;
    for (const auto& t : manifest.thumbs) {
        const std::wstring slot = ThumbSlotKey(t.extension);
        std::wstring current;
        // A slot that no longer holds this class id has been taken over by another handler and is
        // left alone.
        if (!ReadRegString(slot, L"", current) || !SamePathText(current, kThumbClsid)) continue;
        LSTATUS st;
        // If a previous handler was recorded it is written back. Otherwise the slot is deleted,
        // and the ShellEx and extension keys are pruned if that left them empty.
        if (!t.previousValue.empty()) {
            HKEY k = nullptr;
            st = RegOpenKeyExW(HKEY_CURRENT_USER, slot.c_str(), 0, KEY_SET_VALUE, &k);
            if (st == ERROR_SUCCESS) {
                st = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.previousValue.c_str()),
                                    static_cast<DWORD>((t.previousValue.size() + 1) * sizeof(wchar_t)));
                RegCloseKey(k);
            }
        } else {
            st = RegDeleteTreeW(HKEY_CURRENT_USER, slot.c_str());
            DeleteRegKeyIfEmpty(L"Software\\Classes\\" + t.extension + L"\\ShellEx");
            DeleteRegKeyIfEmpty(L"Software\\Classes\\" + t.extension);
        }
        if (st != ERROR_SUCCESS) {
            Say(L"失败：无法取消 " + t.extension + L" 的缩略图注册（" + ErrorText(static_cast<DWORD>(st)) + L"）");
            ok = false;
        }
    }
    // The class key is deleted even when a slot failed. A failure here only marks the result as
    // failed and prints no message of its own.
    LSTATUS st = RegDeleteTreeW(HKEY_CURRENT_USER, ThumbClsidKey().c_str());
    if (st != ERROR_SUCCESS) ok = false;
    if (ok) Say(L"已取消 CAD 缩略图注册");
    return ok;
}

// Returns the shortcuts that could not be deleted.
std::vector<std::wstring> RemoveShortcuts(const Manifest& manifest, const std::wstring& root) {
    std::vector<std::wstring> stuck;
    for (const auto& link : manifest.shortcuts) {
        if (!FileExists(link)) continue;
        std::wstring target;
        // A link that cannot be read, or whose target is not this root's lirvo.exe, is kept and is
        // not counted as stuck.
        if (!ReadShortcutTarget(link, target) || !SamePathText(NormalizeFullPath(target), root + L"\\lirvo.exe")) {
            Say(L"快捷方式已不指向本次安装的程序，保留：" + link);
            continue;
        }
        if (DeleteFileW(link.c_str())) {
            Say(L"已删除快捷方式：" + link);
        } else {
            Say(L"失败：无法删除快捷方式 " + link + L"（" + ErrorText(GetLastError()) + L"）");
            stuck.push_back(link);
        }
    }
    return stuck;
}

// What an interrupted install may leave beside a name it manages.
void RemoveLeftoversOf(const std::vector<std::wstring>& paths) {
    // Failed deletions here print nothing, and these leftovers are never reported as left.
    for (const auto& p : paths)
        for (const wchar_t* suffix : {kNewSuffix, kOldSuffix}) {
            const std::wstring leftover = p + suffix;
            if (FileExists(leftover) && DeleteFileW(leftover.c_str())) Say(L"已删除中断的安装留下的文件：" + leftover);
        }
}

// For a path without a backslash, npos + 1 wraps to 0 and the whole string is returned.
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

}  // namespace

int RunUninstall(const SetupArgs& args, const std::vector<std::wstring>& rawArgs) {
    HANDLE resultWrite = nullptr;
    // An empty handoff value marks the first process. A value that cannot be parsed stops the run
    // before anything is touched.
    const bool isCopy = !args.handoff.empty();
    if (isCopy && !ParseHandoff(args.handoff, resultWrite)) {
        Say(L"参数错误：--handoff 的取值无法识别");
        return ToInt(EngineExit::Usage);
    }
    if (!isCopy) Say(L"开始卸载 AI 澜眸");
    RootCheck check = CheckRoot(args.root);
    if (check.exitCode != 0) {
        // A root check failure is still passed to the first process; for the first process itself
        // resultWrite is null, and the report does nothing.
        ReportToFirstProcess(resultWrite, check.exitCode);
        return check.exitCode;
    }
    const std::wstring root = check.root;

    // Whatever the outcome, the first process learns it and a person sees it.
    std::wstring leftText;
    auto finish = [&](int code) {
        ReportToFirstProcess(resultWrite, code);
        if (args.interactive) TellUninstallOutcome(code, root, leftText);
        return code;
    };

    // Only the first process asks the question. The copy receives --interactive through the same
    // arguments, skips the question, but still shows the outcome through finish.
    if (!isCopy && args.interactive) {
        HideOwnConsole();
        if (!AskToUninstall(root)) {
            Say(L"已取消卸载：什么也没有改动");
            // A decline returns directly rather than through finish, so no outcome box appears.
            return ToInt(EngineExit::Declined);
        }
    }
    if (!isCopy) {
        std::wstring ownDir = NormalizeFullPath(FolderOfPath(ModulePath()));
        // This return skips finish: the copy shows the outcome itself, and this process only
        // passes on the copy's code.
        if (IsSameOrInside(ResolveLongNames(ownDir), root)) return HandOffToTemporaryCopy(rawArgs);
    }

    const std::wstring manifestPath = root + L"\\" + kManifestName;
    Manifest manifest;
    switch (ReadManifestFile(manifestPath, manifest)) {
        case ManifestState::Missing:
            Say(L"在 " + root + L" 里没有安装 AI 澜眸（没有安装清单），什么也没有改动");
            return finish(ToInt(EngineExit::NothingInstalled));
        case ManifestState::Unreadable:
            Say(L"安装清单已损坏或无法读取：" + manifestPath + L"；为了不误删文件，什么也没有改动");
            return finish(ToInt(EngineExit::ManifestUnreadable));
        case ManifestState::Ok:
            break;
    }
    // From here on the manifest's appId, not the --appid value, names the uninstall entry.
    if (manifest.appId != args.appId) Say(L"按安装清单使用应用标识：" + manifest.appId);

    const std::wstring enginePath = root + L"\\" + kEngineName;
    const std::wstring itemPath = root + L"\\" + kUninstallItemName;
    std::vector<std::wstring> programFiles;
    bool engineListed = false, itemListed = false;
    // Example: files listing lirvo.exe, the engine name and the item name give programFiles =
    // {root\lirvo.exe}, with engineListed and itemListed both true.
    for (const auto& name : manifest.files) {
        if (SamePathText(name, kEngineName)) engineListed = true;
        else if (SamePathText(name, kUninstallItemName)) itemListed = true;
        else programFiles.push_back(root + L"\\" + name);
    }

    std::vector<std::wstring> managed;
    // Unlike programFiles, this list includes the engine, the item, the manifest and the
    // shortcuts, because leftovers may sit beside any of them.
    for (const auto& name : manifest.files) managed.push_back(root + L"\\" + name);
    managed.push_back(manifestPath);
    for (const auto& s : manifest.shortcuts) managed.push_back(s);
    RemoveLeftoversOf(managed);

    // The files first. The uninstall item, the engine, the manifest and the uninstall
    // entry go last and only when nothing else is left, so that a later run can finish.
    std::vector<std::wstring> stuckLinks = RemoveShortcuts(manifest, root);
    const bool thumbsOk = RemoveThumbRegistration(manifest, root);
    std::vector<std::wstring> left = Recycle(programFiles);
    for (const auto& p : left) Say(L"文件正在被使用，没能移到回收站：" + p);

    // The rewritten manifest names stuck files without their folder. It drops the item and engine
    // from the given list and adds each back only if it was listed and still exists. It keeps the
    // stuck shortcuts, and it keeps the thumbnail records only if their removal failed.
    auto keepForLater = [&](const std::vector<std::wstring>& files) {
        Manifest rest;
        rest.appId = manifest.appId;
        for (const auto& p : files)
            if (!SamePathText(p, itemPath) && !SamePathText(p, enginePath)) rest.files.push_back(FileNameOf(p));
        if (itemListed && FileExists(itemPath)) rest.files.push_back(kUninstallItemName);
        if (engineListed && FileExists(enginePath)) rest.files.push_back(kEngineName);
        rest.shortcuts = stuckLinks;
        if (!thumbsOk) rest.thumbs = manifest.thumbs;
        DWORD error = 0;
        if (!RewriteManifestFile(manifestPath, rest, error))
            Say(L"失败：无法更新安装清单（" + ErrorText(error) + L"）");
        // leftText collects every path that stayed, for the outcome message box.
        for (const auto& p : files) leftText += p + L"\n";
        for (const auto& s : stuckLinks) leftText += s + L"\n";
        Say(L"卸载没有全部完成：安装清单、卸载程序和卸载信息保留；关闭正在使用这些文件的程序后再卸载一次");
    };

    int code = ToInt(EngineExit::Ok);
    // Any file or shortcut still present keeps the item, engine, manifest and uninstall entry in
    // place for a later run.
    if (!left.empty() || !stuckLinks.empty()) {
        keepForLater(left);
        code = ToInt(EngineExit::FilesLeft);
    } else {
        std::vector<std::wstring> last;
        if (itemListed) last.push_back(itemPath);
        if (engineListed) last.push_back(enginePath);
        std::vector<std::wstring> stuck = Recycle(last);
        if (isCopy && !stuck.empty() && FileExists(enginePath)) {
            // The first process still runs from the engine file; a running program can be
            // renamed though. Stale copies in the temporary folder go with the next run.
            const std::wstring aside = TempDirectory() + L"\\" + kCopyPrefix + L"old-" +
                                       std::to_wstring(GetCurrentProcessId()) + L".exe";
            // After a successful move only the item is retried. If the move fails, stuck keeps the
            // result of the first attempt, engine included.
            if (MoveFileExW(enginePath.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING))
                stuck = Recycle({itemPath});
        }
        if (!stuck.empty()) {
            for (const auto& p : stuck) Say(L"文件正在被使用，没能移到回收站：" + p);
            keepForLater(stuck);
            code = ToInt(EngineExit::FilesLeft);
        } else if (!Recycle({manifestPath}).empty()) {
            Say(L"失败：无法把安装清单移到回收站：" + manifestPath);
            // Without the engine the manifest's installation could never be taken back:
            // the running copy puts itself back.
            if (engineListed && !FileExists(enginePath)) {
                DWORD error = 0;
                CopyWholeFile(ModulePath(), enginePath, error);
            }
            leftText += manifestPath + L"\n";
            code = ToInt(EngineExit::FilesLeft);
        } else {
            // The uninstall entry is removed last, only after the manifest has gone.
            if (!RemoveUninstallEntry(manifest.appId, root)) code = ToInt(EngineExit::RegistryFailed);
            Say(L"程序文件已移到回收站");
        }
    }
    // A thumbnail failure turns an otherwise complete run into RegistryFailed, but it does not
    // keep any files.
    if (code == ToInt(EngineExit::Ok) && !thumbsOk) code = ToInt(EngineExit::RegistryFailed);

    // RemoveDirectoryW only removes an empty directory, so files the user added keep the folder; a
    // failure here does not change the exit code.
    if (RemoveDirectoryW(root.c_str())) {
        Say(L"已删除空的安装目录：" + root);
    } else if (DirectoryExists(root)) {
        Say(L"安装目录里还有别的文件，目录保留：" + root);
    }
    Say(code == 0 ? L"卸载完成" : L"卸载没有全部完成，见上面的说明");
    return finish(code);
}

}  // namespace lirvosetup
