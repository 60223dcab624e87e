// The wizard and the engine run from a download folder where anyone's files can lie
// beside them. A DLL planted there under the name of any DLL either program loads, directly
// or as a dependency of one, must never be loaded: not at start-up, not later. The planted
// DLL (tests\planted_dll.dll) leaves a marker file when a process loads it; every mode of
// both programs runs beside a copy under each name, and no marker may appear.
// Needs a display (the wizard's window, the interactive uninstall's message boxes).
#include <gtest/gtest.h>

#include <optional>

#include "engine_fixture.h"
#include "wizard_process.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// Every DLL the two programs load under Wine in any of their modes (found with
// WINEDEBUG=+loaddll), but the programs themselves.
const wchar_t* const kPlantedNames[] = {
    L"actxprxy.dll", L"advapi32.dll", L"combase.dll",  L"comctl32.dll", L"comdlg32.dll",      L"gdi32.dll",
    L"imm32.dll",    L"kernel32.dll", L"kernelbase.dll", L"msvcrt.dll", L"ntdll.dll",         L"ole32.dll",
    L"oleaut32.dll", L"propsys.dll",  L"rpcrt4.dll",   L"sechost.dll",  L"shcore.dll",        L"shell32.dll",
    L"shlwapi.dll",  L"ucrtbase.dll", L"user32.dll",   L"userenv.dll",  L"uxtheme.dll",       L"version.dll",
    L"win32u.dll",   L"windowscodecs.dll", L"winex11.drv", L"zlib1.dll"};

const wchar_t kMarkerVariable[] = L"LIRVO_PLANTED_MARKERS";

// Sets an environment variable of this process (which the programs it starts inherit)
// for the life of the object, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name_, old, 32768);
        if (length > 0 && length < 32768) old_ = std::wstring(old, length);
        SetEnvironmentVariableW(name_, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// A program that loads a planted DLL calls functions the stand-in lacks and crashes; Wine's
// crash dialog would then wait for a click. For the life of the object it is off, so that
// the crash ends the run (a key of Wine's own debugger: Windows never reads it).
class NoCrashDialog {
public:
    NoCrashDialog() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = sizeof(old_);
        had_ = RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
        const DWORD off = 0;
        RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof(off));
    }
    ~NoCrashDialog() {
        if (!key_) return;
        if (had_) {
            RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof(old_));
        } else {
            RegDeleteValueW(key_, kValue);
        }
        RegCloseKey(key_);
    }
    NoCrashDialog(const NoCrashDialog&) = delete;
    NoCrashDialog& operator=(const NoCrashDialog&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\WineDbg";
    static constexpr const wchar_t* kValue = L"ShowCrashDialog";
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_ = false;
};

// A download folder: the wizard and the engine of the release package, the viewer's files,
// and the planted DLL under every name. Markers go to a folder of their own.
class PlantedDlls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyTo(BuildPath(L"dist\\AILirvoSetup.exe"), Wizard()));
        const std::wstring planted = BuildPath(L"tests\\planted_dll.dll");
        for (const wchar_t* name : kPlantedNames) ASSERT_TRUE(CopyTo(planted, *pkg.dir / name)) << Utf8(name);
    }

    std::wstring Wizard() const { return *pkg.dir / L"AILirvoSetup.exe"; }

    // The names of the DLLs that left a marker since the last call; clears the markers.
    std::vector<std::wstring> TakeMarkers() const {
        std::vector<std::wstring> loaded;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((markers / L"*.loaded").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return loaded;
        do {
            std::wstring name = found.cFileName;
            loaded.push_back(name.substr(0, name.size() - 7));
            DeleteFileW((markers / name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return loaded;
    }

    std::string Loaded() const {
        std::string list;
        for (const auto& name : TakeMarkers()) list += (list.empty() ? "" : ", ") + Utf8(name);
        return list;
    }

    NoCrashDialog noCrashDialog;
    Package pkg;
    TempDir markers{L"markers"};
    ScopedEnv markerVariable{kMarkerVariable, markers.path()};
    TempDir temp{L"plantedtemp"};
};

// The planted DLL does leave its marker when a process loads it from the download folder
// under a planted name: the checks below would see a load. (Wine loads its own builtin
// for most system names, wherever the file lies; shcore.dll it takes from the folder.)
TEST_F(PlantedDlls, TheMarkerShowsALoad) {
    ASSERT_EQ(Loaded(), "");
    HMODULE module = LoadLibraryExW((*pkg.dir / L"shcore.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    FreeLibrary(module);
    EXPECT_EQ(Loaded(), "shcore.dll");
}

TEST_F(PlantedDlls, NeverLoadedByTheConsoleModes) {
    TempDir target{L"plantedroot"};
    const std::wstring byWizard = target / L"ByWizard";
    const std::wstring byEngine = target / L"ByEngine";
    const std::wstring wizardId = UniqueAppId();
    const std::wstring engineId = UniqueAppId();
    InstallCleanup wizardCleanup(wizardId), engineCleanup(engineId);
    TrashCleanup wizardTrash(byWizard), engineTrash(byEngine);

    struct Case {
        std::wstring program;
        std::wstring args;
        DWORD exitCode;
        const wchar_t* says;  // a piece of its output
    };
    const Case cases[] = {
        {Wizard(), L"--engine-check", 0, L"engine=found source=sibling"},
        {Wizard(), L"--print-default-root", 0, L"SETUP DEFAULT_ROOT="},
        {Wizard(), InstallArgs(byWizard, wizardId) + L" --no-desktop --no-shortcut --no-thumb", 0, L"安装完成"},
        {Wizard(), UninstallArgs(byWizard, wizardId), 0, L"卸载完成"},
        {pkg.Engine(), L"--print-default-root", 0, L"SETUP DEFAULT_ROOT="},
        {pkg.Engine(), L"--install", 1, L"参数错误"},
        {pkg.Engine(), InstallArgs(byEngine, engineId), 0, L"安装完成"},
        {pkg.Engine(), UninstallArgs(byEngine, engineId), 0, L"卸载完成"},
    };
    RunOptions options;
    options.timeoutMs = 30000;
    options.env = {{L"TMP", temp.path()}, {L"TEMP", temp.path()}};
    for (const Case& c : cases) {
        const std::wstring line = c.program.substr(c.program.find_last_of(L'\\') + 1) + L" " + c.args;
        SCOPED_TRACE(Utf8(line));
        RunResult r = testsupport::Run(Arg(c.program) + L" " + c.args, options);
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, c.says)) << Utf8(Text(r.output));
        EXPECT_EQ(Loaded(), "") << "planted DLLs loaded by " << Utf8(line);
    }
}

// A program started as a person starts it, its windows shown, with this process's environment.
class Started {
public:
    explicit Started(const std::wstring& commandLine) {
        std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
        line.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &pi_);
    }
    ~Started() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
        WaitForSingleObject(pi_.hProcess, 10000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool started() const { return started_; }
    DWORD pid() const { return pi_.dwProcessId; }
    DWORD WaitExit() const {
        if (WaitForSingleObject(pi_.hProcess, 60000) != WAIT_OBJECT_0) return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

TEST_F(PlantedDlls, NeverLoadedByTheWizardWindow) {
    ScopedEnv tmp(L"TMP", temp.path()), tempVar(L"TEMP", temp.path());
    for (const wchar_t* args : {L"", L"--gui"}) {
        SCOPED_TRACE(Utf8(args));
        Started wizard(Arg(Wizard()) + L" " + args);
        ASSERT_TRUE(wizard.started());
        HWND window = FindProcessWindow(wizard.pid(), L"LirvoSetupWizard", 60);
        // The window shows once its start-up probes (the engine's default root among them) are done.
        ASSERT_NE(window, nullptr) << "no wizard window; planted DLLs loaded: " << Loaded();
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(wizard.WaitExit(), 0u);
        EXPECT_EQ(Loaded(), "");
    }
}

// The interactive uninstall (what the uninstall entry runs) shows two message boxes.
TEST_F(PlantedDlls, NeverLoadedByTheInteractiveUninstall) {
    TempDir target{L"plantedroot"};
    const std::wstring root = target / L"AiLirvo";
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    TrashCleanup trash(target.path());
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u) << "planted DLLs loaded: " << Loaded();

    Started engine(Arg(pkg.Engine()) + L" " + UninstallArgs(root, appId) + L" --interactive");
    ASSERT_TRUE(engine.started());
    for (int answer : {IDYES, IDOK}) {
        HWND box = FindProcessWindow(engine.pid(), L"#32770", 60);
        ASSERT_NE(box, nullptr) << "no message box to answer with " << answer;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
        for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
    }
    EXPECT_EQ(engine.WaitExit(), 0u);
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ(Loaded(), "");
}

}  // namespace
