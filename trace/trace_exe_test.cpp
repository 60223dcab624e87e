// The trace log as the built wizard writes it, started the way a user or script would.
#include <gtest/gtest.h>

#include <regex>

#include "testsupport.h"

using testsupport::TempDir;

namespace {

// A private copy of the wizard, so the log's exe-folder fallback lands in a test folder
// and no engine lies beside it.
struct WizardCopy {
    // Declared before exe so the folder exists when exe is built from it, since members are
    // initialized in declaration order.
    TempDir dir{L"trexe"};
    std::wstring exe = dir / L"AILirvoSetup.exe";
    // A failed copy is only recorded and does not stop the constructor, so the test goes on and
    // fails later at its own checks.
    WizardCopy() { EXPECT_TRUE(testsupport::CopyTo(testsupport::BuildPath(L"dist\\AILirvoSetup.exe"), exe)); }
    testsupport::RunResult Run(const std::wstring& args, testsupport::RunOptions options) {
        auto r = testsupport::Run(testsupport::Arg(exe) + L" " + args, options);
        // Each run must have started and finished within the options' limit. The result is
        // returned either way so the test can make its own checks.
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        return r;
    }
};

// Reads a log and checks its first line is the begin line for the given folder.
void ExpectBeginLine(const std::wstring& log, const std::wstring& exeFolder) {
    std::string text;
    ASSERT_TRUE(testsupport::ReadBytes(log, text)) << testsupport::Utf8(log);
    auto lines = testsupport::Lines(text);
    ASSERT_FALSE(lines.empty());
    std::smatch m;
    // The first line must read "t=<digits> begin pid=<digits> exe=<rest>". Group 3 is the folder
    // the wizard runs from, and group 2 its process id, which must not be "0".
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(R"(t=(\d+) begin pid=(\d+) exe=(.*))"))) << lines[0];
    EXPECT_EQ(m[3].str(), testsupport::Utf8(exeFolder));
    EXPECT_NE(m[2].str(), "0");
}

TEST(TraceLogFile, NoFileWithoutTheSwitchEvenWhenLirvoLogIsSet) {
    WizardCopy w;
    TempDir logs{L"trlog"};
    const std::wstring log = logs / L"never.log";
    // A file already sits at the LIRVO_LOG path, to show that a run without the switch neither
    // writes to it nor truncates it.
    ASSERT_TRUE(testsupport::WriteBytes(log, "keep me"));
    // LOCALAPPDATA points into the test folder, so an AILirvo fallback folder, if one were made,
    // would show up there.
    w.Run(L"--engine-check", {.env = {{L"LIRVO_LOG", log}, {L"LOCALAPPDATA", logs.path()}}});
    std::string text;
    ASSERT_TRUE(testsupport::ReadBytes(log, text));
    EXPECT_EQ(text, "keep me");  // not truncated either
    EXPECT_FALSE(testsupport::Exists(logs / L"AILirvo"));
    EXPECT_FALSE(testsupport::Exists(w.dir / L"lirvo_trace.log"));
}

TEST(TraceLogFile, LirvoLogNamesTheFileAndASecondRunReplacesIt) {
    WizardCopy w;
    TempDir logs{L"trlog"};
    // The name has non-ASCII characters and a space, to show that the path from the variable
    // reaches the file intact.
    const std::wstring log = logs / L"日志 one.log";
    w.Run(L"--engine-check --TRACE", {.env = {{L"LIRVO_LOG", log}}});
    ExpectBeginLine(log, w.dir.path());
    std::string first;
    ASSERT_TRUE(testsupport::ReadBytes(log, first));
    // Appends a marker line by hand. The second run, with the switch in lower case, must start the
    // file afresh, so the marker is gone.
    ASSERT_TRUE(testsupport::WriteBytes(log, first + "t=1 marker of the earlier run\n"));
    w.Run(L"--engine-check --trace", {.env = {{L"LIRVO_LOG", log}}});
    std::string second;
    ASSERT_TRUE(testsupport::ReadBytes(log, second));
    EXPECT_EQ(second.find("marker of the earlier run"), std::string::npos);
    ExpectBeginLine(log, w.dir.path());
}

TEST(TraceLogFile, LirvoLogInAMissingFolderGivesNoLog) {
    WizardCopy w;
    TempDir logs{L"trlog"};
    const std::wstring log = logs / L"missing\\trace.log";
    // The log would go into a folder that does not exist. No folder is made for a LIRVO_LOG path,
    // so no log appears.
    auto r = w.Run(L"--engine-check --trace", {.env = {{L"LIRVO_LOG", log}}});
    EXPECT_FALSE(testsupport::Exists(log));
    EXPECT_FALSE(testsupport::Exists(logs / L"missing"));
    EXPECT_NE(r.output.find("INSTALLER engine="), std::string::npos);  // the run itself goes on
}

TEST(TraceLogFile, EmptyLirvoLogFallsBackToLocalAppDataAndCreatesTheFolder) {
    WizardCopy w;
    TempDir local{L"trlocal"};
    const std::wstring base = local / L"深 层\\Local";
    // An empty LIRVO_LOG counts as unset. The log goes to LOCALAPPDATA\AILirvo, which the run must
    // create, even under a path with non-ASCII characters and a space.
    w.Run(L"--trace --engine-check", {.env = {{L"LIRVO_LOG", L""}, {L"LOCALAPPDATA", base}}});
    ExpectBeginLine(base + L"\\AILirvo\\lirvo_trace.log", w.dir.path());
}

TEST(TraceLogFile, WithoutEitherVariableTheLogLiesBesideTheExe) {
    WizardCopy w;
    // std::nullopt removes both variables from the child's environment, which leaves only the exe
    // folder.
    w.Run(L"--engine-check --trace", {.env = {{L"LIRVO_LOG", std::nullopt}, {L"LOCALAPPDATA", std::nullopt}}});
    ExpectBeginLine(w.dir / L"lirvo_trace.log", w.dir.path());
}

}  // namespace
