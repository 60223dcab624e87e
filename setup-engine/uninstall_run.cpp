#include "uninstall_run.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "console_out.h"
#include "entry_values.h"
#include "install_run.h"
#include "manifest.h"
#include "path_rules.h"
#include "quote.h"
#include "reg_ops.h"
#include "root_check.h"
#include "shortcut_ops.h"
#include "thumb_keys.h"
#include "win_env.h"

namespace lirvosetup {
namespace {

const wchar_t kCopyPrefix[] = L"lirvo-setup-uninstall-";

std::wstring TempDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, n);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// The engine lives in the install folder: copy it to the temporary folder and let the
// copy do the work, so that the engine file itself can go too. This process waits for
// the copy's result and returns it.
int HandOffToTemporaryCopy(const std::vector<std::wstring>& rawArgs) {
    const std::wstring temp = TempDirectory();
    const std::wstring copy = temp + L"\\" + kCopyPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L".exe";
    if (!CopyFileW(OwnExePath().c_str(), copy.c_str(), FALSE)) {
        Say(L"失败：无法把卸载程序复制到临时目录（" + ErrorText(GetLastError()) + L"）");
        return 3;
    }
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE resultRead = nullptr, resultWrite = nullptr;
    HANDLE self = nullptr;
    if (!CreatePipe(&resultRead, &resultWrite, &sa, 0) ||
        !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0)) {
        Say(L"失败：无法准备临时卸载副本（" + ErrorText(GetLastError()) + L"）");
        DeleteFileW(copy.c_str());
        return 3;
    }
    SetHandleInformation(resultRead, HANDLE_FLAG_INHERIT, 0);
    wchar_t handoff[64];
    swprintf(handoff, 64, L"%llx,%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(resultWrite)),
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(self)));
    std::wstring command = QuoteArgument(copy);
    for (const auto& a : rawArgs) command += L" " + QuoteArgument(a);
    command += std::wstring(L" ") + kHandoffSwitch + L" " + handoff;

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(L'\0');
    Say(L"卸载程序在安装目录里，改由临时副本继续卸载");
    // The copy works from the temporary folder so that the install folder is not its
    // current directory and can be removed.
    BOOL started = CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, temp.c_str(), &si,
                                  &pi);
    DWORD startError = GetLastError();
    CloseHandle(resultWrite);
    CloseHandle(self);
    if (!started) {
        CloseHandle(resultRead);
        DeleteFileW(copy.c_str());
        Say(L"失败：无法启动临时卸载副本（" + ErrorText(startError) + L"）");
        return 3;
    }
    CloseHandle(pi.hThread);
    DWORD code = 0, got = 0;
    if (!ReadFile(resultRead, &code, sizeof(code), &got, nullptr) || got != sizeof(code)) {
        // The copy ended without handing back a result: its exit code is the answer.
        WaitForSingleObject(pi.hProcess, INFINITE);
        if (!GetExitCodeProcess(pi.hProcess, &code)) code = 3;
    }
    CloseHandle(resultRead);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

bool ParseHandoff(const std::wstring& text, HANDLE& resultWrite, HANDLE& parent) {
    unsigned long long a = 0, b = 0;
    wchar_t tail = 0;
    if (swscanf(text.c_str(), L"%llx,%llx%lc", &a, &b, &tail) != 2) return false;
    resultWrite = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(a));
    parent = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(b));
    return true;
}

bool ReadManifestFile(const std::wstring& path, Manifest& manifest) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return ParseManifest(bytes, manifest);
}

// Moves the files to the recycle bin in one shell operation; returns those still there.
std::vector<std::wstring> Recycle(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> present;
    for (const auto& p : paths)
        if (FileExists(p)) present.push_back(p);
    if (present.empty()) return {};
    std::wstring from;
    for (const auto& p : present) from += p + L'\0';
    from += L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationW(&op);
    std::vector<std::wstring> left;
    for (const auto& p : present)
        if (FileExists(p)) left.push_back(p);
    return left;
}

bool RemoveUninstallEntry(const std::wstring& appId, const std::wstring& root) {
    const std::wstring key = kUninstallKeyBase + appId;
    if (!RegKeyExists(key)) return true;
    std::wstring location;
    if (ReadRegString(key, L"InstallLocation", location) && !location.empty() &&
        !SamePathText(NormalizeFullPath(location), root)) {
        Say(L"卸载信息 HKCU\\" + key + L" 属于另一个安装位置，保留");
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

bool RemoveThumbRegistration(const Manifest& manifest, const std::wstring& root) {
    bool ok = true;
    for (const auto& t : manifest.thumbs) {
        const std::wstring slot = ThumbSlotKey(t.extension);
        std::wstring current;
        if (!ReadRegString(slot, L"", current) || !SamePathText(current, kThumbClsid)) continue;
        LSTATUS st;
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
    if (!manifest.thumbs.empty()) {
        std::wstring server;
        if (ReadRegString(ThumbClsidKey() + L"\\InprocServer32", L"", server) &&
            SamePathText(NormalizeFullPath(server), root + L"\\lirvothumb.dll")) {
            LSTATUS st = RegDeleteTreeW(HKEY_CURRENT_USER, ThumbClsidKey().c_str());
            if (st != ERROR_SUCCESS) ok = false;
        }
        if (ok) Say(L"已取消 CAD 缩略图注册");
    }
    return ok;
}

bool RemoveShortcuts(const Manifest& manifest, const std::wstring& root) {
    bool ok = true;
    for (const auto& link : manifest.shortcuts) {
        if (!FileExists(link)) continue;
        std::wstring target;
        if (!ReadShortcutTarget(link, target) || !SamePathText(NormalizeFullPath(target), root + L"\\lirvo.exe")) {
            Say(L"快捷方式已不指向本次安装的程序，保留：" + link);
            continue;
        }
        if (DeleteFileW(link.c_str())) {
            Say(L"已删除快捷方式：" + link);
        } else {
            Say(L"失败：无法删除快捷方式 " + link + L"（" + ErrorText(GetLastError()) + L"）");
            ok = false;
        }
    }
    return ok;
}

void ReportLeftFiles(const std::vector<std::wstring>& left, bool& filesOk) {
    for (const auto& p : left) {
        Say(L"失败：无法移到回收站：" + p);
        filesOk = false;
    }
}

}  // namespace

void CleanStaleUninstallCopies() {
    const std::wstring temp = TempDirectory();
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((temp + L"\\" + kCopyPrefix + L"*.exe").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((temp + L"\\" + fd.cFileName).c_str());  // fails quietly for one still running
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

int RunUninstall(const SetupArgs& args, const std::vector<std::wstring>& rawArgs) {
    HANDLE resultWrite = nullptr, parent = nullptr;
    const bool isCopy = !args.handoff.empty();
    if (isCopy && !ParseHandoff(args.handoff, resultWrite, parent)) {
        Say(L"参数错误：--handoff 的取值无法识别");
        return 1;
    }
    if (!isCopy) Say(L"开始卸载 AI 澜眸");
    RootCheck check = CheckRoot(args.root);
    if (check.exitCode != 0) return check.exitCode;
    const std::wstring root = check.root;

    if (!isCopy) {
        std::wstring ownDir = NormalizeFullPath(ParentDir(OwnExePath()));
        if (IsSameOrInside(ResolveLongNames(ownDir), root)) return HandOffToTemporaryCopy(rawArgs);
    }

    // Whatever happens next, the process that started this copy gets the result once
    // everything except the running engine file is done.
    auto reportToParent = [&](int code) {
        if (!isCopy) return;
        DWORD value = static_cast<DWORD>(code), put = 0;
        WriteFile(resultWrite, &value, sizeof(value), &put, nullptr);
        CloseHandle(resultWrite);
        resultWrite = nullptr;
    };

    Manifest manifest;
    if (!ReadManifestFile(root + L"\\" + kManifestName, manifest)) {
        Say(L"在 " + root + L" 里没有找到有效的安装清单，文件保持不动");
        int code = RemoveUninstallEntry(args.appId, root) ? 3 : 4;
        reportToParent(code);
        return code;
    }
    if (manifest.appId != args.appId)
        Say(L"按安装清单使用应用标识：" + manifest.appId);

    bool registryOk = true;
    bool filesOk = RemoveShortcuts(manifest, root);
    registryOk = RemoveThumbRegistration(manifest, root) && registryOk;
    registryOk = RemoveUninstallEntry(manifest.appId, root) && registryOk;

    const std::wstring enginePath = root + L"\\" + kEngineName;
    const std::wstring manifestPath = root + L"\\" + kManifestName;
    std::vector<std::wstring> now;
    bool engineListed = false;
    for (const auto& name : manifest.files) {
        if (SamePathText(name, kEngineName)) {
            engineListed = true;
            continue;
        }
        now.push_back(root + L"\\" + name);
    }
    std::vector<std::wstring> later;
    if (engineListed) later.push_back(enginePath);
    later.push_back(manifestPath);
    if (!isCopy) {
        now.insert(now.end(), later.begin(), later.end());
        later.clear();
    }
    ReportLeftFiles(Recycle(now), filesOk);

    int code = !filesOk ? 3 : (!registryOk ? 4 : 0);
    if (isCopy) {
        reportToParent(code);
        // The first process holds the engine file until it has exited.
        WaitForSingleObject(parent, 30000);
        CloseHandle(parent);
        std::vector<std::wstring> left = Recycle(later);
        ReportLeftFiles(left, filesOk);
        if (!left.empty()) code = 3;
    }
    if (filesOk) Say(L"程序文件已移到回收站");
    if (RemoveDirectoryW(root.c_str())) {
        Say(L"已删除空的安装目录：" + root);
    } else if (DirectoryExists(root)) {
        Say(L"安装目录里还有别的文件，目录保留：" + root);
    }
    Say(code == 0 ? L"卸载完成" : L"卸载没有全部完成，见上面的说明");
    return code;
}

}  // namespace lirvosetup
