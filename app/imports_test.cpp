// The wizard runs from a Downloads folder where anyone's files can lie beside it.
// Every DLL its import table names must be one the loader takes from KnownDLLs,
// never from the application folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pe_imports.h"
#include "testsupport.h"

namespace {

// The wizard, and the engine that lies beside it in the unpacked release package.
class Imports : public testing::TestWithParam<const wchar_t*> {};

TEST_P(Imports, NameOnlyKnownDlls) {
    std::string image;
    ASSERT_TRUE(testsupport::ReadBytes(testsupport::BuildPath(GetParam()), image));
    std::vector<std::string> dlls;
    std::string error;
    ASSERT_TRUE(ReadImportedDlls(image, dlls, error)) << error;
    ASSERT_FALSE(dlls.empty());

    const std::set<std::string> known = {"kernel32.dll", "user32.dll",   "gdi32.dll",   "advapi32.dll",
                                         "shell32.dll",  "ole32.dll",    "oleaut32.dll", "shlwapi.dll",
                                         "comdlg32.dll", "msvcrt.dll",   "ntdll.dll",   "imm32.dll",
                                         "rpcrt4.dll",   "ws2_32.dll",   "combase.dll", "sechost.dll"};
    for (std::string dll : dlls) {
        std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
        EXPECT_TRUE(known.count(dll)) << dll << " is imported but is not a KnownDLL";
    }
    // The two that must come from the system directory at the point of use.
    for (const auto& dll : dlls) {
        EXPECT_NE(_stricmp(dll.c_str(), "comctl32.dll"), 0);
        EXPECT_NE(_stricmp(dll.c_str(), "version.dll"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedPrograms, Imports,
                         testing::Values(L"dist\\AILirvoSetup.exe", L"product\\lirvo-setup.exe"));

TEST(ReadImportedDlls, RejectsWhatIsNotAnImage) {
    std::vector<std::string> dlls;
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
