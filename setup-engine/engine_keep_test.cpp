// The built engine's uninstall never strands an installation and never takes what is
// not its own.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// A class id that no install writes, put into the .dwg slot before installing so that a test can
// check it is still there afterwards.
const wchar_t kForeignClsid[] = L"{0F0E0D0C-0B0A-0908-0706-050403020100}";

// What an uninstall that must change nothing is compared on.
struct State {
    // Root contents as Snapshot returns them, each file name mapped to its bytes, so an added,
    // removed or rewritten file makes two States differ.
    std::map<std::wstring, std::string> files;
    // Values of the uninstall entry, of the thumbnail class's InprocServer32 key and of the .dwg
    // thumbnail slot.
    RegValues entry, server, dwg;
    bool desktop = false, startMenu = false;
    // Reads every compared piece at one moment; a test takes one State before the uninstall and
    // one after, and expects them equal.
    static State Take(const std::wstring& root, const std::wstring& appId) {
        State s;
        s.files = Snapshot(root);
        s.entry = ReadValues(UninstallKey(appId));
        s.server = ReadValues(std::wstring(kThumbClsidKey) + L"\\InprocServer32");
        s.dwg = ReadValues(ThumbSlotKey(L".dwg"));
        s.desktop = Exists(DesktopLink());
        s.startMenu = Exists(StartMenuLink());
        return s;
    }
    // Each member takes part, so a change to any file, to any of the three keys or to either
    // shortcut makes the States unequal.
    bool operator==(const State& o) const {
        return files == o.files && entry == o.entry && server == o.server && dwg == o.dwg && desktop == o.desktop &&
               startMenu == o.startMenu;
    }
};

// The result of ReadBytes is ignored, so a failed read gives an empty string and the searches
// below report the manifest as lacking its lines.
std::string ManifestText(const std::wstring& root) {
    std::string bytes;
    ReadBytes(root + L"\\lirvo-setup.manifest", bytes);
    return bytes;
}

}  // namespace

// An uninstall that cannot delete one product file must keep that file, the installed engine, the
// manifest, the uninstall item and the entry, so that a second run can finish the job.
TEST(EngineUninstallKeeps, AFileInUseStaysWithManifestEngineAndEntryAndALaterRunFinishes) {
    Package pkg;
    TempDir target(L"inuse");
    TrashCleanup trash(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);

    // Share mode 0 means no other open is allowed, so the engine can neither delete nor move
    // lirvo.exe while this handle is open.
    HANDLE held = CreateFileW((root + L"\\lirvo.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunResult r = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId));
    // The handle is closed before the checks, so the second run at the end finds the file free.
    CloseHandle(held);
    EXPECT_EQ(r.exitCode, 9u) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"正在被使用")) << Utf8(Text(r.output));
    // The report has to name the held file by its full path, not just say that something is in
    // use.
    EXPECT_TRUE(OutputHas(r, root + L"\\lirvo.exe")) << Utf8(Text(r.output));
    for (const wchar_t* kept : {L"lirvo.exe", L"lirvo-setup.exe", L"lirvo-setup.manifest", L"卸载.lnk"})
        EXPECT_TRUE(Exists(root + L"\\" + kept)) << Utf8(kept);
    // Files that were not held are still removed in the same run; only what the later run needs
    // stays behind.
    for (const wchar_t* gone : {L"lirvothumb.dll", L"使用说明.txt", L"使用说明.html"})
        EXPECT_FALSE(Exists(root + L"\\" + gone)) << Utf8(gone);
    EXPECT_TRUE(KeyExists(UninstallKey(appId)));
    const std::string manifest = ManifestText(root);
    // After the partial run the manifest lists only what is left. The two remaining files keep
    // their "file\t<name>\r\n" lines and the removed DLL is gone.
    EXPECT_NE(manifest.find("file\tlirvo.exe\r\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("file\tlirvo-setup.exe\r\n"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("lirvothumb.dll"), std::string::npos) << manifest;

    RunResult again = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId));
    EXPECT_EQ(again.exitCode, 0u) << Utf8(Text(again.output));
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

// The temporary copy's final exit code has to come back as the first process's exit code, even
// when only the copy's last step fails.
TEST(EngineUninstallKeeps, TheFirstProcessReturnsTheCopysFinalCodeWhenItsLastStepFails) {
    Package pkg;
    TempDir target(L"lastfail");
    TrashCleanup trash(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);

    // Readable, but it cannot be moved away: the last step fails.
    HANDLE held = CreateFileW((root + L"\\lirvo-setup.manifest").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // FILE_SHARE_READ lets the engine still read the manifest, so the uninstall runs until the
    // step that needs to move the manifest away.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunResult r = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId));
    CloseHandle(held);
    EXPECT_TRUE(OutputHas(r, L"临时副本")) << Utf8(Text(r.output));
    EXPECT_TRUE(OutputHas(r, L"卸载没有全部完成")) << Utf8(Text(r.output));
    // The 9 is the copy's code. It reaches the test only because the process started from the root
    // waits for the copy and passes its code on.
    EXPECT_EQ(r.exitCode, 9u) << Utf8(Text(r.output));
    // What a later run needs is still there.
    EXPECT_TRUE(Exists(root + L"\\lirvo-setup.manifest"));
    EXPECT_TRUE(Exists(root + L"\\lirvo-setup.exe"));
    EXPECT_TRUE(KeyExists(UninstallKey(appId)));

    RunResult again = RunEngine(root + L"\\lirvo-setup.exe", UninstallArgs(root, appId));
    EXPECT_EQ(again.exitCode, 0u) << Utf8(Text(again.output));
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
}

// If the manifest cannot be trusted, the uninstall stops before touching anything, whether the
// file is corrupt, locked, or names an appid that --appid would reject.
TEST(EngineUninstallKeeps, ADamagedOrLockedManifestLeavesEverythingInPlace) {
    struct Case {
        const char* what;
        std::string append;  // bytes added to the manifest
        bool hold;           // held open without sharing
        std::string replace; // a whole other manifest text
    };
    // Each case has exactly one of append, hold or replace set. The third case's appid tries to
    // climb out of the uninstall key with ".." parts.
    const Case cases[] = {
        {"garbage appended", "\x01\x02garbage\r\n", false, ""},
        {"held open", "", true, ""},
        {"appid that --appid refuses", "", false, "LIRVO-SETUP-MANIFEST 1\r\nappid\t..\\..\\Run\r\nfile\tlirvo.exe\r\n"},
    };
    Package pkg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir target(L"badman");
        TrashCleanup trash(target.path());
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        // A foreign handler is set before the install, so the recorded .dwg state also has to come
        // through unchanged.
        WriteString(ThumbSlotKey(L".dwg"), L"", kForeignClsid);
        const std::wstring root = target / L"AiLirvo";
        ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
        const std::wstring manifest = root + L"\\lirvo-setup.manifest";
        std::string bytes;
        ASSERT_TRUE(ReadBytes(manifest, bytes));
        if (!c.append.empty()) {
            ASSERT_TRUE(WriteBytes(manifest, bytes + c.append));
        }
        if (!c.replace.empty()) {
            ASSERT_TRUE(WriteBytes(manifest, c.replace));
        }
        // Taken after the manifest has been tampered with, so the only change that can be seen is
        // one the uninstall makes.
        const State before = State::Take(root, appId);
        // Guards against a trivially equal comparison: the install must have made the desktop link
        // and the entry for "unchanged" to mean anything.
        ASSERT_TRUE(before.desktop && !before.entry.empty());

        HANDLE held = c.hold ? CreateFileW(manifest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
        // The package's engine is run from outside the root, so the engine inside the root is just
        // one more file that must survive.
        RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(r.exitCode, 8u) << Utf8(Text(r.output));
        EXPECT_TRUE(OutputHas(r, L"安装清单已损坏或无法读取")) << Utf8(Text(r.output));
        // A single comparison covers files, entry, thumbnail server, .dwg slot and both shortcuts.
        EXPECT_TRUE(State::Take(root, appId) == before);
    }
}

// An entry that belongs to another product is never deleted or rewritten. This holds with no
// installation at the root, and also when our manifest names that entry's appid.
TEST(EngineUninstallKeeps, AnotherProductsUninstallKeySurvives) {
    struct Case {
        const char* what;
        bool install;          // our installation in the root, its manifest naming OtherApp
        bool locationIsRoot;   // the other key's InstallLocation
        DWORD exitCode;
    };
    // The first two cases expect 6 because nothing is installed at the root. In the third our
    // files are uninstalled (0), but the entry stays because its UninstallString runs uninst.exe
    // rather than our engine.
    const Case cases[] = {
        {"nothing here, key without location", false, false, 6},
        {"nothing here, key at this root", false, true, 6},
        {"our files, the manifest names the other key", true, true, 0},
    };
    Package pkg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir target(L"otherkey");
        TrashCleanup trash(target.path());
        const std::wstring ours = UniqueAppId();
        const std::wstring other = UniqueAppId();
        InstallCleanup cleanupOurs(ours);
        InstallCleanup cleanupOther(other);
        const std::wstring root = target / L"nothing-here";
        if (c.install) {
            ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, ours)).exitCode, 0u);
            std::string text;
            ASSERT_TRUE(ReadBytes(root + L"\\lirvo-setup.manifest", text));
            // Rewrites the manifest's appid line so that it points at the other product's key. The
            // find assumes the line exists after a successful install.
            const std::string from = "appid\t" + Utf8(ours), to = "appid\t" + Utf8(other);
            text.replace(text.find(from), from.size(), to);
            ASSERT_TRUE(WriteBytes(root + L"\\lirvo-setup.manifest", text));
        }
        const std::wstring key = UninstallKey(other);
        WriteString(key, L"DisplayName", L"Other Product");
        WriteString(key, L"UninstallString", L"\"C:\\Program Files\\Other\\uninst.exe\" /S");
        if (c.locationIsRoot) WriteString(key, L"InstallLocation", root);
        // A subkey below the foreign entry; it must survive too, not just the entry's values.
        WriteString(key + L"\\Extra", L"", L"sub");
        const RegValues before = ReadValues(key);

        // The command is built by hand so that --appid names the other product's key, not ours.
        RunResult r = RunEngine(pkg.Engine(), L"--uninstall --root " + Arg(root) + L" --appid " + Arg(other));
        EXPECT_EQ(r.exitCode, c.exitCode) << Utf8(Text(r.output));
        EXPECT_TRUE(ReadValues(key) == before);
        EXPECT_EQ(ReadString(key + L"\\Extra", L""), L"sub");
    }
}

// Files whose names carry the .lirvo-new or .lirvo-old suffix on a name the manifest manages are
// removed as well. The same suffix on any other name is left alone.
TEST(EngineUninstallKeeps, LeftoversOfAKilledReinstallGoToo) {
    Package pkg;
    TempDir target(L"killed");
    TrashCleanup trash(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    // Each leftover is 256 KiB, so these are real non-empty files rather than placeholders.
    const std::string big(256 * 1024, 'x');
    for (const wchar_t* name : {L"lirvo.exe.lirvo-new", L"lirvothumb.dll.lirvo-old", L"使用说明.txt.lirvo-new",
                                L"卸载.lnk.lirvo-old", L"lirvo-setup.manifest.lirvo-new"})
        ASSERT_TRUE(WriteBytes(root + L"\\" + name, big));
    // The suffix matches, but the base name is not one the engine manages, so this file must stay.
    ASSERT_TRUE(WriteBytes(root + L"\\mine.txt.lirvo-old", "not a name we manage"));

    RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    auto left = Snapshot(root);
    ASSERT_EQ(left.size(), 1u) << Utf8(Text(r.output));
    EXPECT_EQ(left.begin()->first, L"mine.txt.lirvo-old");
}

// A root with non-ASCII parts and two levels of folders still has its desktop and Start menu
// shortcuts removed.
TEST(EngineUninstallKeeps, ANonAsciiRootLosesItsShortcuts) {
    Package pkg;
    TempDir target(L"cjk");
    TrashCleanup trash(target.path());
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"张伟的程序\\澜眸";
    ASSERT_EQ(RunEngine(pkg.Engine(), InstallArgs(root, appId)).exitCode, 0u);
    ASSERT_TRUE(Exists(DesktopLink()));
    ASSERT_TRUE(Exists(StartMenuLink()));
    RunResult r = RunEngine(pkg.Engine(), UninstallArgs(root, appId));
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    // A 保留： line in the report would mean something was kept back; with this root nothing may be.
    EXPECT_FALSE(OutputHas(r, L"保留：")) << Utf8(Text(r.output));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(Exists(StartMenuLink()));
}
