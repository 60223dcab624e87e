// Runs that show no window (the engine's default-root query, the wizard's console modes)
// load neither the windowing nor the shell or COM libraries: under Wine user32 alone is half
// of a process start, and the wizard's first window waits for the default-root query.
#include <gtest/gtest.h>

#include "loaded_modules.h"
#include "testsupport.h"

namespace {

const wchar_t* const kWindowingAndShell[] = {L"user32.dll", L"gdi32.dll",   L"shell32.dll", L"shlwapi.dll",
                                             L"ole32.dll",  L"combase.dll", L"comctl32.dll"};

struct WindowlessRun {
    const char* name;
    const wchar_t* program;  // in the build tree
    const wchar_t* arguments;
};

void PrintTo(const WindowlessRun& run, std::ostream* out) { *out << run.name; }

std::string RunName(const testing::TestParamInfo<WindowlessRun>& param) { return param.param.name; }

class WindowlessRuns : public testing::TestWithParam<WindowlessRun> {};

TEST_P(WindowlessRuns, LoadNoWindowingOrShellLibrary) {
    const WindowlessRun run = GetParam();
    const std::wstring command = testsupport::Arg(testsupport::BuildPath(run.program)) + L" " + run.arguments;
    const testsupport::LoadedModules loaded = testsupport::RunAndListLoadedDlls(command);
    ASSERT_TRUE(loaded.ran) << testsupport::Utf8(command);
    EXPECT_EQ(loaded.exitCode, 0u) << testsupport::Utf8(command);
    EXPECT_TRUE(loaded.dlls.count(L"kernel32.dll")) << "the observer saw no loads at all";
    for (const wchar_t* dll : kWindowingAndShell)
        EXPECT_FALSE(loaded.dlls.count(dll)) << testsupport::Utf8(dll) << " loaded by " << testsupport::Utf8(command);
}

INSTANTIATE_TEST_SUITE_P(
    EngineAndWizard, WindowlessRuns,
    testing::Values(WindowlessRun{"EngineDefaultRootQuery", L"product\\lirvo-setup.exe", L"--print-default-root"},
                    WindowlessRun{"WizardEngineCheck", L"dist\\AILirvoSetup.exe", L"--engine-check"},
                    WindowlessRun{"WizardPassthrough", L"dist\\AILirvoSetup.exe", L"--print-default-root"}),
    RunName);

// The observer sees what a program loads on first use: a test program that calls the shell
// shows the shell and the windowing library.
TEST(LoadedDlls, ShowWhatAProgramLoads) {
    const testsupport::LoadedModules loaded = testsupport::RunAndListLoadedDlls(
        testsupport::Arg(testsupport::BuildPath(L"tests\\echo_engine.exe")) + L" --print-default-root");
    ASSERT_TRUE(loaded.ran);
    EXPECT_TRUE(loaded.dlls.count(L"shell32.dll"));
    EXPECT_TRUE(loaded.dlls.count(L"user32.dll"));
}

}  // namespace
