/*
 * Table tests for ChooseMode and IsGuiSwitch. Choose puts a fixed program path at index 0 ahead of
 * each case's arguments, and each case checks both the mode and the exact forwarded string,
 * including its quoting.
 */
#include "mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ModeCase {
    std::vector<const wchar_t*> args;  // without the program path
    RunMode mode;
    const wchar_t* forwarded;
};

ModeChoice Choose(const std::vector<const wchar_t*>& args) {
    std::vector<const wchar_t*> argv{L"C:\\dl\\AILirvoSetup.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ChooseMode(static_cast<int>(argv.size()), argv.data());
}

TEST(ChooseMode, GuiSwitchAnywhereWinsAndIsNotForwarded) {
    // For example, {"one","--gui","two","--gui"} forwards "one two": every "--gui" is dropped, the
    // order is kept, and words without spaces stay unquoted.
    const ModeCase cases[] = {
        {{}, RunMode::Gui, L""},
        {{L"--gui"}, RunMode::Gui, L""},
        {{L"--gui", L"--trace"}, RunMode::Gui, L"--trace"},
        {{L"--trace"}, RunMode::Console, L""},
        {{L"--GUI"}, RunMode::Console, L""},
        {{L"--gui=1"}, RunMode::Console, L""},
        {{L"/gui"}, RunMode::Console, L""},
        {{L"--engine-check", L"--gui"}, RunMode::Gui, L"--engine-check"},
        {{L"one", L"--gui", L"two", L"--gui"}, RunMode::Gui, L"one two"},
        {{L"--gui", L"--appid", L"my id"}, RunMode::Gui, L"--appid \"my id\""},
        {{L"--gui", L"D:\\dir\\"}, RunMode::Gui, L"\"D:\\dir\\\\\""},
        {{L"--gui", L""}, RunMode::Gui, L"\"\""},
        {{L"--engine-check"}, RunMode::Console, L""},
    };
    for (const auto& c : cases) {
        ModeChoice choice = Choose(c.args);
        std::wstring shown;
        for (auto* a : c.args) shown += std::wstring(L"[") + a + L"]";
        EXPECT_EQ(choice.mode, c.mode) << testing::PrintToString(shown);
        EXPECT_EQ(choice.forwardedArgs, c.forwarded) << testing::PrintToString(shown);
    }
}

TEST(ChooseMode, FailedSplitCountsAsNoArguments) {
    // With a count of 0 and null arguments, both loops are skipped and count < 2 picks the window
    // with nothing forwarded.
    ModeChoice choice = ChooseMode(0, nullptr);
    EXPECT_EQ(choice.mode, RunMode::Gui);
    EXPECT_EQ(choice.forwardedArgs, L"");
}

TEST(IsGuiSwitch, ExactFiveUnitsOnly) {
    EXPECT_TRUE(IsGuiSwitch(L"--gui"));
    // Case, extra characters, a single dash and the empty string all fail, because the match is
    // exact.
    for (const wchar_t* other : {L"--Gui", L"--gui ", L"-gui", L"--guix", L"", L"--gu"})
        EXPECT_FALSE(IsGuiSwitch(other)) << testing::PrintToString(std::wstring(other));
    EXPECT_FALSE(IsGuiSwitch(nullptr));
}

}  // namespace
