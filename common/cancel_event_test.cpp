/*
 * Checks that handle values round-trip through their text, up to UINTPTR_MAX, and that signs,
 * blanks, hex, zero and overflowing digits are refused. It then checks that EnvironmentBlockWith
 * drops an entry of the same name in any case, keeps every other entry in order, and appends the
 * new one.
 */
#include "cancel_event.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CancelEvent, HandleValueRoundTripsAndOddTextIsRefused) {
    // UINTPTR_MAX checks that the overflow test still admits the largest value.
    for (uintptr_t value : {uintptr_t{4}, uintptr_t{0x1234}, uintptr_t{0xFFFFFFFF}, UINTPTR_MAX}) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        EXPECT_EQ(ParseHandleValue(HandleValueText(handle)), handle);
    }
    // Both 20-digit values pass the length check and are refused only by the overflow test.
    for (const wchar_t* bad : {L"", L"0", L"-4", L"4x", L" 4", L"0x10", L"18446744073709551616",
                               L"99999999999999999999"})
        EXPECT_EQ(ParseHandleValue(bad), nullptr) << testing::PrintToString(std::wstring(bad));
}

// Builds the expected block in the system layout: each entry ends with a NUL, and one more NUL
// closes the block.
std::wstring Block(std::initializer_list<const wchar_t*> entries) {
    std::wstring block;
    for (const wchar_t* e : entries) {
        block += e;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

TEST(CancelEvent, TheEnvironmentGetsExactlyOneEntry) {
    EXPECT_EQ(EnvironmentBlockWith(nullptr, L"LIRVO_CANCEL_EVENT", L"12"), Block({L"LIRVO_CANCEL_EVENT=12"}));
    // The lower-case entry is dropped and the new entry lands last, after B.
    EXPECT_EQ(EnvironmentBlockWith(Block({L"A=1", L"lirvo_cancel_event=9", L"B=2"}).c_str(), L"LIRVO_CANCEL_EVENT",
                                   L"12"),
              Block({L"A=1", L"B=2", L"LIRVO_CANCEL_EVENT=12"}));
    // A longer name with the same prefix, and an entry whose name starts with '=', must both
    // survive.
    EXPECT_EQ(EnvironmentBlockWith(Block({L"LIRVO_CANCEL_EVENTS=1", L"=C:=C:\\x"}).c_str(), L"LIRVO_CANCEL_EVENT",
                                   L"7"),
              Block({L"LIRVO_CANCEL_EVENTS=1", L"=C:=C:\\x", L"LIRVO_CANCEL_EVENT=7"}));
}

}  // namespace
