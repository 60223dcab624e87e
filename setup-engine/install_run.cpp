/*
 * Carries out an install for one root. RunInstall checks the root and the package, then MakePlan
 * works out every file, shortcut, registry value and manifest line before anything changes. A plan
 * that would touch files not ours stops the run with nothing written. Otherwise a fixed sequence
 * of steps runs, each recording its changes in one shared UndoLog. The first failure, cancel
 * request or injected fault rolls the log back; if every step succeeds, the log is committed.
 */
#include "install_run.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "cancel_signal.h"
#include "console_out.h"
#include "entry_values.h"
#include "exit_codes.h"
#include "fault_switch.h"
#include "file_ops.h"
#include "manifest.h"
#include "manifest_file.h"
#include "path_rules.h"
#include "reg_ops.h"
#include "root_check.h"
#include "shortcut_ops.h"
#include "thumb_keys.h"
#include "undo_log.h"
#include "win_env.h"

namespace lirvosetup {
namespace {

// Exit codes of the file and registry steps, also used as each step's faultCode when a failure is
// injected.
constexpr int kExitFile = ToInt(EngineExit::WriteFailed);
constexpr int kExitRegistry = ToInt(EngineExit::RegistryFailed);

// An exitCode of 0 means the step succeeded; message is printed only on failure.
struct StepFailure {
    int exitCode = 0;
    std::wstring message;
};

// Built once by MakePlan and only read by the steps, which run through lambdas that hold it by
// reference.
struct InstallPlan {
    std::wstring root;
    std::wstring packageDir;
    std::vector<std::pair<std::wstring, std::wstring>> files;  // source path, installed name
    std::wstring startMenuLink;  // empty: not wanted
    std::wstring desktopLink;
    bool thumb = false;
    Manifest manifest;
    uint64_t totalBytes = 0;
    // Files in the root of the same name as ours that no manifest of ours lists.
    std::vector<std::wstring> foreign;
};

// Compares with SamePathText rather than ==, so names that differ only in the way SamePathText
// ignores count as the same.
bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::any_of(list.begin(), list.end(), [&](const std::wstring& x) { return SamePathText(x, item); });
}

// An unreadable file counts as 0 bytes, so EstimatedSize may come out low instead of the install
// failing.
uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Everything this run will write, worked out before the first change.
InstallPlan MakePlan(const SetupArgs& args, const std::wstring& root, const std::wstring& packageDir) {
    // The optional package files are taken only if present; lirvo.exe is known to exist because
    // RunInstall checks for it before calling here.
    InstallPlan plan;
    plan.root = root;
    plan.packageDir = packageDir;
    for (const wchar_t* name : {L"lirvo.exe", L"lirvothumb.dll", L"使用说明.txt", L"使用说明.html"}) {
        std::wstring source = packageDir + L"\\" + name;
        if (FileExists(source)) plan.files.push_back({source, name});
    }
    // The running engine is always copied in as kEngineName, because StepEntry and
    // StepUninstallItem point their uninstall commands at root plus kEngineName.
    plan.files.push_back({ModulePath(), kEngineName});
    for (const auto& f : plan.files) plan.totalBytes += FileSize(f.first);

    if (!args.noShortcut) {
        std::wstring programs = KnownFolderPath(FOLDERID_Programs);
        // An empty known-folder path leaves the link empty, which the steps treat the same as a
        // shortcut that is not wanted.
        if (!programs.empty()) plan.startMenuLink = programs + L"\\" + kShortcutName;
    }
    if (!args.noDesktop) {
        std::wstring desktop = KnownFolderPath(FOLDERID_Desktop);
        if (!desktop.empty()) plan.desktopLink = desktop + L"\\" + kShortcutName;
    }
    bool haveDll = std::any_of(plan.files.begin(), plan.files.end(),
                               [](const auto& f) { return f.second == L"lirvothumb.dll"; });
    // The thumbnail handler is registered only when lirvothumb.dll is among the files being
    // installed.
    plan.thumb = !args.noThumb && haveDll;

    // An earlier installation in the same folder: what it set up and this run does not
    // redo stays recorded, so uninstalling still takes it back. Its entries for files
    // that are gone are dropped.
    Manifest earlier;
    // Only a manifest read with state Ok counts as an earlier installation.
    const bool haveEarlier = ReadManifestFile(root + L"\\" + kManifestName, earlier) == ManifestState::Ok;
    if (haveEarlier) {
        std::vector<std::wstring> present;
        for (const auto& f : earlier.files)
            if (FileExists(root + L"\\" + f)) present.push_back(f);
        // Pruning files that are gone also keeps them from being carried into the new manifest.
        earlier.files = present;
    }
    std::vector<std::wstring> ours;
    for (const auto& f : plan.files) ours.push_back(f.second);
    // The uninstall item is checked as well, since this run writes it into the root.
    ours.push_back(kUninstallItemName);
    // A name already in the root is foreign unless the earlier manifest lists it; for example,
    // with a manifest listing lirvo.exe, an existing lirvo.exe is ours and gets replaced.
    for (const auto& name : ours)
        if (FileExists(root + L"\\" + name) && !Contains(earlier.files, name)) plan.foreign.push_back(name);

    Manifest& m = plan.manifest;
    m.appId = args.appId;
    for (const auto& f : plan.files) m.files.push_back(f.second);
    // The new manifest lists every file this run places, including the uninstall item, but not the
    // manifest file itself.
    m.files.push_back(kUninstallItemName);
    if (!plan.startMenuLink.empty()) m.shortcuts.push_back(plan.startMenuLink);
    if (!plan.desktopLink.empty()) m.shortcuts.push_back(plan.desktopLink);
    if (plan.thumb) {
        // When our handler is registered already, the handler it replaced is the one the
        // owning installation saved (another root's, if that one registered last).
        Manifest owner = earlier;
        std::wstring server;
        // The default value of InprocServer32 is the DLL path of whichever root registered the
        // handler last; its folder is that root.
        if (ReadRegString(ThumbClsidKey() + L"\\InprocServer32", L"", server)) {
            const std::wstring ownerRoot = FolderOfPath(NormalizeFullPath(server));
            if (!ownerRoot.empty() && !SamePathText(ownerRoot, root)) {
                Manifest other;
                if (ReadManifestFile(ownerRoot + L"\\" + kManifestName, other) == ManifestState::Ok) owner = other;
            }
        }
        for (const wchar_t* ext : kThumbExtensions) {
            std::wstring previous;
            ReadRegString(ThumbSlotKey(ext), L"", previous);
            // If the slot already holds our CLSID, its real previous handler is the one the owner
            // saved, for example thumb .dwg X gives X; if the owner has no line for the extension,
            // previous stays empty.
            if (SamePathText(previous, kThumbClsid)) {
                previous.clear();
                for (const auto& t : owner.thumbs)
                    if (SamePathText(t.extension, ext)) previous = t.previousValue;
            }
            // Any other value found in the slot, such as another handler's CLSID, is saved so that
            // uninstall can restore it.
            m.thumbs.push_back({ext, previous});
        }
    }
    // Earlier entries this run does not redo are carried over only if they still exist. A desktop
    // link from an earlier run kept under --no-desktop stays listed, so uninstall still removes
    // it.
    if (haveEarlier) {
        for (const auto& f : earlier.files)
            if (!Contains(m.files, f) && FileExists(root + L"\\" + f)) m.files.push_back(f);
        for (const auto& s : earlier.shortcuts)
            if (!Contains(m.shortcuts, s) && FileExists(s)) m.shortcuts.push_back(s);
        for (const auto& t : earlier.thumbs) {
            bool redone = std::any_of(m.thumbs.begin(), m.thumbs.end(),
                                      [&](const ThumbRegistration& x) { return SamePathText(x.extension, t.extension); });
            std::wstring current;
            // An earlier thumb line is kept only while its slot still points at our CLSID;
            // otherwise someone else owns the slot now.
            if (!redone && ReadRegString(ThumbSlotKey(t.extension), L"", current) && SamePathText(current, kThumbClsid))
                m.thumbs.push_back(t);
        }
    }
    return plan;
}

StepFailure FileFailure(const std::wstring& what, DWORD error) {
    // The system error text is appended in full-width brackets after the description.
    return {kExitFile, what + L"（" + ErrorText(error) + L"）"};
}
StepFailure RegistryFailure(const std::wstring& what, LSTATUS error) {
    // The LSTATUS is cast to DWORD so that one ErrorText serves both kinds of failure.
    return {kExitRegistry, what + L"（" + ErrorText(static_cast<DWORD>(error)) + L"）"};
}

// Writes a shortcut under a temporary name and renames it into place, like every file.
bool PlaceShortcut(const std::wstring& link, const ShortcutSpec& spec, UndoLog& log, DWORD& error) {
    // The HRESULT of SaveShortcut is passed out as a DWORD error, so a failed shortcut is reported
    // like a failed file write.
    return PlaceFile(
        link,
        [&](const std::wstring& temp, DWORD& e) {
            HRESULT hr = SaveShortcut(temp, spec);
            e = static_cast<DWORD>(hr);
            return SUCCEEDED(hr);
        },
        log, error);
}

StepFailure StepDirectory(const InstallPlan& plan, UndoLog& log) {
    DWORD error = 0;
    // Every folder level this creates is recorded, so rollback removes the levels this run made.
    if (!CreateDirectoryChain(plan.root, log, error)) return FileFailure(L"无法创建安装目录 " + plan.root, error);
    Say(L"安装目录已就绪：" + plan.root);
    return {};
}

StepFailure StepCopy(const InstallPlan& plan, UndoLog& log) {
    // Each file goes through PlaceFile, so an existing file survives as a backup until commit. The
    // first failure returns at once, leaving the files already placed to the caller's rollback.
    for (const auto& f : plan.files) {
        const std::wstring source = f.first;
        const std::wstring target = plan.root + L"\\" + f.second;
        DWORD error = 0;
        bool ok = PlaceFile(
            target, [&](const std::wstring& temp, DWORD& e) { return CopyWholeFile(source, temp, e); }, log, error);
        if (!ok) return FileFailure(L"无法写入文件 " + target, error);
        Say(L"已复制文件：" + f.second);
    }
    return {};
}

StepFailure StepManifest(const InstallPlan& plan, UndoLog& log) {
    // The manifest is written after the copy and before any registry change, from the plan
    // computed up front.
    const std::string bytes = FormatManifest(plan.manifest);
    const std::wstring target = plan.root + L"\\" + kManifestName;
    DWORD error = 0;
    if (!PlaceFile(
            target, [&](const std::wstring& temp, DWORD& e) { return WriteWholeFile(temp, bytes, e); }, log, error))
        return FileFailure(L"无法写入安装清单 " + target, error);
    Say(L"已写入安装清单：" + std::wstring(kManifestName));
    return {};
}

StepFailure StepEntry(const InstallPlan& plan, UndoLog& log) {
    // The entry key is kUninstallKeyBase plus the app id, so installs with different ids get
    // separate entries, while the same id from another root overwrites this one.
    const std::wstring key = kUninstallKeyBase + plan.manifest.appId;
    const std::wstring exe = plan.root + L"\\lirvo.exe";
    const std::wstring engine = plan.root + L"\\" + kEngineName;
    std::wstring version;
    FileVersion fixed;
    // Without version information the install still goes on; DisplayVersion is simply left out.
    if (ReadFileVersion(exe, fixed))
        version = VersionText(fixed);
    else
        Say(L"注意：读不到 lirvo.exe 的版本信息，卸载信息里不写版本");
    SYSTEMTIME now{};
    GetLocalTime(&now);

    std::wstring location;
    // The stored location is normalized before the comparison, so a different spelling of the same
    // root gives no warning.
    if (ReadRegString(key, L"InstallLocation", location) && !location.empty() &&
        !SamePathText(NormalizeFullPath(location), plan.root))
        Say(L"注意：卸载信息 HKCU\\" + key + L" 原来指向另一个安装位置 " + location + L"，现在改为指向 " + plan.root +
            L"；那里的安装仍在，可以用它目录里的“卸载”把它卸掉");
    // All values go through one open key (an empty version is left out).
    std::vector<RegValue> values = {RegValue::String(L"DisplayName", kDisplayName)};
    if (!version.empty()) values.push_back(RegValue::String(L"DisplayVersion", version));
    values.push_back(RegValue::String(L"Publisher", kDisplayName));
    values.push_back(RegValue::String(L"InstallLocation", plan.root));
    values.push_back(RegValue::String(L"DisplayIcon", exe));
    // UninstallString carries --interactive for a person, while QuietUninstallString omits it for
    // scripts.
    values.push_back(
        RegValue::String(L"UninstallString", BuildUninstallCommand(engine, plan.root, plan.manifest.appId, true)));
    values.push_back(
        RegValue::String(L"QuietUninstallString", BuildUninstallCommand(engine, plan.root, plan.manifest.appId)));
    values.push_back(RegValue::Dword(L"NoModify", 1));
    values.push_back(RegValue::Dword(L"NoRepair", 1));
    values.push_back(RegValue::Dword(L"EstimatedSize", EstimatedSizeKb(plan.totalBytes)));
    values.push_back(RegValue::String(L"InstallDate", InstallDateText(now.wYear, now.wMonth, now.wDay)));
    size_t failed = 0;
    // failed is the index into values of the value reported as not written, and the message uses
    // it to name that value.
    LSTATUS st = SetRegValues(key, values, log, failed);
    if (st != ERROR_SUCCESS)
        return RegistryFailure(L"无法写入卸载信息 HKCU\\" + key + L" " + values[failed].name, st);
    Say(L"已写入卸载信息：HKCU\\" + key);
    return {};
}

StepFailure StepShortcut(const std::wstring& link, const std::wstring& label, const InstallPlan& plan,
                         UndoLog& log) {
    DWORD error = 0;
    // The link's folder is created first, with every created level recorded for rollback.
    if (!CreateDirectoryChain(FolderOfPath(link), log, error))
        return FileFailure(L"无法创建" + label + L"所在的文件夹", error);
    ShortcutSpec spec{plan.root + L"\\lirvo.exe", L"", plan.root, plan.root + L"\\lirvo.exe", kDisplayName};
    if (!PlaceShortcut(link, spec, log, error)) return FileFailure(L"无法创建" + label + L" " + link, error);
    Say(L"已创建" + label + L"：" + link);
    return {};
}

StepFailure StepThumb(const InstallPlan& plan, UndoLog& log) {
    const std::wstring clsidKey = ThumbClsidKey();
    // The CLSID key and its InprocServer32 are written before any extension slot points at them.
    LSTATUS st = SetRegString(clsidKey, L"", L"AI 澜眸 CAD 缩略图", log);
    size_t failed = 0;
    if (st == ERROR_SUCCESS)
        st = SetRegValues(clsidKey + L"\\InprocServer32",
                          {RegValue::String(L"", plan.root + L"\\lirvothumb.dll"),
                           RegValue::String(L"ThreadingModel", L"Apartment")},
                          log, failed);
    if (st != ERROR_SUCCESS) return RegistryFailure(L"无法注册缩略图处理程序 HKCU\\" + clsidKey, st);
    for (const wchar_t* ext : kThumbExtensions) {
        st = SetRegString(ThumbSlotKey(ext), L"", kThumbClsid, log);
        if (st != ERROR_SUCCESS) return RegistryFailure(L"无法为 " + std::wstring(ext) + L" 注册缩略图处理程序", st);
    }
    // SHCNE_ASSOCCHANGED tells the shell that associations changed, so thumbnails are looked up
    // again.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    Say(L"已注册 CAD 缩略图（.dwg .dxf）");
    return {};
}

StepFailure StepUninstallItem(const InstallPlan& plan, UndoLog& log) {
    const std::wstring link = plan.root + L"\\" + kUninstallItemName;
    const std::wstring engine = plan.root + L"\\" + kEngineName;
    // The arguments match the entry's UninstallString: interactive, with --appid only for a
    // non-default id.
    ShortcutSpec spec{engine, BuildUninstallArguments(plan.root, plan.manifest.appId, true), L"",
                      plan.root + L"\\lirvo.exe", L"卸载 AI 澜眸"};
    DWORD error = 0;
    if (!PlaceShortcut(link, spec, log, error)) return FileFailure(L"无法创建卸载入口 " + link, error);
    Say(L"已创建卸载入口：" + link);
    return {};
}

}  // namespace

int RunInstall(const SetupArgs& args) {
    Say(L"开始安装 AI 澜眸");
    // CheckRoot yields either a non-zero exit code or the root the rest of the run uses.
    RootCheck check = CheckRoot(args.root);
    if (check.exitCode != 0) return check.exitCode;
    const std::wstring root = check.root;

    // The package is the folder of the running engine; lirvo.exe must be there, because MakePlan
    // copies it without checking.
    const std::wstring packageDir = FolderOfPath(ModulePath());
    if (!FileExists(packageDir + L"\\lirvo.exe")) {
        Say(L"安装包里缺少主程序 lirvo.exe：" + packageDir);
        return ToInt(EngineExit::MissingProgram);
    }
    Say(L"安装目录：" + root);
    // Planning changes nothing, so the foreign-file refusal below leaves the system untouched.
    const InstallPlan plan = MakePlan(args, root, packageDir);
    if (!plan.foreign.empty()) {
        // Never overwrite, nor later take back, a file that is not ours.
        for (const auto& name : plan.foreign)
            Say(L"失败：" + root + L" 里已有不是本程序安装的同名文件 " + name + L"，不会覆盖它");
        Say(L"已回退：什么也没有写入；请换一个安装目录，或先把这些文件移走");
        return kExitFile;
    }

    struct Step {
        const wchar_t* name;  // for LIRVO_X05_FAIL_AT
        int faultCode;
        std::function<StepFailure()> run;
    };
    // Every step lambda captures log and plan by reference; both outlive the loop below.
    UndoLog log;
    // Order matters: the folder before the copies, the manifest after them, and the uninstall item
    // last, once everything it removes is in place.
    std::vector<Step> steps = {
        {L"dir", kExitFile, [&] { return StepDirectory(plan, log); }},
        {L"copy", kExitFile, [&] { return StepCopy(plan, log); }},
        {L"manifest", kExitFile, [&] { return StepManifest(plan, log); }},
        {L"entry", kExitRegistry, [&] { return StepEntry(plan, log); }},
    };
    if (!plan.startMenuLink.empty())
        steps.push_back({L"startmenu", kExitFile, [&] { return StepShortcut(plan.startMenuLink, L"开始菜单快捷方式", plan, log); }});
    else
        Say(L"按要求不创建开始菜单快捷方式");
    if (!plan.desktopLink.empty())
        steps.push_back({L"desktop", kExitFile, [&] { return StepShortcut(plan.desktopLink, L"桌面快捷方式", plan, log); }});
    else
        Say(L"按要求不创建桌面快捷方式");
    if (plan.thumb)
        steps.push_back({L"thumb", kExitRegistry, [&] { return StepThumb(plan, log); }});
    else
        Say(args.noThumb ? L"按要求不注册 CAD 缩略图" : L"安装包里没有 lirvothumb.dll，不注册 CAD 缩略图");
    steps.push_back({L"uninstlink", kExitFile, [&] { return StepUninstallItem(plan, log); }});

    for (const Step& step : steps) {
        // A cancel request is checked before each step, so the cancelled step never runs, and the
        // changes of earlier steps are rolled back below.
        StepFailure failure = CancelRequested() ? StepFailure{ToInt(EngineExit::Cancelled), L"向导要求停下，安装中止"} : step.run();
        // A fault is injected only after the step has succeeded, so its changes are already logged
        // and the rollback of that very step gets exercised.
        if (failure.exitCode == 0 && FaultRequested(step.name))
            failure = {step.faultCode, L"按故障注入让这一步失败：" + std::wstring(step.name)};
        if (failure.exitCode != 0) {
            Say(L"失败：" + failure.message);
            // Whatever rollback could not undo is returned as descriptions and reported one by
            // one.
            std::vector<std::wstring> stuck = log.Rollback();
            if (stuck.empty()) {
                Say(L"已回退：本次安装所做的改动都已撤销，原有安装保持不变");
            } else {
                for (const auto& s : stuck) Say(L"回退时未能撤销：" + s);
                Say(L"已回退，但上面几项没能撤销");
            }
            return failure.exitCode;
        }
    }
    // Commit lets records finish, such as deleting the backups PlaceFile kept, so the old files
    // are gone only after every step has succeeded.
    log.Commit();
    Say(L"安装完成：" + root);
    return ToInt(EngineExit::Ok);
}

}  // namespace lirvosetup
