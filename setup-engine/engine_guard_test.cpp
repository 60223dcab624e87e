// The built engine guarding what is not its own: a user's file of the same name, a
// second run at the same time, a stray test switch, an app id that would break the
// manifest, two installations of one app id.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <thread>

#include "engine_fixture.h"
#include "engine_lock.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// kOurClsid is the CLSID that kThumbClsidKey registers, and kForeignClsid plays the handler of
// another program.
const wchar_t kOurClsid[] = L"{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}";
const wchar_t kForeignClsid[] = L"{0F0E0D0C-0B0A-0908-0706-050403020100}";

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Gives the raw UTF-16 bytes, so a byte search can find a wide string literal inside an
// executable.
std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

TEST(EngineGuards, AUsersFileOfTheSameNameSurvivesInstallAndUninstall) {
    Package pkg;
    TempDir documents(L"docs");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    // The target already holds a user's 使用说明.txt with different content. The test expects install
    // to refuse with exit 3 and name the file, and to leave the folder byte for byte unchanged,
    // with no uninstall entry and no desktop link.
    const std::string mine = "我自己的说明，别动。\r\n";
    ASSERT_TRUE(WriteBytes(documents / L"使用说明.txt", mine));
    ASSERT_TRUE(WriteBytes(documents / L"其他.doc", "other"));
    const auto before = Snapshot(documents.path());

    RunResult install = RunEngine(pkg.Engine(), InstallArgs(documents.path(), appId));
    EXPECT_EQ(install.exitCode, 3u) << Utf8(Text(install.output));
    EXPECT_TRUE(OutputHas(install, L"使用说明.txt")) << Utf8(Text(install.output));
    EXPECT_TRUE(Snapshot(documents.path()) == before);
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    EXPECT_FALSE(Exists(DesktopLink()));

    RunResult uninstall = RunEngine(pkg.Engine(), UninstallArgs(documents.path(), appId));
    // The test expects exit 6 from an uninstall over this folder, with the user's file and the
    // rest of the folder untouched.
    EXPECT_EQ(uninstall.exitCode, 6u) << Utf8(Text(uninstall.output));
    std::string now;
    ASSERT_TRUE(ReadBytes(documents / L"使用说明.txt", now));
    EXPECT_EQ(now, mine);
    EXPECT_TRUE(Snapshot(documents.path()) == before);
}

TEST(EngineGuards, AppIdsWithControlCharactersAreRefused) {
    Package pkg;
    TempDir target(L"ctlid");
    const std::wstring root = target / L"AiLirvo";
    // Each id carries a different control character. InstallCleanup sits inside the loop so each
    // id's key is cleared before and after its run. Exit 1 must come before the root folder is
    // created.
    for (const std::wstring& id : {std::wstring(L"Tab\there"), std::wstring(L"Line\nfeed"), std::wstring(L"Cr\rx")}) {
        InstallCleanup cleanup(id);
        RunResult r = RunEngine(pkg.Engine(), InstallArgs(root, id));
        EXPECT_EQ(r.exitCode, 1u) << Utf8(Text(r.output));
        EXPECT_FALSE(Exists(root));
        EXPECT_FALSE(KeyExists(UninstallKey(id)));
    }
}

TEST(EngineGuards, ASecondRunWaitsForTheFirstThenGivesUpWithBusy) {
    Package pkg;
    TempDir target(L"busy");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";

    // Another run of this user holds the lock for longer than the engine waits.
    HANDLE lock = CreateMutexW(nullptr, TRUE, lirvosetup::EngineLockName().c_str());
    ASSERT_NE(lock, nullptr);
    RunResult busy = RunEngine(pkg.Engine(), InstallArgs(root, appId));
    ReleaseMutex(lock);
    CloseHandle(lock);
    EXPECT_EQ(busy.exitCode, 7u) << Utf8(Text(busy.output));
    EXPECT_TRUE(OutputHas(busy, L"正在进行")) << Utf8(Text(busy.output));
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));

    // One that ends within the wait: the second run goes on after it.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // The event is set only once the thread owns the mutex, so the engine starts while the
        // lock is held. The release happens on this thread because mutex ownership belongs to the
        // thread that took it.
        HANDLE m = CreateMutexW(nullptr, TRUE, lirvosetup::EngineLockName().c_str());
        SetEvent(held);
        Sleep(1000);
        ReleaseMutex(m);
        CloseHandle(m);
    });
    // Waits at most 10 seconds for the holder to take the lock.
    WaitForSingleObject(held, 10000);
    RunResult waited = RunEngine(pkg.Engine(), InstallArgs(root, appId));
    holder.join();
    CloseHandle(held);
    EXPECT_EQ(waited.exitCode, 0u) << Utf8(Text(waited.output));
    // The uninstall result is not checked. Its recycled files are cleared by the last component of
    // the target path.
    RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EmptyTrashOf(Utf8(target.path().substr(target.path().find_last_of(L'\\') + 1)));
}

TEST(EngineGuards, TheShippedEngineKnowsNoFaultSwitch) {
    const std::string name = "LIRVO_X05_FAIL_AT";
    std::string shipped, testBuild;
    ASSERT_TRUE(ReadBytes(BuildPath(L"product\\lirvo-setup.exe"), shipped));
    ASSERT_TRUE(ReadBytes(BuildPath(L"tests\\lirvo-setup-faults.exe"), testBuild));
    // The search finds the name where it is compiled in.
    EXPECT_TRUE(Contains(testBuild, Utf16Bytes(L"LIRVO_X05_FAIL_AT")));
    // Both the narrow and the UTF-16 form of the name are searched, so neither encoding of the
    // switch may appear in the shipped binary.
    EXPECT_FALSE(Contains(shipped, name));
    EXPECT_FALSE(Contains(shipped, Utf16Bytes(L"LIRVO_X05_FAIL_AT")));

    // A stray variable in a user's session changes nothing.
    Package pkg;
    TempDir target(L"stray");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    RunOptions o;
    // The shipped build is expected to ignore this value and complete with exit 0.
    o.env.push_back({L"LIRVO_X05_FAIL_AT", std::wstring(L"copy,entry")});
    RunResult r = RunEngine(pkg.Engine(), InstallArgs(target / L"AiLirvo", appId), o);
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    RunEngine(pkg.Engine(), UninstallArgs(target / L"AiLirvo", appId));
    EmptyTrashOf(Utf8(target.path().substr(target.path().find_last_of(L'\\') + 1)));
}

TEST(EngineGuards, TwoRootsOfOneAppIdKeepAnotherProgramsThumbnailHandler) {
    // Uninstalled in either order, the handler that was there before both comes back.
    for (bool laterFirst : {true, false}) {
        SCOPED_TRACE(laterFirst ? "B then A" : "A then B");
        Package pkg;
        TempDir target(L"tworoots");
        TrashCleanup trash(target.path());
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        // Puts a foreign handler in the .dwg slot before either install, as the value both
        // uninstalls must restore.
        WriteString(ThumbSlotKey(L".dwg"), L"", kForeignClsid);
        const std::wstring a = target / L"A", b = target / L"B";
        ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(a, appId)).exitCode, 0u);
        RunResult second = RunEngine(pkg.Engine(), InstallArgs(b, appId));
        ASSERT_EQ(second.exitCode, 0u);
        // The second install is expected to report that the registration pointed to the other
        // root, a.
        EXPECT_TRUE(OutputHas(second, L"原来指向另一个安装位置 " + a)) << Utf8(Text(second.output));
        ASSERT_EQ(ReadString(ThumbSlotKey(L".dwg"), L""), kOurClsid);

        const std::wstring first = laterFirst ? b : a, last = laterFirst ? a : b;
        RunResult r1 = RunEngine(pkg.Engine(), UninstallArgs(first, appId));
        EXPECT_EQ(r1.exitCode, 0u) << Utf8(Text(r1.output));
        // The later root owns the registration: only its uninstall takes it back and says so.
        EXPECT_EQ(OutputHas(r1, L"已取消 CAD 缩略图注册"), laterFirst) << Utf8(Text(r1.output));
        RunResult r2 = RunEngine(pkg.Engine(), UninstallArgs(last, appId));
        EXPECT_EQ(r2.exitCode, 0u) << Utf8(Text(r2.output));
        EXPECT_EQ(OutputHas(r2, L"已取消 CAD 缩略图注册"), !laterFirst) << Utf8(Text(r2.output));
        // Whichever order was used, .dwg gets the foreign handler back. The CLSID key and the .dxf
        // slot disappear, since .dxf had no handler before.
        EXPECT_EQ(ReadString(ThumbSlotKey(L".dwg"), L""), kForeignClsid);
        EXPECT_FALSE(KeyExists(kThumbClsidKey));
        EXPECT_FALSE(KeyExists(ThumbSlotKey(L".dxf")));
    }
}

TEST(EngineGuards, ARootThatReallyLeadsIntoTheWindowsFolderExitsFive) {
    Package pkg;
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring windows = KnownFolder(FOLDERID_Windows);
    TempDir links(L"links");
    std::vector<std::wstring> roots;
    // Wine's drive Z: shows the whole Unix file system, the prefix's drive_c among it.
    wchar_t prefix[1024];
    DWORD n = GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024);
    if (n > 0 && n < 1024) {
        std::wstring unix(prefix, n);
        for (auto& c : unix)
            if (c == L'/') c = L'\\';
        roots.push_back(L"Z:" + unix + L"\\drive_c\\windows\\AiLirvoAlias");
    }
    // A directory link in the user's own folder (where the system supports them).
    const std::wstring link = links / L"看似无害";
    // The link is used only if it can be created and system32 is visible through it.
    if (CreateSymbolicLinkW(link.c_str(), windows.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        Exists(link + L"\\system32"))
        roots.push_back(link + L"\\AiLirvoLinked");
    if (roots.empty()) GTEST_SKIP() << "neither a drive alias nor a directory link can be made here";

    for (const std::wstring& root : roots) {
        RunResult r = RunEngine(pkg.Engine(), InstallArgs(root, appId));
        EXPECT_EQ(r.exitCode, 5u) << Utf8(root) << "\n" << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, L"受保护")) << Utf8(root);
    }
    // Neither root may have left a folder in the real Windows folder.
    EXPECT_FALSE(Exists(windows + L"\\AiLirvoAlias"));
    EXPECT_FALSE(Exists(windows + L"\\AiLirvoLinked"));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    // Removes only the directory link, not the folder it points to.
    RemoveDirectoryW(link.c_str());
}
