// Registry writes of an install against a scratch key of the current user.
#include "reg_ops.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

namespace {

class RegOpsTest : public testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str()); }

    DWORD ReadDword(const std::wstring& key, const wchar_t* name) {
        DWORD value = 0, size = sizeof(value);
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size),
                  ERROR_SUCCESS);
        return value;
    }

    const std::wstring base_ = L"Software\\LirvoRegOpsTest_" + std::to_wstring(GetCurrentProcessId());
};

// Several values through one opened key are journalled exactly as one call per value was:
// the created levels first, then one entry per value, so that a rollback takes each back.
TEST_F(RegOpsTest, SeveralValuesOfOneKeyAreJournalledOneByOne) {
    const std::wstring key = base_ + L"\\Uninstall\\AppId";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, base_.c_str(), nullptr, REG_SZ, L"x", 4), ERROR_SUCCESS);
    UndoLog earlier;
    ASSERT_EQ(SetRegString(key, L"DisplayName", L"earlier", earlier), ERROR_SUCCESS);
    earlier.Commit();

    UndoLog log;
    size_t failed = 99;
    ASSERT_EQ(SetRegValues(key,
                           {RegValue::String(L"DisplayName", L"AI 澜眸"), RegValue::Dword(L"NoModify", 1),
                            RegValue::String(L"", L"default")},
                           log, failed),
              ERROR_SUCCESS);
    EXPECT_EQ(failed, 3u);
    EXPECT_EQ(log.Size(), 3u);  // the key was there: one entry per value
    std::wstring text;
    EXPECT_TRUE(ReadRegString(key, L"DisplayName", text));
    EXPECT_EQ(text, L"AI 澜眸");
    EXPECT_TRUE(ReadRegString(key, L"", text));
    EXPECT_EQ(text, L"default");
    EXPECT_EQ(ReadDword(key, L"NoModify"), 1u);

    EXPECT_TRUE(log.Rollback().empty());
    EXPECT_TRUE(ReadRegString(key, L"DisplayName", text));
    EXPECT_EQ(text, L"earlier");
    EXPECT_FALSE(ReadRegString(key, L"", text));
    DWORD size = 0;
    EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"NoModify", RRF_RT_ANY, nullptr, nullptr, &size),
              ERROR_SUCCESS);
}

TEST_F(RegOpsTest, CreatedLevelsAreJournalledOnceAndRemovedOnRollback) {
    const std::wstring key = base_ + L"\\a\\b";
    UndoLog log;
    size_t failed = 0;
    ASSERT_EQ(SetRegValues(key, {RegValue::String(L"", L"v"), RegValue::String(L"ThreadingModel", L"Apartment")},
                           log, failed),
              ERROR_SUCCESS);
    EXPECT_EQ(log.Size(), 5u);  // base_, a, b, then the two values
    EXPECT_TRUE(RegKeyExists(key));
    EXPECT_TRUE(log.Rollback().empty());
    EXPECT_FALSE(RegKeyExists(base_));
}

// An expandable string comes as stored when asked so, else expanded with this process's
// environment.
TEST_F(RegOpsTest, ReadsAnExpandableStringUnexpandedOnlyWhenAsked) {
    const wchar_t stored[] = L"%LIRVO_REGOPS_TEST%\\Local";
    SetEnvironmentVariableW(L"LIRVO_REGOPS_TEST", L"C:\\Expanded");
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, base_.c_str(), L"Folder", REG_EXPAND_SZ, stored, sizeof(stored)),
              ERROR_SUCCESS);
    std::wstring text = L"stale";
    EXPECT_TRUE(ReadRegString(base_, L"Folder", text, true));
    EXPECT_EQ(text, stored);
    EXPECT_TRUE(ReadRegString(base_, L"Folder", text));
    EXPECT_EQ(text, L"C:\\Expanded\\Local");
    EXPECT_FALSE(ReadRegString(base_, L"Missing", text, true));
    EXPECT_EQ(text, L"");
    SetEnvironmentVariableW(L"LIRVO_REGOPS_TEST", nullptr);
}

TEST_F(RegOpsTest, NoValuesTouchesNothing) {
    UndoLog log;
    size_t failed = 7;
    EXPECT_EQ(SetRegValues(base_ + L"\\a", {}, log, failed), ERROR_SUCCESS);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_FALSE(RegKeyExists(base_));
}

}  // namespace
