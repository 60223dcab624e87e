/*
 * Table checks for EntryBelongsTo and CommandProgram. An entry counts as ours only when both the
 * location and the command's program match the root, ignoring case and a trailing separator.
 * CommandProgram is checked on quoted, space-indented, unclosed and empty command lines.
 */
#include "entry_owner.h"

#include <gtest/gtest.h>

using namespace lirvosetup;

TEST(EntryOwner, OnlyOurEngineInThatRootOwnsTheEntry) {
    const std::wstring root = L"C:\\Users\\u\\AppData\\Local\\Programs\\AiLirvo";
    // The command line our engine's entry carries: the quoted engine path in the root, then its
    // arguments.
    const std::wstring ours = L"\"" + root + L"\\lirvo-setup.exe\" --uninstall --root \"" + root + L"\"";
    struct Case {
        const wchar_t* what;
        std::wstring location;
        std::wstring command;
        std::wstring root;
        bool ours;
    };
    // Only the first three cases are ours. Each of the others breaks one condition: no location, a
    // different location, a different program in the same root, our engine name in another folder,
    // no command, or an msiexec command.
    const Case cases[] = {
        {L"ours", root, ours, root, true},
        {L"ours, other case and a trailing separator", L"c:\\users\\U\\appdata\\local\\programs\\ailirvo\\",
         L"\"C:\\USERS\\u\\AppData\\Local\\Programs\\AiLirvo\\LIRVO-SETUP.EXE\" --uninstall --interactive", root, true},
        {L"ours, unquoted", L"D:\\Apps", L"D:\\Apps\\lirvo-setup.exe --uninstall --root D:\\Apps", L"D:\\Apps", true},
        {L"no location", L"", ours, root, false},
        {L"another location", L"C:\\Other", ours, root, false},
        {L"another program in the same root", root, L"\"" + root + L"\\uninst.exe\" /S", root, false},
        {L"our engine name elsewhere", root, L"\"C:\\Other\\lirvo-setup.exe\" --uninstall", root, false},
        {L"no command", root, L"", root, false},
        {L"msiexec", root, L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}", root, false},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryBelongsTo(c.location, c.command, c.root), c.ours) << c.what;
}

TEST(EntryOwner, CommandProgram) {
    EXPECT_EQ(CommandProgram(L"\"C:\\a b\\x.exe\" --y"), L"C:\\a b\\x.exe");
    EXPECT_EQ(CommandProgram(L"  C:\\ab\\x.exe --y"), L"C:\\ab\\x.exe");
    // An unclosed quote does not fail; the program runs to the end of the line.
    EXPECT_EQ(CommandProgram(L"\"C:\\unclosed"), L"C:\\unclosed");
    EXPECT_EQ(CommandProgram(L""), L"");
}
