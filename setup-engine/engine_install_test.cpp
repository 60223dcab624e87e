// The built engine installing fixture packages into temporary folders.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

// The package's four files plus the engine, which the install copies into the root as well.
const wchar_t* const kInstalledFiles[] = {L"lirvo.exe", L"lirvothumb.dll", L"使用说明.txt", L"使用说明.html",
                                          L"lirvo-setup.exe"};

// extra is appended as it is, so callers start it with a space.
std::wstring InstallArgsPlus(const std::wstring& root, const std::wstring& appId, const std::wstring& extra = L"") {
    return L"--install --root " + Arg(root) + L" --appid " + Arg(appId) + extra;
}

// Formats the local date as a four-digit year followed by a two-digit month and day, the form in
// which InstallDate is compared.
std::wstring Today() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t b[16];
    swprintf(b, 16, L"%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return b;
}

// An ASSERT failure here returns from this helper only, and the calling test goes on.
void ExpectFilesLikePackage(const Package& pkg, const std::wstring& root) {
    for (const wchar_t* name : kInstalledFiles) {
        std::string want, got;
        ASSERT_TRUE(ReadBytes(*pkg.dir / name, want)) << name;
        ASSERT_TRUE(ReadBytes(root + L"\\" + name, got)) << name;
        EXPECT_TRUE(want == got) << "differs: " << name;
    }
}

}  // namespace

TEST(EngineRuns, PrintDefaultRootAnswersWithTheLocalAppDataFolder) {
    Package pkg;
    RunResult r = RunEngine(pkg.Engine(), L"--print-default-root");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0u);
    // The whole output is compared, including the trailing CRLF.
    EXPECT_EQ(r.output, Utf8(L"SETUP DEFAULT_ROOT=" + KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\AiLirvo\r\n"));
}

TEST(EngineRuns, UnusableCommandLinesExitOneWithUsage) {
    Package pkg;
    // Each line either lacks a required part or asks for both modes. --trace alone counts as no
    // command. Every one must exit 1 and print "用法".
    for (const wchar_t* args : {L"", L"--trace", L"--install", L"--install --root", L"--uninstall",
                                L"--install --uninstall --root C:\\x"}) {
        RunResult r = RunEngine(pkg.Engine(), args);
        EXPECT_EQ(r.exitCode, 1u) << args;
        EXPECT_TRUE(OutputHas(r, L"用法")) << args;
    }
}

TEST(EngineInstall, FreshInstallWritesFilesEntryShortcutsThumbAndUninstallItem) {
    Package pkg;
    TempDir target(L"fresh");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    // Both levels contain spaces or CJK characters and do not exist yet.
    const std::wstring root = target / L"AI 澜眸 目录\\深一层";  // parents are created too

    RunResult r = RunEngine(pkg.Engine(), InstallArgsPlus(root, appId, L" --trace"));
    ASSERT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    // An unknown switch is reported and ignored, and the run still ends with exit 0.
    EXPECT_TRUE(OutputHas(r, L"忽略不认识的参数：--trace"));
    EXPECT_TRUE(OutputHas(r, L"安装完成"));
    // A line that changes on a round trip through UTF-16 was not valid UTF-8.
    for (const std::string& line : Lines(r.output)) EXPECT_EQ(Utf8(Utf16(line)), line) << "not UTF-8: " << line;

    ExpectFilesLikePackage(pkg, root);
    EXPECT_TRUE(Exists(root + L"\\lirvo-setup.manifest"));
    for (const auto& kv : Snapshot(root)) {
        // No name containing ".lirvo-" may remain under the root after a completed install.
        EXPECT_EQ(kv.first.find(L".lirvo-"), std::wstring::npos) << "leftover " << Utf8(kv.first);
    }

    const std::wstring key = UninstallKey(appId);
    EXPECT_EQ(ReadString(key, L"DisplayName"), L"AI 澜眸");
    EXPECT_EQ(ReadString(key, L"DisplayVersion"), L"1.2.3");
    EXPECT_EQ(ReadString(key, L"InstallLocation"), root);
    EXPECT_EQ(ReadString(key, L"DisplayIcon"), root + L"\\lirvo.exe");
    // A person's uninstall asks first; package managers take the quiet one.
    EXPECT_EQ(ReadString(key, L"UninstallString"), L"\"" + root + L"\\lirvo-setup.exe\" --uninstall --root \"" + root +
                                                       L"\" --appid " + Arg(appId) + L" --interactive");
    EXPECT_EQ(ReadString(key, L"QuietUninstallString"),
              L"\"" + root + L"\\lirvo-setup.exe\" --uninstall --root \"" + root + L"\" --appid " + Arg(appId));
    EXPECT_EQ(ReadDword(key, L"NoModify"), 1u);
    EXPECT_EQ(ReadDword(key, L"NoRepair"), 1u);
    uint64_t total = 0;
    for (const wchar_t* name : kInstalledFiles) {
        std::string bytes;
        ReadBytes(root + L"\\" + name, bytes);
        total += bytes.size();
    }
    // The size is rounded up to whole KiB, so a total of 1025 bytes is expected as 2.
    EXPECT_EQ(ReadDword(key, L"EstimatedSize"), static_cast<DWORD>((total + 1023) / 1024));
    EXPECT_EQ(ReadString(key, L"InstallDate"), Today());

    EXPECT_EQ(LinkTarget(DesktopLink()).first, root + L"\\lirvo.exe");
    EXPECT_EQ(LinkTarget(StartMenuLink()).first, root + L"\\lirvo.exe");
    auto uninstallItem = LinkTarget(root + L"\\卸载.lnk");
    EXPECT_EQ(uninstallItem.first, root + L"\\lirvo-setup.exe");
    EXPECT_EQ(uninstallItem.second, L"--uninstall --root \"" + root + L"\" --appid " + Arg(appId) + L" --interactive");

    EXPECT_EQ(ReadString(std::wstring(kThumbClsidKey) + L"\\InprocServer32", L""), root + L"\\lirvothumb.dll");
    EXPECT_EQ(ReadString(std::wstring(kThumbClsidKey) + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    for (const wchar_t* ext : {L".dwg", L".dxf"})
        EXPECT_EQ(ReadString(ThumbSlotKey(ext), L""), L"{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}") << ext;

    // Wine's own "Add/Remove programs" lists the per-user entry as "<key>|||<name>". It
    // prints in the ANSI code page, so only the ASCII parts can be compared.
    RunResult list = testsupport::Run(L"uninstaller.exe --list");
    ASSERT_TRUE(list.started);
    // The tail is built from the ASCII part after '澜', for example "4120_1|||AI ".
    const std::string tail = Utf8(appId.substr(appId.find(L'澜') + 1)) + "|||AI ";
    EXPECT_NE(list.output.find(tail), std::string::npos) << list.output;
}

TEST(EngineInstall, DefaultAppIdNamesTheKeyAndStaysOutOfTheUninstallString) {
    Package pkg;
    TempDir target(L"defid");
    const std::wstring appId = L"AI澜眸";
    // Saves any entry already present under the default id, so the values can be written back once
    // the test's own entry is deleted.
    const RegValues before = ReadValues(UninstallKey(appId));  // someone's real installation, if any
    const std::wstring root = target / L"AiLirvo";
    // Without --appid the default id AI澜眸 applies. The three switches keep shortcuts and the
    // thumbnail registration out of this install.
    RunResult r = RunEngine(pkg.Engine(), L"--install --root " + Arg(root) + L" --no-shortcut --no-desktop --no-thumb");
    EXPECT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    EXPECT_EQ(ReadString(UninstallKey(appId), L"InstallLocation"), root);
    EXPECT_EQ(ReadString(UninstallKey(appId), L"QuietUninstallString"),
              L"\"" + root + L"\\lirvo-setup.exe\" --uninstall --root \"" + root + L"\"");
    EXPECT_EQ(ReadString(UninstallKey(appId), L"UninstallString"),
              L"\"" + root + L"\\lirvo-setup.exe\" --uninstall --root \"" + root + L"\" --interactive");
    DeleteKeyTree(UninstallKey(appId));
    // Recreates the key and writes back each saved value with its original type. When nothing was
    // saved, the key stays deleted.
    for (const auto& kv : before) {
        HKEY k = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, UninstallKey(appId).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
        RegSetValueExW(k, kv.first.c_str(), 0, kv.second.type, reinterpret_cast<const BYTE*>(kv.second.data.data()),
                       static_cast<DWORD>(kv.second.data.size()));
        RegCloseKey(k);
    }
}

TEST(EngineInstall, EachSwitchLeavesOutExactlyItsPart) {
    struct Case {
        const wchar_t* flag;
        bool startMenu, desktop, thumb;
    } cases[] = {
        {L" --no-shortcut", false, true, true},
        {L" --no-desktop", true, false, true},
        {L" --no-thumb", true, true, false},
        {L" --no-shortcut --no-desktop --no-thumb", false, false, false},
    };
    Package pkg;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.flag));
        TempDir target(L"opt");
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        const std::wstring root = target / L"AiLirvo";
        RunResult r = RunEngine(pkg.Engine(), InstallArgsPlus(root, appId, c.flag));
        ASSERT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
        ExpectFilesLikePackage(pkg, root);
        EXPECT_EQ(ReadString(UninstallKey(appId), L"InstallLocation"), root);
        // The uninstall item in the root is expected with every switch.
        EXPECT_TRUE(Exists(root + L"\\卸载.lnk"));
        // LinkTarget gives an empty target when the link is absent, so a left-out shortcut
        // compares equal to "".
        EXPECT_EQ(LinkTarget(StartMenuLink()).first, c.startMenu ? root + L"\\lirvo.exe" : L"");
        EXPECT_EQ(LinkTarget(DesktopLink()).first, c.desktop ? root + L"\\lirvo.exe" : L"");
        EXPECT_EQ(KeyExists(kThumbClsidKey), c.thumb);
        EXPECT_EQ(KeyExists(ThumbSlotKey(L".dwg")), c.thumb);
        EXPECT_EQ(KeyExists(ThumbSlotKey(L".dxf")), c.thumb);
    }
}

TEST(EngineInstall, OverAnEarlierInstallationReplacesFilesAndKeepsTheUsersOwn) {
    Package first;
    Package second;
    // The second package carries other documents and a longer viewer.
    ASSERT_TRUE(WriteBytes(*second.dir / L"使用说明.txt", "second edition\r\n"));
    std::string viewer;
    ASSERT_TRUE(ReadBytes(*second.dir / L"lirvo.exe", viewer));
    // The viewer grows by 3000 bytes, so keeping the old file or a partial copy would differ from
    // the package.
    ASSERT_TRUE(WriteBytes(*second.dir / L"lirvo.exe", viewer + std::string(3000, 'x')));

    TempDir target(L"over");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    ASSERT_EQ(RunEngine(first.Engine(), InstallArgsPlus(root, appId)).exitCode, 0u);
    // A user's own file is placed in the root between the two installs and must survive the second
    // one.
    ASSERT_TRUE(WriteBytes(root + L"\\我的笔记.txt", "mine"));

    RunResult r = RunEngine(second.Engine(), InstallArgsPlus(root, appId));
    ASSERT_EQ(r.exitCode, 0u) << Utf8(Text(r.output));
    ExpectFilesLikePackage(second, root);
    std::string mine;
    EXPECT_TRUE(ReadBytes(root + L"\\我的笔记.txt", mine));
    EXPECT_EQ(mine, "mine");
    for (const auto& kv : Snapshot(root)) {
        EXPECT_EQ(kv.first.find(L".lirvo-"), std::wstring::npos) << "leftover " << Utf8(kv.first);
    }
    EXPECT_EQ(ReadString(UninstallKey(appId), L"InstallLocation"), root);
    EXPECT_EQ(LinkTarget(DesktopLink()).first, root + L"\\lirvo.exe");
}

TEST(EngineInstall, ReaderGoneStillCompletesTheInstall) {
    Package pkg;
    TempDir target(L"gone");
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    const std::wstring root = target / L"AiLirvo";
    RunOptions o;
    // The reader of the engine's output goes away early, yet the install must still end with exit
    // 0 and every part in place.
    o.closeReadEarly = true;
    RunResult r = RunEngine(pkg.Engine(), InstallArgsPlus(root, appId), o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0u);
    ExpectFilesLikePackage(pkg, root);
    EXPECT_TRUE(Exists(root + L"\\卸载.lnk"));
    EXPECT_EQ(ReadString(UninstallKey(appId), L"InstallLocation"), root);
    EXPECT_EQ(LinkTarget(DesktopLink()).first, root + L"\\lirvo.exe");
}
