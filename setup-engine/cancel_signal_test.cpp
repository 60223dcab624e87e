// The wizard's stop request, seen by the built engine: an install asked to stop rolls back
// and exits with 10; an event that is not set, or a value that names no handle, changes
// nothing.
#include <gtest/gtest.h>

#include "cancel_event.h"
#include "child_process.h"
#include "engine_fixture.h"
#include "exit_codes.h"

using namespace enginetest;
using testsupport::Arg;

namespace {

TEST(EngineCancel, AStopRequestRollsTheInstallBack) {
    enum class Signal { Set, NotSet, NoSuchHandle };
    // Only the set event should cancel; an unset event or a bad value must give a normal install
    // that exits 0.
    const struct {
        const char* what;
        Signal signal;
        unsigned long exitCode;
    } cases[] = {
        {"asked to stop", Signal::Set, ToInt(EngineExit::Cancelled)},
        {"event not set", Signal::NotSet, 0},
        {"a value that names no handle", Signal::NoSuchHandle, 0},
    };
    for (const auto& c : cases) {
        Package pkg;
        const std::wstring appId = UniqueAppId();
        InstallCleanup cleanup(appId);
        testsupport::TempDir target{L"cancel"};
        const std::wstring root = target / L"AiLirvo";

        // A manual-reset event created already set stays set however often the engine polls it,
        // because a zero-timeout wait does not reset it.
        UniqueHandle event(CreateEventW(nullptr, TRUE, c.signal == Signal::Set, nullptr));
        ASSERT_TRUE(event);
        ChildOptions options;
        options.commandLine = Arg(pkg.Engine()) + L" --install --root " + Arg(root) + L" --appid " + Arg(appId) +
                              L" --no-shortcut --no-desktop --no-thumb";
        // For the bad-value case the event is never inherited, so the child is handed a number
        // with no handle of the test's behind it.
        const std::wstring value = c.signal == Signal::NoSuchHandle ? L"123456780" : HandleValueText(event.get());
        wchar_t* own = GetEnvironmentStringsW();
        // The child gets the test's own environment plus the one variable; the copy in block is
        // what RunChild sees, so it must live until the run ends.
        const std::wstring block = EnvironmentBlockWith(own, kCancelEventVariable, value);
        FreeEnvironmentStringsW(own);
        options.environment = block.c_str();
        // An inherited handle keeps its value in the child, which is why the text from
        // HandleValueText names the same event there.
        if (c.signal != Signal::NoSuchHandle) options.inherit.push_back(event.get());
        const ChildResult run = RunChild(options, 120000);
        ASSERT_TRUE(run.started) << c.what;
        const std::wstring output = Text(run.output);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << testsupport::Utf8(output);
        // A cancelled run must have rolled back both the folder and the uninstall entry, and say
        // so in its output.
        if (c.signal == Signal::Set) {
            EXPECT_NE(output.find(L"失败：向导要求停下，安装中止"), std::wstring::npos) << testsupport::Utf8(output);
            EXPECT_NE(output.find(L"已回退"), std::wstring::npos) << testsupport::Utf8(output);
            EXPECT_FALSE(testsupport::Exists(root)) << c.what;
            EXPECT_FALSE(KeyExists(UninstallKey(appId))) << c.what;
        } else {
            // The other cases must reach the end of the install, shown by the viewer being in
            // place.
            EXPECT_TRUE(testsupport::Exists(root + L"\\lirvo.exe")) << c.what;
        }
    }
}

}  // namespace
