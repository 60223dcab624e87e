// The built engine taking an installation back.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// Everything an install puts in the root, including the engine, its manifest and the uninstall
// item.
const wchar_t* const kInstalledFiles[] = {L"lirvo.exe", L"lirvothumb.dll", L"使用说明.txt", L"使用说明.html",
                                          L"lirvo-setup.exe", L"卸载.lnk", L"lirvo-setup.manifest"};


// Reads each file under the trash's info folder and collects the text after "Path=" up to the end
// of its line. For "Path=/t/a.exe\n" the result is "/t/a.exe". Files without a Path= line are
// skipped, and an empty TrashDir gives an empty list.
std::vector<std::string> TrashedOriginPaths() {
    std::vector<std::string> origins;
    const std::wstring trash = TrashDir();
    if (trash.empty()) return origins;
    for (const auto& kv : Snapshot(trash + L"\\info")) {
        size_t p = kv.second.find("Path=");
        if (p == std::string::npos) continue;
        size_t end = kv.second.find('\n', p);
        origins.push_back(kv.second.substr(p + 5, end == std::string::npos ? std::string::npos : end - p - 5));
    }
    return origins;
}

// A match needs the path to end in fileName and to contain folderName anywhere.
bool TrashHolds(const std::vector<std::string>& origins, const std::string& fileName, const std::string& folderName) {
    // Path= is URL-encoded; compare with the plain ASCII tail of the path.
    for (const auto& o : origins)
        if (o.size() >= fileName.size() && o.compare(o.size() - fileName.size(), fileName.size(), fileName) == 0 &&
            o.find(folderName) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Started without a console, as the wizard starts it: the temporary copy that takes over
// gets none either, and its report still comes down the pipe.
TEST(EngineUninstall, FromTheInstallFolderWithoutAConsole) {
    Package pkg;
    TempDir target(L"uninst");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    // The folder name includes the process id, so parallel runs do not collide and EmptyTrashOf
    // clears only this test's items.
    const std::wstring root = target / (L"AiLirvoNc" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);

    // noConsole starts the engine the way the wizard does. The report has to arrive through the
    // pipe even though the temporary copy has no console either.
    RunResult r = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId), {.noConsole = true});
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"临时副本")) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"卸载完成")) << Utf8(Text(r.output));
    EXPECT_FALSE(Exists(root + L"\\lirvo.exe"));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    // Passes the root's last path component, the folder name that the trashed origins contain.
    EmptyTrashOf(Utf8(root.substr(root.find_last_of(L'\\') + 1)));
}

TEST(EngineUninstall, FromTheInstallFolderRemovesEverythingButTheUsersFile) {
    Package pkg;
    TempDir target(L"uninst");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring folder = L"AiLirvoUn" + std::to_wstring(GetCurrentProcessId());
    const std::wstring root = target / folder;
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    // A file the install did not write is not in the manifest, so the uninstall must leave it and
    // keep its contents.
    ASSERT_TRUE(WriteBytes(root + L"\\我的笔记.txt", "mine"));
    ASSERT_TRUE(Exists(DesktopLink()));

    // As the uninstall entry and the 卸载 item run it: the installed engine itself.
    RunResult r = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"临时副本")) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"卸载完成")) << Utf8(Text(r.output));

    // After the uninstall only the user's file may be left in the root.
    auto left = Snapshot(root);
    ASSERT_EQ(left.size(), 1u) << Utf8(Text(r.output));
    EXPECT_EQ(left.begin()->first, L"我的笔记.txt");
    EXPECT_EQ(left.begin()->second, "mine");
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(Exists(StartMenuLink()));
    // The thumbnail class key and the .dwg and .dxf keys the install created are removed
    // completely.
    EXPECT_FALSE(KeyExists(kThumbClsidKey));
    EXPECT_FALSE(KeyExists(L"Software\\Classes\\.dwg"));
    EXPECT_FALSE(KeyExists(L"Software\\Classes\\.dxf"));

    // The files went to the recycle bin (under Wine: the XDG trash), not into nothing.
    std::vector<std::string> trashed = TrashedOriginPaths();
    ASSERT_FALSE(trashed.empty()) << "no trash folder found under " << Utf8(TrashDir());
    // The leading "/" forces a whole-name match, so a file name ending in the same letters does
    // not count.
    for (const char* name : {"lirvo.exe", "lirvothumb.dll", "lirvo-setup.exe", "lirvo-setup.manifest"})
        EXPECT_TRUE(TrashHolds(trashed, std::string("/") + name, Utf8(folder))) << name;
    EmptyTrashOf(Utf8(folder));
}

TEST(EngineUninstall, FromOutsideRemovesTheEmptyFolderAndRestoresAForeignHandler) {
    Package pkg;
    TempDir target(L"uninst2");
    TrashCleanup trashCleanup(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring foreign = L"{0F0E0D0C-0B0A-0908-0706-050403020100}";
    // The slot is given a foreign handler before the install, which the install then takes over
    // and the uninstall must put back.
    WriteString(ThumbSlotKey(L".dwg"), L"", foreign);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    // Shows that the install really replaced the foreign value, so the check after the uninstall
    // tests a restore rather than a value nobody touched.
    ASSERT_EQ(ReadString(ThumbSlotKey(L".dwg"), L""), L"{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}");

    RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    for (const wchar_t* name : kInstalledFiles) EXPECT_FALSE(Exists(root + L"\\" + name)) << Utf8(name);
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ(ReadString(ThumbSlotKey(L".dwg"), L""), foreign);
    // .dxf had no earlier handler, so its slot key is removed rather than restored.
    EXPECT_FALSE(KeyExists(ThumbSlotKey(L".dxf")));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

TEST(EngineUninstall, LeavesWhatTheInstallDidNotWrite) {
    Package pkg;
    TempDir target(L"uninst3");
    TrashCleanup trashCleanup(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    // With --no-desktop and --no-thumb the install writes neither the desktop link nor the
    // handler, so whatever sits there afterwards is not the engine's to remove.
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId) + L" --no-desktop --no-thumb").exitCode, 0u);
    // The user's own desktop item of the same name and another program's handler.
    ASSERT_TRUE(WriteBytes(DesktopLink(), "not ours"));
    WriteString(ThumbSlotKey(L".dwg"), L"", L"{0F0E0D0C-0B0A-0908-0706-050403020100}");

    RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    std::string desktop;
    EXPECT_TRUE(ReadBytes(DesktopLink(), desktop));
    EXPECT_EQ(desktop, "not ours");
    EXPECT_EQ(ReadString(ThumbSlotKey(L".dwg"), L""), L"{0F0E0D0C-0B0A-0908-0706-050403020100}");
    // The Start menu shortcut was still the install's own, so it goes.
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

TEST(EngineUninstall, WithoutAManifestTouchesNoFile) {
    Package pkg;
    TempDir target(L"uninst4");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    // Without a manifest the engine cannot tell which files are its own.
    ASSERT_TRUE(DeleteFileW((root + L"\\lirvo-setup.manifest").c_str()));
    auto before = Snapshot(root);

    RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 6u) << Utf8(Text(r.output));  // nothing installed here, not "could not write"
    EXPECT_TRUE(OutputHas(r, L"没有安装")) << Utf8(Text(r.output));
    // Not a single file in the root is changed.
    EXPECT_TRUE(Snapshot(root) == before);
}
