// The end of a run as the window takes it: an exit code that could not be read is a
// failure, never a success.
#include <gtest/gtest.h>

#include "completion.h"
#include "exit_codes.h"
#include "page_flow.h"
#include "test_window.h"

namespace {

TEST(OnInstallFinished, AnUnreadableExitCodeIsAFailure) {
    wizardtest::TestWindow window;
    ASSERT_NE(window.window(), nullptr);
    WizardState& state = window.state;
    for (unsigned long code : {kExitCodeUnknown, 0ul}) {
        state.page = 3;
        SetRunning(true);
        OnInstallFinished(state, code);
        EXPECT_EQ(state.installOk, code == 0) << code;
        EXPECT_EQ(state.page, code == 0 ? 4 : 3) << code;
        wchar_t status[256] = {};
        GetWindowTextW(state.hwndStatus, status, 256);
        EXPECT_EQ(std::wstring(status), FinishedStatusText(code)) << code;
    }
    EXPECT_EQ(std::wstring(FinishedStatusText(kExitCodeUnknown)), L"没装成，见下面日志");
}

}  // namespace
