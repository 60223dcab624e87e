#include "install_probe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "forwarded_args.h"
#include "quote.h"
#include "testsupport.h"

namespace {

// --- Option values in the forwarded arguments -------------------------------------------

struct OptionCase {
    std::wstring text;
    std::wstring name;
    std::wstring expected;
};

TEST(FindOptionIn, MatchesWholeArgumentsAsTheEngineDoes) {
    const OptionCase cases[] = {
        {L"", L"--appid", L""},                                        // nothing at all
        {L"--trace", L"--appid", L""},                                 // no option
        {L"--APPID Foo", L"--appid", L""},                             // case matters
        {L"--appid Foo", L"--appid", L"Foo"},                          // one-word id
        {L"--appid Foo --trace", L"--appid", L"Foo"},                  // ends at the next space
        {L"--trace --appid   Foo", L"--appid", L"Foo"},                // several spaces skipped
        {L"--appid\tFoo", L"--appid", L"Foo"},                         // a tab separates too
        {L"--appid \"My App\" --trace", L"--appid", L"My App"},        // quoted id with a space
        {L"--appid \"Dir\\\\\"", L"--appid", L"Dir\\"},                // quoting undone: one backslash
        {L"--appid \"\"", L"--appid", L""},                            // empty quoted value
        {L"--trace --appid", L"--appid", L""},                         // last, nothing after
        {L"--appid   ", L"--appid", L""},                              // only spaces after
        {L"--appid=word rest", L"--appid", L""},                       // not the option the engine knows
        {L"--appidX", L"--appid", L""},                                // a longer argument is another one
        {L"--appidX Foo", L"--appid", L""},
        {L"x--appid Foo", L"--appid", L""},
        {L"--root \"D:\\x --appid inner\" --appid outer", L"--appid", L"outer"},  // inside a quoted value
        {L"--root --appid --appid real", L"--appid", L"real"},         // --root takes the next argument
        {L"--handoff --appid --appid real", L"--appid", L"real"},
        {L"--appid --root", L"--appid", L"--root"},                    // a value that looks like an option
        {L"--appid first --appid second", L"--appid", L"first"},       // first occurrence
        {L"--appid \"unterminated", L"--appid", L"unterminated"},      // quotes run to the end
        {L"--appid \"a\"b\"", L"--appid", L"ab"},                      // quotes join pieces of one argument
        {L"--root D:\\x", L"--root", L"D:\\x"},                        // any option by its name
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOptionIn(c.text, c.name), c.expected)
            << "text " << testing::PrintToString(c.text) << " name " << testing::PrintToString(c.name);
}

// Holds ForwardedArgs for one test and puts the previous value back.
class ForwardedArgsTest : public testing::Test {
protected:
    void SetUp() override { saved_ = ForwardedArgs; }
    void TearDown() override { ForwardedArgs = saved_; }

private:
    std::wstring saved_;
};

TEST_F(ForwardedArgsTest, ApplicationIdComesFromAppIdOrFallsBack) {
    struct Case {
        std::wstring forwarded;
        std::wstring option;  // what FindForwardedOption gives for --appid
        std::wstring id;
    };
    const Case cases[] = {
        {L"", L"", L"AI澜眸"},
        {L"--trace", L"", L"AI澜眸"},
        {L"--trace --appid", L"", L"AI澜眸"},
        {L"--appid \"\"", L"", L"AI澜眸"},
        {L"--appid Lirvo.Beta", L"Lirvo.Beta", L"Lirvo.Beta"},
        {L"--appid " + QuoteArgument(L"Two Words"), L"Two Words", L"Two Words"},
        {L"--appid " + QuoteArgument(L"Tail\\"), L"Tail\\", L"Tail\\"},
        {L"--appidX Other", L"", L"AI澜眸"},
        {L"--root " + QuoteArgument(L"D:\\a --appid Inner") + L" --appid Outer", L"Outer", L"Outer"},
    };
    for (const auto& c : cases) {
        ForwardedArgs = c.forwarded;
        EXPECT_EQ(FindForwardedOption(L"--appid"), c.option) << testing::PrintToString(c.forwarded);
        EXPECT_EQ(ApplicationId(), c.id) << testing::PrintToString(c.forwarded);
    }
}

// --- The uninstall entry of an earlier installation --------------------------------------

const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Entries under a name of this test run only; removed at the end.
class ProbeExistingInstallTest : public ForwardedArgsTest {
protected:
    void SetUp() override {
        ForwardedArgsTest::SetUp();
        base_ = L"LirvoProbeTest " + std::to_wstring(GetCurrentProcessId()) + L" " + std::to_wstring(GetTickCount());
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, (kUninstall + base_).c_str());
        ForwardedArgsTest::TearDown();
    }
    // Creates the entry for id (below this run's name) and points --appid at it.
    HKEY Entry(const std::wstring& id) {
        const std::wstring full = base_ + L"\\" + id;
        ForwardedArgs = L"--trace --appid " + QuoteArgument(full);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kUninstall + full).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    static void SetValue(HKEY key, DWORD type, const void* data, DWORD bytes) {
        ASSERT_EQ(RegSetValueExW(key, L"InstallLocation", 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetText(HKEY key, DWORD type, const std::wstring& text) {
        SetValue(key, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    std::wstring base_;
};

TEST_F(ProbeExistingInstallTest, ReturnsStringValuesAsStored) {
    SetText(Entry(L"sz"), REG_SZ, L"D:\\Apps\\澜眸");
    EXPECT_EQ(ProbeExistingInstall(), L"D:\\Apps\\澜眸");

    SetText(Entry(L"expand"), REG_EXPAND_SZ, L"%LOCALAPPDATA%\\AiLirvo");
    EXPECT_EQ(ProbeExistingInstall(), L"%LOCALAPPDATA%\\AiLirvo");

    SetText(Entry(L"with space"), REG_SZ, L"E:\\With Space");  // id quoted in ForwardedArgs
    EXPECT_EQ(ProbeExistingInstall(), L"E:\\With Space");

    const std::wstring longest(4095, L'x');  // 8192 bytes with its NUL: exactly the buffer
    SetText(Entry(L"longest"), REG_SZ, longest);
    EXPECT_EQ(ProbeExistingInstall(), longest);

    // Stored without a terminating NUL: the text ends where the stored bytes end.
    const std::wstring unterminated(4095, L'y');
    SetValue(Entry(L"unterminated"), REG_SZ, unterminated.data(), 8190);
    EXPECT_EQ(ProbeExistingInstall(), unterminated);
    SetValue(Entry(L"short unterminated"), REG_EXPAND_SZ, L"C:\\NoNul", 16);
    EXPECT_EQ(ProbeExistingInstall(), L"C:\\NoNul");
}

TEST_F(ProbeExistingInstallTest, TreatsUnusableValuesAsNoInstallation) {
    const DWORD number = 42;
    SetValue(Entry(L"dword"), REG_DWORD, &number, sizeof(number));
    EXPECT_EQ(ProbeExistingInstall(), L"");

    SetText(Entry(L"empty"), REG_SZ, L"");
    EXPECT_EQ(ProbeExistingInstall(), L"");

    SetText(Entry(L"too large"), REG_SZ, std::wstring(4096, L'z'));  // 8194 bytes with its NUL
    EXPECT_EQ(ProbeExistingInstall(), L"");

    SetValue(Entry(L"binary"), REG_BINARY, L"C:\\B", 10);
    EXPECT_EQ(ProbeExistingInstall(), L"");

    RegCloseKey(Entry(L"no value"));
    EXPECT_EQ(ProbeExistingInstall(), L"");

    ForwardedArgs = L"--appid " + QuoteArgument(base_ + L"\\no such key");
    EXPECT_EQ(ProbeExistingInstall(), L"");
}

TEST_F(ProbeExistingInstallTest, ReadsOnlyTheEntryNamedByTheId) {
    SetText(Entry(L"one"), REG_SZ, L"C:\\One");
    SetText(Entry(L"two"), REG_SZ, L"C:\\Two");
    ForwardedArgs = L"--appid " + QuoteArgument(base_ + L"\\one");
    EXPECT_EQ(ProbeExistingInstall(), L"C:\\One");
    ForwardedArgs = L"--appid " + QuoteArgument(base_ + L"\\two") + L" --trace";
    EXPECT_EQ(ProbeExistingInstall(), L"C:\\Two");
}

// --- File versions ----------------------------------------------------------------------

TEST(FileVersionText, ReadsTheFixedFileVersion) {
    const std::wstring tests = testsupport::TestsDir();
    struct Case {
        std::wstring path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {tests + L"\\version_2_5_31_7.exe", L"2.5.31"},
        {tests + L"\\version_0_0_0_0.exe", L"0.0.0"},   // product version 9.8.7.6 is not used
        {tests + L"\\fake_engine_cwd.exe", L""},        // no version resource
        {tests + L"\\no such file.exe", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileVersionText(c.path), c.expected) << testing::PrintToString(c.path);
}

}  // namespace
