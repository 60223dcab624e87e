/*
 * Tests the default-root query in three layers: ExtractDefaultRoot on fixed texts,
 * RunDefaultRootQuery against test engines steered by environment variables, and QueryDefaultRoot
 * run inside a probe program copied into temporary folders, with the engine placed beside it or
 * packed into its payload. The probe prints ROOT= and STAGED= lines, which RunProbe reads back.
 */
#include "default_root.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload.h"
#include "payload_build.h"
#include "testsupport.h"

namespace {

using testsupport::TestsDir;

// --- Reading the value out of the engine's output -------------------------------------

struct ExtractCase {
    const wchar_t* what;
    std::wstring output;
    std::wstring expected;
};

TEST(ExtractDefaultRoot, TakesTheValueBehindTheFirstKey) {
    // The key is matched case-sensitively anywhere in the text and the value is not trimmed; only
    // the first match counts, and a key that is broken counts as absent.
    const ExtractCase cases[] = {
        {L"CR LF ends the value", L"SETUP DEFAULT_ROOT=C:\\Users\\me\\AiLirvo\r\n", L"C:\\Users\\me\\AiLirvo"},
        {L"LF alone ends it", L"SETUP DEFAULT_ROOT=C:\\A\nmore\n", L"C:\\A"},
        {L"a lone CR ends it", L"SETUP DEFAULT_ROOT=C:\\A\rB", L"C:\\A"},
        {L"last output without a line end", L"start\nSETUP DEFAULT_ROOT=D:\\澜眸 目录", L"D:\\澜眸 目录"},
        {L"key after other text on its line", L"log: SETUP DEFAULT_ROOT=E:\\X\r\n", L"E:\\X"},
        {L"key glued to other text", L"xxSETUP DEFAULT_ROOT=E:\\Y", L"E:\\Y"},
        {L"first of two keys wins", L"SETUP DEFAULT_ROOT=first\nSETUP DEFAULT_ROOT=second\n", L"first"},
        {L"spaces stay", L"SETUP DEFAULT_ROOT=  C:\\Spaced  \r\n", L"  C:\\Spaced  "},
        {L"quotes stay", L"SETUP DEFAULT_ROOT=\"C:\\Q\"\n", L"\"C:\\Q\""},
        {L"key with nothing after it", L"SETUP DEFAULT_ROOT=\r\n", L""},
        {L"key at the very end", L"SETUP DEFAULT_ROOT=", L""},
        {L"no output", L"", L""},
        {L"only other lines", L"hello\r\nworld\r\n", L""},
        {L"key in other case", L"setup default_root=C:\\A\n", L""},
        {L"key without its equals sign", L"SETUP DEFAULT_ROOT C:\\A\n", L""},
        {L"key broken by a line end", L"SETUP DEFAULT_\nROOT=C:\\A\n", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractDefaultRoot(c.output), c.expected) << c.what;
}

// --- Running a stand-in engine ----------------------------------------------------------

// Sets the stand-in's variables for one run; this process's environment is what the
// child inherits. Every variable is removed again afterwards.
class RunDefaultRootQueryTest : public testing::Test {
protected:
    // A failed set stops the test; each name is recorded so that TearDown removes it even when a
    // later assertion fails.
    void Set(const wchar_t* name, const std::wstring& value) {
        ASSERT_TRUE(SetEnvironmentVariableW(name, value.c_str()));
        set_.push_back(name);
    }
    void TearDown() override {
        // Setting a variable to nullptr deletes it, so the next test's engine inherits none of
        // these values.
        for (const wchar_t* name : set_) SetEnvironmentVariableW(name, nullptr);
    }
    static std::wstring PrintEngine() { return TestsDir() + L"\\fake_engine_print.exe"; }

private:
    // Every name passed to Set is a string literal, so keeping the pointers is enough.
    std::vector<const wchar_t*> set_;
};

struct RunCase {
    const wchar_t* what;
    std::wstring text;
    const wchar_t* stream;
    const wchar_t* exitCode;
    std::wstring expected;
};

TEST_F(RunDefaultRootQueryTest, ReadsTheKeyFromEitherStreamWhateverTheExitCode) {
    // The key is read from stdout or stderr alike, and the exit code does not matter: code 7 after
    // the key still yields the value.
    const RunCase cases[] = {
        {L"stdout, CR LF", L"SETUP DEFAULT_ROOT=C:\\Users\\测试\\AiLirvo\r\n", L"stdout", L"0", L"C:\\Users\\测试\\AiLirvo"},
        {L"stderr", L"SETUP DEFAULT_ROOT=C:\\Err\r\n", L"stderr", L"0", L"C:\\Err"},
        {L"failing exit after the key", L"SETUP DEFAULT_ROOT=C:\\Failed\r\nerror\r\n", L"stdout", L"7", L"C:\\Failed"},
        {L"clean exit without the key", L"nothing here\r\n", L"stdout", L"0", L""},
        {L"key with nothing after it", L"SETUP DEFAULT_ROOT=\r\n", L"stdout", L"0", L""},
        {L"no output at all", L"", L"stdout", L"0", L""},
        {L"key inside a line, no line end", L"note SETUP DEFAULT_ROOT= D:\\x ", L"stderr", L"3", L" D:\\x "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
        // Each case sets all three variables again, so nothing of an earlier case carries over.
        Set(L"LIRVO_FAKE_OUT", c.text);
        Set(L"LIRVO_FAKE_STREAM", c.stream);
        Set(L"LIRVO_FAKE_EXIT", c.exitCode);
        EXPECT_EQ(RunDefaultRootQuery(PrintEngine(), TestsDir()), c.expected);
    }
}

TEST_F(RunDefaultRootQueryTest, JoinsReadsBeforeConvertingACharacterSplitAcrossThem) {
    // "澜" occupies bytes 2047..2049, and the stand-in pauses after byte 2048, so the
    // first read ends inside the character. More than two pipe buffers follow.
    const std::string prefix = "SETUP DEFAULT_ROOT=C:\\";
    // prefix is 22 bytes, so 2025 letters bring the text to 2047 bytes, and 澜, three bytes in
    // UTF-8, begins at byte 2047.
    const std::wstring filler(2047 - prefix.size(), L'a');
    const std::wstring value = L"C:\\" + filler + L"澜眸\\end";
    // The value ends at the CR LF, so this tail is read but never becomes part of the result.
    const std::wstring tail(9000, L'z');
    Set(L"LIRVO_FAKE_OUT", L"SETUP DEFAULT_ROOT=" + value + L"\r\n" + tail + L"\n");
    Set(L"LIRVO_FAKE_SPLIT", L"2048");
    EXPECT_EQ(RunDefaultRootQuery(PrintEngine(), TestsDir()), value);
}

TEST_F(RunDefaultRootQueryTest, UsesWhatWasPrintedWhenTheEngineStaysAfterClosingItsOutput) {
    // The engine keeps running after it has closed its output, as the test's name says; the value
    // must still come from what it printed.
    Set(L"LIRVO_FAKE_OUT", L"SETUP DEFAULT_ROOT=C:\\Linger\r\n");
    Set(L"LIRVO_FAKE_LINGER", L"2000");
    EXPECT_EQ(RunDefaultRootQuery(PrintEngine(), TestsDir()), L"C:\\Linger");
}

TEST_F(RunDefaultRootQueryTest, QuotesAnEnginePathWithSpaces) {
    // The stand-in answers only when its command line splits into itself and the switch.
    testsupport::TempDir dir(L"engine");
    // Both the folder and the file name contain a space, and the folder has non-ASCII text, so an
    // unquoted path would split.
    const std::wstring folder = dir / L"安装 程序";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring engine = folder + L"\\fake engine.exe";
    ASSERT_TRUE(testsupport::CopyTo(PrintEngine(), engine));
    Set(L"LIRVO_FAKE_OUT", L"SETUP DEFAULT_ROOT=C:\\Spaced\n");
    EXPECT_EQ(RunDefaultRootQuery(engine, folder), L"C:\\Spaced");
}

TEST(RunDefaultRootQuery, RunsTheEngineInTheGivenDirectory) {
    testsupport::TempDir dir(L"cwd");
    const std::wstring folder = dir / L"工作 目录";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // fake_engine_cwd.exe reports its working directory as the root, so the result shows where it
    // ran.
    EXPECT_EQ(RunDefaultRootQuery(TestsDir() + L"\\fake_engine_cwd.exe", folder), folder);
}

TEST(RunDefaultRootQuery, GivesNothingWhenTheEngineCannotStart) {
    testsupport::TempDir dir(L"missing");
    // No engine file exists there, so the start fails and the result is simply empty.
    EXPECT_EQ(RunDefaultRootQuery(dir / L"lirvo-setup.exe", dir.path()), L"");
}

// --- Where the engine runs --------------------------------------------------------------

TEST(DefaultRootWorkingDirectory, IsTheStagingDirectoryElseOurOwnFolder) {
    // PayloadState is global, so its staging directory is saved and restored around the check.
    const std::wstring saved = PayloadState.stagedDir;
    PayloadState.stagedDir.clear();
    // With nothing staged, the folder is the test program's own, which is TestsDir here.
    EXPECT_EQ(DefaultRootWorkingDirectory(), TestsDir());
    PayloadState.stagedDir = L"C:\\Temp\\lirvo_stage_1";
    EXPECT_EQ(DefaultRootWorkingDirectory(), L"C:\\Temp\\lirvo_stage_1");
    PayloadState.stagedDir = saved;
}

// --- The whole query, from a program placed where the test wants it ----------------------

struct ProbeOutput {
    bool answered = false;  // the probe ran to its end and printed its ROOT line
    // The text after ROOT=, converted to UTF-16.
    std::wstring root;
    // The probe's staging directory; empty when it staged nothing.
    std::wstring staged;
};

ProbeOutput RunProbe(const std::wstring& probe) {
    // The probe must start and exit with 0; its output is scanned line by line, and the last ROOT=
    // or STAGED= line wins.
    testsupport::RunResult run = testsupport::Run(testsupport::Arg(probe));
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    ProbeOutput out;
    for (const std::string& line : testsupport::Lines(run.output)) {
        if (line.rfind("ROOT=", 0) == 0) {
            out.answered = true;
            out.root = testsupport::Utf16(line.substr(5));
        }
        if (line.rfind("STAGED=", 0) == 0) out.staged = testsupport::Utf16(line.substr(7));
    }
    return out;
}

TEST(QueryDefaultRoot, RunsASiblingEngineInTheWizardsFolder) {
    testsupport::TempDir dir(L"sibling");
    const std::wstring folder = dir / L"向导 目录";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The probe is copied with the engine beside it as lirvo-setup.exe, so the sibling engine is
    // found and reports the probe's folder as its root.
    ASSERT_TRUE(testsupport::CopyTo(TestsDir() + L"\\default_root_probe.exe", folder + L"\\probe.exe"));
    ASSERT_TRUE(testsupport::CopyTo(TestsDir() + L"\\fake_engine_cwd.exe", folder + L"\\lirvo-setup.exe"));
    const ProbeOutput out = RunProbe(folder + L"\\probe.exe");
    EXPECT_TRUE(out.answered);
    EXPECT_EQ(out.root, folder);
    // Nothing was staged, since the engine was found beside the probe.
    EXPECT_EQ(out.staged, L"");
}

TEST(QueryDefaultRoot, RunsAPayloadEngineInTheStagingDirectory) {
    testsupport::TempDir dir(L"payload");
    const std::wstring probe = dir / L"probe.exe";
    ASSERT_TRUE(testsupport::CopyTo(TestsDir() + L"\\default_root_probe.exe", probe));
    std::string engine;
    ASSERT_TRUE(testsupport::ReadBytes(TestsDir() + L"\\fake_engine_cwd.exe", engine));
    std::string payload, error;
    // The engine and a second file are packed and written into the probe's copy as RCDATA resource
    // 301.
    ASSERT_TRUE(BuildPayload({{"lirvo-setup.exe", engine}, {"readme.txt", "text"}}, payload, error)) << error;
    ASSERT_TRUE(testsupport::ReplaceRcData(probe, 301, payload));

    const ProbeOutput out = RunProbe(probe);
    ASSERT_NE(out.staged, L"");
    // The engine ran in the staging directory rather than in the probe's folder.
    EXPECT_EQ(out.root, out.staged);
    EXPECT_NE(out.root, dir.path());
    EXPECT_FALSE(testsupport::Exists(out.staged)) << "the probe removes its staging directory";
}

TEST(QueryDefaultRoot, IsEmptyWithoutAnEngine) {
    // No engine beside the probe and no payload inside it.
    testsupport::TempDir dir(L"noengine");
    const std::wstring probe = dir / L"probe.exe";
    ASSERT_TRUE(testsupport::CopyTo(TestsDir() + L"\\default_root_probe.exe", probe));
    const ProbeOutput out = RunProbe(probe);
    // The probe still answers, with an empty root and no staging, when no engine can be found.
    EXPECT_TRUE(out.answered);
    EXPECT_EQ(out.root, L"");
    EXPECT_EQ(out.staged, L"");
}

}  // namespace
