// A whole install and uninstall driven through the one-file installer's passthrough:
// the engine and the product come out of the installer's own payload.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace testsupport;
using namespace enginetest;

namespace {

TEST(OneFileInstaller, InstallsAndUninstallsThroughThePassthrough) {
    TempDir download{L"download"};
    TempDir temp{L"ptemp"};
    TempDir target{L"ptarget"};
    const std::wstring wizard = download / L"AILirvoSetup.exe";
    ASSERT_TRUE(CopyTo(BuildPath(L"dist\\AILirvoSetup.exe"), wizard));
    // The target path contains a space and non-ASCII text, so quoting has to work all the way
    // through wizard, staging and engine.
    const std::wstring root = target / L"装 这里\\AiLirvo";
    const std::wstring appId = UniqueAppId();
    InstallCleanup cleanup(appId);
    TrashCleanup trash(target.path());
    RunOptions options;
    // TMP and TEMP point at a private folder, so the test can check that staging leaves nothing
    // behind in it.
    options.env = {{L"TMP", temp.path()}, {L"TEMP", temp.path()}};

    // The three --no- switches keep shortcuts and the thumbnail handler out of this run, so it
    // touches only the root and the entry.
    RunResult install = testsupport::Run(Arg(wizard) + L" --install --root " + Arg(root) + L" --appid " + Arg(appId) +
                                L" --no-shortcut --no-desktop --no-thumb",
                            options);
    ASSERT_TRUE(install.started);
    EXPECT_EQ(install.exitCode, 0u) << Utf8(Text(install.output));
    // Each installed file must match the file in the build's product folder byte for byte.
    for (const wchar_t* name : {L"lirvo.exe", L"lirvothumb.dll", L"lirvo-setup.exe", L"使用说明.txt", L"使用说明.html"}) {
        std::string shipped, installed;
        ASSERT_TRUE(ReadBytes(BuildPath(L"product\\") + name, shipped)) << Utf8(name);
        ASSERT_TRUE(ReadBytes(root + L"\\" + name, installed)) << Utf8(name);
        EXPECT_TRUE(shipped == installed) << "differs from the shipped file: " << Utf8(name);
    }
    EXPECT_EQ(ReadString(UninstallKey(appId), L"InstallLocation"), root);
    EXPECT_TRUE(IsEmptyDir(temp.path())) << "the staging folder outlived the installer";
    // No copy of the engine may be left beside the downloaded wizard.
    EXPECT_FALSE(Exists(download / L"lirvo-setup.exe"));

    // The uninstall also goes through the wizard's passthrough with the same environment, and must
    // leave the temp folder empty too.
    RunResult uninstall = testsupport::Run(Arg(wizard) + L" --uninstall --root " + Arg(root) + L" --appid " + Arg(appId), options);
    EXPECT_EQ(uninstall.exitCode, 0u) << Utf8(Text(uninstall.output));
    EXPECT_FALSE(Exists(root + L"\\lirvo.exe"));
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(KeyExists(UninstallKey(appId)));
    EXPECT_TRUE(IsEmptyDir(temp.path()));
}

}  // namespace
