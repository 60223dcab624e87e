// The wizard runs from a Downloads folder where anyone's files can lie beside it. The
// loader resolves a program's import table, and the imports of each DLL it names, before
// the program's first line can restrict where DLLs come from. So the import table names only
// DLLs the loader takes from KnownDLLs and that bring no other DLL along; the windowing,
// shell, COM and shell-light-weight libraries are delay-loaded, after SetDefaultDllDirectories.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pe_imports.h"
#include "testsupport.h"

namespace {

std::set<std::string> Lower(const std::vector<std::string>& names) {
    std::set<std::string> lower;
    for (std::string name : names) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
        lower.insert(name);
    }
    return lower;
}

ImportedDlls ImportsOf(const std::wstring& relative) {
    std::string image;
    EXPECT_TRUE(testsupport::ReadBytes(testsupport::BuildPath(relative), image)) << testsupport::Utf8(relative);
    ImportedDlls dlls;
    std::string error;
    EXPECT_TRUE(ReadImportedDlls(image, dlls, error)) << error;
    return dlls;
}

// The wizard, and the engine that lies beside it in the unpacked release package.
class Imports : public testing::TestWithParam<const wchar_t*> {};

TEST_P(Imports, LoadOnlyKnownDllsWithTheImageAndTheRestOnFirstUse) {
    const ImportedDlls dlls = ImportsOf(GetParam());
    const std::set<std::string> direct = Lower(dlls.direct), delayed = Lower(dlls.delayed);
    ASSERT_FALSE(direct.empty());

    const std::set<std::string> withTheImage = {"kernel32.dll", "advapi32.dll", "msvcrt.dll", "ntdll.dll"};
    const std::set<std::string> onFirstUse = {"user32.dll",  "gdi32.dll",    "shell32.dll", "ole32.dll",
                                              "oleaut32.dll", "shlwapi.dll", "comdlg32.dll", "userenv.dll"};
    for (const auto& dll : direct) {
        EXPECT_TRUE(withTheImage.count(dll)) << dll << " is in the import table: it loads before the program runs";
    }
    for (const auto& dll : delayed) EXPECT_TRUE(onFirstUse.count(dll)) << dll << " is delay-loaded";
    // Both programs use the shell (known folders, shortcuts) and windows (the wizard, the
    // engine's message boxes): delay-loaded, so a run that needs neither does not load them.
    EXPECT_TRUE(delayed.count("shell32.dll"));
    EXPECT_TRUE(delayed.count("user32.dll"));
    // Not on the KnownDLLs list: loaded at the point of use, from the system directory only.
    for (const char* dll : {"comctl32.dll", "version.dll", "uxtheme.dll", "shcore.dll"}) {
        EXPECT_FALSE(direct.count(dll)) << dll;
        EXPECT_FALSE(delayed.count(dll)) << dll;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedPrograms, Imports,
                         testing::Values(L"dist\\AILirvoSetup.exe", L"product\\lirvo-setup.exe"));

// The reader tells the two tables apart: a test program links shell32 the ordinary way.
TEST(ReadImportedDlls, TellsTheImportTableFromTheDelayImports) {
    const ImportedDlls plain = ImportsOf(L"tests\\echo_engine.exe");
    EXPECT_TRUE(Lower(plain.direct).count("shell32.dll"));
    EXPECT_TRUE(plain.delayed.empty());
    const ImportedDlls wizard = ImportsOf(L"dist\\AILirvoSetup.exe");
    EXPECT_FALSE(Lower(wizard.direct).count("shell32.dll"));
    EXPECT_TRUE(Lower(wizard.delayed).count("shell32.dll"));
}

TEST(ReadImportedDlls, RejectsWhatIsNotAnImage) {
    ImportedDlls dlls;
    std::string error;
    EXPECT_FALSE(ReadImportedDlls("", dlls, error));
    EXPECT_FALSE(ReadImportedDlls("MZ", dlls, error));
    std::string fake(512, '\0');
    fake[0] = 'M';
    fake[1] = 'Z';
    fake[0x3c] = static_cast<char>(0x80);  // e_lfanew points at no "PE\0\0"
    EXPECT_FALSE(ReadImportedDlls(fake, dlls, error));
}

}  // namespace
