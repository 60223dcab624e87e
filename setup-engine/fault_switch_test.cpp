/*
 * Tests that fault lists match only exact step names, and that FaultRequested reads
 * LIRVO_X05_FAIL_AT when the test build's hooks are linked.
 */
#include "fault_switch.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace lirvosetup;

TEST(FaultSwitch, ListNamesExactSteps) {
    EXPECT_TRUE(FaultListNames(L"entry", L"entry"));
    EXPECT_TRUE(FaultListNames(L"copy,thumb", L"thumb"));
    EXPECT_TRUE(FaultListNames(L",copy,", L"copy"));
    EXPECT_FALSE(FaultListNames(L"", L"copy"));
    EXPECT_FALSE(FaultListNames(L"copyx", L"copy"));
    EXPECT_FALSE(FaultListNames(L"Copy", L"copy"));
    EXPECT_FALSE(FaultListNames(L"co", L"copy"));
}

TEST(FaultSwitch, ReadsTheEnvironment) {
    SetEnvironmentVariableW(L"LIRVO_X05_FAIL_AT", L"desktop,entry");
    EXPECT_TRUE(FaultRequested(L"entry"));
    EXPECT_FALSE(FaultRequested(L"copy"));
    // Passing nullptr deletes the variable, so GetEnvironmentVariableW returns 0 and no step
    // fails.
    SetEnvironmentVariableW(L"LIRVO_X05_FAIL_AT", nullptr);
    EXPECT_FALSE(FaultRequested(L"entry"));
}
