// The built engine refusing or failing: nothing written, or everything rolled back.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

const wchar_t kOurClsid[] = L"{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}";
// Set as the .dxf handler before a run; the engine must leave this other program's entry
// untouched.
const wchar_t kForeignClsid[] = L"{0F0E0D0C-0B0A-0908-0706-050403020100}";

// Everything of an installation that a failed run must leave as it was.
struct World {
    // Path to contents for every file under the parent folder, so a new, missing or changed file
    // shows up.
    std::map<std::wstring, std::string> files;
    RegValues entry, clsid, server, dwg, dxf;
    std::string desktop, startMenu;
    bool desktopExists = false, startMenuExists = false;
    bool dwgKeyExists = false;

    // ReadBytes reports whether each shortcut exists and fills in its bytes; the existence flag
    // and the bytes are compared separately.
    static World Take(const std::wstring& parentDir, const std::wstring& appId) {
        World w;
        w.files = Snapshot(parentDir);
        w.entry = ReadValues(UninstallKey(appId));
        w.clsid = ReadValues(kThumbClsidKey);
        w.server = ReadValues(std::wstring(kThumbClsidKey) + L"\\InprocServer32");
        w.dwg = ReadValues(ThumbSlotKey(L".dwg"));
        w.dxf = ReadValues(ThumbSlotKey(L".dxf"));
        w.dwgKeyExists = KeyExists(L"Software\\Classes\\.dwg");
        w.desktopExists = ReadBytes(DesktopLink(), w.desktop);
        w.startMenuExists = ReadBytes(StartMenuLink(), w.startMenu);
        return w;
    }
    // The map is compared whole first, then key by key, so a failure names the path that is
    // missing or extra.
    void ExpectSame(const World& o) const {
        EXPECT_TRUE(files == o.files) << "files differ: " << files.size() << " vs " << o.files.size();
        for (const auto& kv : o.files) EXPECT_TRUE(files.count(kv.first)) << "missing " << Utf8(kv.first);
        for (const auto& kv : files) EXPECT_TRUE(o.files.count(kv.first)) << "extra " << Utf8(kv.first);
        EXPECT_TRUE(entry == o.entry) << "uninstall entry differs";
        EXPECT_TRUE(clsid == o.clsid) << "thumbnail class differs";
        EXPECT_TRUE(server == o.server) << "thumbnail server differs";
        EXPECT_TRUE(dwg == o.dwg) << ".dwg handler differs";
        EXPECT_TRUE(dxf == o.dxf) << ".dxf handler differs";
        EXPECT_EQ(dwgKeyExists, o.dwgKeyExists);
        EXPECT_EQ(desktopExists, o.desktopExists);
        EXPECT_EQ(startMenuExists, o.startMenuExists);
        EXPECT_TRUE(desktop == o.desktop) << "desktop shortcut differs";
        EXPECT_TRUE(startMenu == o.startMenu) << "start-menu shortcut differs";
    }
};

struct FaultCase {
    const wchar_t* step;
    DWORD exitCode;
};
// Each step the fault build can fail at, with the exit code the engine must give there: 4 for
// entry and thumb, 3 for every other step.
const FaultCase kFaults[] = {
    {L"dir", 3},     {L"copy", 3},    {L"manifest", 3}, {L"entry", 4},
    {L"startmenu", 3}, {L"desktop", 3}, {L"thumb", 4},    {L"uninstlink", 3},
};

// The variable names the step a Faults build of the engine fails at.
RunOptions FailAt(const wchar_t* step) {
    RunOptions o;
    o.env.push_back({L"LIRVO_X05_FAIL_AT", std::wstring(step)});
    return o;
}

}  // namespace

TEST(EngineRefuses, ProtectedLocationsExitFiveAndWriteNothing) {
    Package pkg;
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring windows = KnownFolder(FOLDERID_Windows);
    const std::wstring pf = KnownFolder(FOLDERID_ProgramFiles);
    const std::wstring pf86 = KnownFolder(FOLDERID_ProgramFilesX86);
    const std::wstring data = KnownFolder(FOLDERID_ProgramData);
    // Lower-cased, so the check must ignore case.
    std::wstring lowerPf = pf;
    for (auto& c : lowerPf) c = towlower(c);
    std::wstring slashed = windows;
    for (auto& c : slashed) if (c == L'\\') c = L'/';
    const std::wstring roots[] = {
        windows + L"\\AiLirvoTest",
        pf + L"\\AiLirvoTest",
        pf86 + L"\\AiLirvoTest",
        data + L"\\AiLirvoTest",
        lowerPf + L"\\AiLirvoTest\\",
        slashed + L"/AiLirvoTest",
        windows + L".\\AiLirvoTest",
        pf + L"\\..\\" + pf.substr(3) + L"\\AiLirvoTest",  // C:\Program Files\..\Program Files\...
        L"\\\\?\\" + data + L"\\AiLirvoTest",
        windows,
        L"C:\\",
        L"C:\\AiLirvoTest\\..",
        L"Z:\\",
    };
    for (const std::wstring& root : roots) {
        RunResult r = RunEngine(pkg.Engine(), InstallArgs(root, appId));
        EXPECT_EQ(r.exitCode, 5u) << Utf8(root) << "\n" << r.output;
        EXPECT_TRUE(OutputHas(r, L"受保护")) << Utf8(root);
    }
    // Besides the exit code, nothing may have been created in any of the folders, the registry or
    // the shortcut places.
    for (const std::wstring& base : {windows, pf, pf86, data})
        EXPECT_FALSE(Exists(base + L"\\AiLirvoTest")) << Utf8(base);
    EXPECT_FALSE(Exists(L"C:\\AiLirvoTest"));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(Exists(StartMenuLink()));
}

TEST(EngineRefuses, NeighboursOfProtectedPlacesAreAllowed) {
    // Same text start, other folder: C:\Program Files Extra is not C:\Program Files.
    Package pkg;
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    // The process id keeps parallel runs from sharing a folder; the name only starts with the
    // protected path.
    const std::wstring root = KnownFolder(FOLDERID_ProgramFiles) + L" LirvoNeighbour" + std::to_wstring(GetCurrentProcessId());
    RunResult r = RunEngine(pkg.Engine(), InstallArgs(root, appId) + L" --no-shortcut --no-desktop --no-thumb");
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    EXPECT_TRUE(Exists(root + L"\\lirvo.exe"));
    RemoveTree(root);
}

TEST(EngineRefuses, RelativeRootExitsOne) {
    Package pkg;
    TempDir cwd(L"cwd");
    const std::wstring appId = UniqueAppId();
    RunOptions o;
    o.workingDir = cwd.path();
    // A bare name, a dot-relative path, a path rooted without a drive, a drive-relative path and
    // the empty string must all be refused with 1.
    for (const wchar_t* root : {L"AiLirvo", L".\\AiLirvo", L"\\AiLirvoRootRelative", L"C:AiLirvo", L""}) {
        RunResult r = RunEngine(pkg.Engine(), InstallArgs(root, appId), o);
        EXPECT_EQ(r.exitCode, 1u) << Utf8(root);
    }
    // With the working folder set to an empty temporary one, any relative write would show up
    // here.
    EXPECT_TRUE(Snapshot(cwd.path()).empty());
    EXPECT_FALSE(Exists(L"C:\\AiLirvoRootRelative"));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

TEST(EngineRefuses, PackageWithoutViewerExitsTwo) {
    Package pkg(false);
    TempDir target(L"noviewer");
    const std::wstring appId = UniqueAppId();
    RunResult r = RunEngine(pkg.Engine(), InstallArgs(target / L"AiLirvo", appId));
    // Exit 2 with lirvo.exe named in the output, and neither the target folder nor an uninstall
    // entry created.
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(OutputHas(r, L"lirvo.exe"));
    EXPECT_FALSE(Exists(target / L"AiLirvo"));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

TEST(EngineRollback, FaultInAnyStepOfAFreshInstallLeavesNothing) {
    Package pkg(true, EngineBuild::Faults);
    for (const FaultCase& f : kFaults) {
        SCOPED_TRACE(Utf8(f.step));
        TempDir target(L"fault");
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        // A handler of another program for .dxf must survive.
        WriteString(ThumbSlotKey(L".dxf"), L"", kForeignClsid);
        const World before = World::Take(target.path(), appId);

        RunResult r = RunEngine(pkg.Engine(), InstallArgs(target / L"新\\AiLirvo", appId), FailAt(f.step));
        EXPECT_EQ(r.exitCode, f.exitCode) << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, L"失败")) << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, L"已回退")) << Utf8(Text(r.output));
        EXPECT_FALSE(Exists(target / L"新"));
        World::Take(target.path(), appId).ExpectSame(before);
        // Checked by value as well, since the foreign handler must still be the .dxf handler after
        // rollback.
        EXPECT_EQ(ReadString(ThumbSlotKey(L".dxf"), L""), kForeignClsid);
    }
}

TEST(EngineRollback, FaultInAnyStepLeavesTheEarlierInstallationAsItWas) {
    Package first;
    Package second(true, EngineBuild::Faults);
    // Gives the second package different file contents, so any file it left behind would differ
    // from the snapshot.
    ASSERT_TRUE(WriteBytes(*second.dir / L"使用说明.html", "<p>second</p>"));
    for (const FaultCase& f : kFaults) {
        SCOPED_TRACE(Utf8(f.step));
        TempDir target(L"faultover");
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        const std::wstring root = target / L"AiLirvo";
        ASSERT_EQ(RunEngine(first.Engine(), InstallArgs(root, appId)).exitCode, 0u);
        // Make the earlier state distinguishable from what the second run would write.
        WriteString(UninstallKey(appId), L"DisplayVersion", L"0.9.0");
        WriteString(UninstallKey(appId), L"Comments", L"kept");
        const World before = World::Take(target.path(), appId);

        RunResult r = RunEngine(second.Engine(), InstallArgs(root, appId), FailAt(f.step));
        EXPECT_EQ(r.exitCode, f.exitCode) << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, L"已回退"));
        World::Take(target.path(), appId).ExpectSame(before);
    }
}

TEST(EngineRollback, FileHeldOpenWithoutSharingExitsThreeAndKeepsTheEarlierInstallation) {
    Package first;
    Package second;
    ASSERT_TRUE(WriteBytes(*second.dir / L"使用说明.txt", "second"));
    TempDir target(L"locked");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(first.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    const World before = World::Take(target.path(), appId);

    // 使用说明.html is copied after lirvo.exe and the thumbnail DLL, so those have to be
    // put back by the rollback.
    HANDLE held = CreateFileW((root + L"\\使用说明.html").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The run happens while the file is held; the handle is closed right after so cleanup can
    // remove the folder.
    RunResult r = RunEngine(second.Engine(), InstallArgs(root, appId));
    CloseHandle(held);
    EXPECT_EQ(r.exitCode, 3u) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"使用说明.html"));
    EXPECT_TRUE(OutputHas(r, L"已回退"));
    // The files copied before the held one must have been put back, so the whole installation
    // matches its earlier state.
    World::Take(target.path(), appId).ExpectSame(before);
}
