// Console modes of the built wizard: --engine-check and the passthrough, run as a
// script would run them, with small stand-in engines.
#include "console_mode.h"

#include <gtest/gtest.h>

#include <regex>

#include "payload_build.h"
#include "testsupport.h"

using testsupport::Arg;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// The built wizard and the echo engine that each Wizard copies. The echo engine prints its
// arguments as "ARG n value" lines, as the passthrough tests expect.
const std::wstring kRealWizard = testsupport::BuildPath(L"dist\\AILirvoSetup.exe");
const std::wstring kEchoEngine = testsupport::BuildPath(L"tests\\echo_engine.exe");

// A copy of the wizard in its own folder, optionally with an engine beside it and a
// payload of our choosing; its staging goes to a private temporary folder.
class Wizard {
public:
    explicit Wizard(const std::wstring& built = kRealWizard) { EXPECT_TRUE(testsupport::CopyTo(built, exe)); }
    // The engine name beside the wizard, which makes the check report source=sibling.
    void PutSiblingEngine() { ASSERT_TRUE(testsupport::CopyTo(kEchoEngine, dir / L"lirvo-setup.exe")); }
    // Rewrites resource 301 of the copied wizard in place; the tests below put malformed or
    // rebuilt payloads there.
    void SetPayload(const std::string& bytes) { ASSERT_TRUE(testsupport::ReplaceRcData(exe, 301, bytes)); }
    // A payload that carries the echo engine as lirvo-setup.exe.
    void SetEchoPayload(bool breakEngineCrc = false) {
        std::string engine;
        ASSERT_TRUE(testsupport::ReadBytes(kEchoEngine, engine));
        std::string bytes, error;
        ASSERT_TRUE(BuildPayload({{"lirvo.exe", "viewer"}, {"lirvo-setup.exe", engine}, {"使用说明.txt", "说明"}},
                                 bytes, error))
            << error;
        // Flipping the low bit makes the computed and stored CRCs differ in exactly that bit,
        // which BadChecksumIsReportedAndTraced checks with an XOR of 1.
        if (breakEngineCrc) bytes[24 + 80 + 68] ^= 0x01;  // entry 2's stored CRC
        SetPayload(bytes);
    }
    // TMP and TEMP point at the private folder, so staging lands there. The arguments follow the
    // quoted program path, with a separating space only when they are not empty.
    RunResult Run(const std::wstring& args, RunOptions options = {}) {
        options.env.push_back({L"TMP", temp.path()});
        options.env.push_back({L"TEMP", temp.path()});
        auto r = testsupport::Run(Arg(exe) + (args.empty() ? L"" : L" " + args), options);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        return r;
    }
    // Nothing may be left in the private temporary folder after a run.
    bool TempIsEmpty() const { return testsupport::IsEmptyDir(temp.path()); }

    // The folder name holds a space and CJK characters, so every run passes such a path through
    // quoting and UTF-8 output.
    TempDir dir{L"wiz 目录"};
    TempDir temp{L"wiztemp"};
    std::wstring exe = dir / L"AILirvoSetup.exe";
};

std::string Utf8(const std::wstring& s) { return testsupport::Utf8(s); }

TEST(ConsoleReports, ExactForms) {
    EXPECT_EQ(EngineCheckReport(true, L"sibling", L"ok", L"not_staged", 5, L"D:\\dl dir\\lirvo-setup.exe"),
              L"INSTALLER engine=found source=sibling payload=ok staged=not_staged members=5 "
              L"path=D:\\dl dir\\lirvo-setup.exe\r\n");
    EXPECT_EQ(EngineCheckReport(false, L"ignored", L"bad_magic", L"not_staged", 0, L"ignored"),
              L"INSTALLER engine=missing source=none payload=bad_magic staged=not_staged members=0 path=none\r\n");
    EXPECT_EQ(PassthroughMissingReport(L"ok", L"crc", 5),
              L"INSTALLER engine=missing source=none payload=ok staged=crc members=5\r\n");
    const wchar_t* argv[] = {L"prog", L"--root", L"C:\\a b\\", L""};
    // The trailing backslash in "C:\a b\" is doubled before the closing quote so it is not read as
    // escaping it, and the empty argument becomes "".
    EXPECT_EQ(PassthroughCommandLine(L"C:\\x\\lirvo-setup.exe", 4, argv),
              L"\"C:\\x\\lirvo-setup.exe\" --root \"C:\\a b\\\\\" \"\"");
    const wchar_t* install[] = {L"prog", L"--install", L"--no-thumb"};
    // The added root comes after all given arguments and is quoted because it holds a space.
    EXPECT_EQ(PassthroughCommandLine(L"C:\\x\\lirvo-setup.exe", 3, install, L"C:\\Users\\me\\AI 澜眸"),
              L"\"C:\\x\\lirvo-setup.exe\" --install --no-thumb --root \"C:\\Users\\me\\AI 澜眸\"");
}

TEST(ConsoleReports, OnlyAnInstallWithoutRootGetsTheDefaultRoot) {
    struct Case {
        std::vector<const wchar_t*> args;
        bool needs;
    } cases[] = {
        {{L"prog", L"--install"}, true},
        {{L"prog", L"--no-desktop", L"--install", L"--appid", L"X"}, true},
        {{L"prog", L"--install", L"--root", L"D:\\a"}, false},
        {{L"prog", L"--root", L"D:\\a", L"--install"}, false},
        {{L"prog", L"--uninstall"}, false},
        {{L"prog", L"--print-default-root"}, false},
        {{L"prog", L"--INSTALL"}, false},
        {{L"prog", L"--engine-check"}, false},
    };
    // A failure message shows the argument at index 1 and the argument count, which tell the cases
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(NeedsDefaultRoot(static_cast<int>(c.args.size()), c.args.data()), c.needs)
            << testsupport::Utf8(c.args[1]) << " (" << c.args.size() << " arguments)";
}

TEST(EngineCheck, SiblingEngineIsReportedAndNotStarted) {
    Wizard w;
    w.PutSiblingEngine();
    // The words after "--engine-check" are ignored. staged=not_staged and an empty temporary
    // folder show that nothing was unpacked or started.
    auto r = w.Run(L"--engine-check extra args");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.output, "INSTALLER engine=found source=sibling payload=ok staged=not_staged members=5 path=" +
                            Utf8(w.dir / L"lirvo-setup.exe") + "\r\n");
    EXPECT_TRUE(w.TempIsEmpty());
}

// Only a file beside the wizard is an engine: a folder of that name leaves the payload
// route open, in the check, in the passthrough and in the wizard window's probes.
TEST(EngineCheck, AFolderNamedLikeTheEngineIsNoSibling) {
    Wizard w;
    // A folder with the engine's name does not count, so the check falls back to the payload and
    // stages it under a folder named with the process id.
    ASSERT_TRUE(CreateDirectoryW((w.dir / L"lirvo-setup.exe").c_str(), nullptr));
    auto r = w.Run(L"--engine-check");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(std::regex_match(r.output, std::regex("INSTALLER engine=found source=payload payload=ok staged=ok "
                                                      "members=5 path=.*\\\\AILirvoSetup_[0-9]+\\\\lirvo-setup\\.exe\r\n")))
        << r.output;
    EXPECT_TRUE(w.TempIsEmpty());

    // The same setup passed through: the engine taken from the payload answers the default-root
    // query, and its staging is removed afterwards.
    auto p = w.Run(L"--print-default-root");
    EXPECT_EQ(p.exitCode, 0u) << p.output;
    EXPECT_TRUE(std::regex_search(p.output, std::regex("SETUP DEFAULT_ROOT=[^\r\n]*\\\\Programs\\\\AiLirvo\r\n"))) << p.output;
    EXPECT_TRUE(w.TempIsEmpty());
}

// A temporary folder that does not exist is refused at "mkdir" and not created.
TEST(EngineCheck, AMissingTemporaryFolderIsRefusedAndNotCreated) {
    Wizard w;
    // Two levels that do not exist. The check fails with staged=mkdir and exit 3, and even the
    // first level "nope" must not appear.
    const std::wstring missing = w.temp / L"nope\\deeper";
    RunOptions options;
    options.env = {{L"TMP", missing}, {L"TEMP", missing}};
    auto r = testsupport::Run(Arg(w.exe) + L" --engine-check", options);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(r.output, "INSTALLER engine=missing source=none payload=ok staged=mkdir members=5 path=none\r\n");
    EXPECT_FALSE(testsupport::Exists(w.temp / L"nope"));
    EXPECT_TRUE(w.TempIsEmpty());
}

// A staging folder of the wizard's own process id exists already (a killed run's, or
// planted): the check stages into a further folder, leaves the old one alone and removes
// its own. The process is started suspended to learn its id first.
TEST(EngineCheck, AnExistingStagingFolderIsNeverUsed) {
    Wizard w;
    TempDir outDir{L"chkout"};
    const std::wstring outPath = outDir / L"out.txt";
    // An inheritable file handle becomes the child's standard output and error; the parent closes
    // its copy once the child has been created.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    std::wstring block = testsupport::EnvironmentBlock({{L"TMP", w.temp.path()}, {L"TEMP", w.temp.path()}});
    std::wstring line = Arg(w.exe) + L" --engine-check";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    // Starting suspended yields the process id before the wizard runs any code, so its folder can
    // be planted first. The wide environment block needs CREATE_UNICODE_ENVIRONMENT.
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
    CloseHandle(out);
    ASSERT_TRUE(started);
    // The staging folder name the wizard would take first for its own process id.
    const std::wstring taken = w.temp / (L"AILirvoSetup_" + std::to_wstring(pi.dwProcessId));
    const bool planted = CreateDirectoryW(taken.c_str(), nullptr) &&
                         testsupport::WriteBytes(taken + L"\\lirvo-setup.exe", "planted");
    // Resumed only after the plant, so the wizard finds the folder already there.
    ResumeThread(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = ~0u;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Checked after every handle is closed, so a failed plant does not leave the process handles
    // open.
    ASSERT_TRUE(planted);

    std::string output;
    ASSERT_TRUE(testsupport::ReadBytes(outPath, output));
    EXPECT_EQ(code, 0u);
    // The report names "_1", the next free folder, not the planted one.
    EXPECT_EQ(output, "INSTALLER engine=found source=payload payload=ok staged=ok members=5 path=" +
                          Utf8(taken) + "_1\\lirvo-setup.exe\r\n");
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadBytes(taken + L"\\lirvo-setup.exe", bytes));
    EXPECT_EQ(bytes, "planted");
    // The planted file is untouched, and the wizard's own "_1" folder is gone.
    EXPECT_FALSE(testsupport::Exists(taken + L"_1"));
}

TEST(EngineCheck, PayloadEngineIsStagedAndRemovedAgain) {
    Wizard w;
    auto r = w.Run(L"--engine-check");
    EXPECT_EQ(r.exitCode, 0u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.output, m,
                                 std::regex("INSTALLER engine=found source=payload payload=ok staged=ok members=5 "
                                            "path=(.*)\\\\AILirvoSetup_([0-9]+)\\\\lirvo-setup\\.exe\r\n")))
        << r.output;
    // The first capture is the staging parent, which must be the folder given in TMP.
    EXPECT_EQ(m[1].str(), Utf8(w.temp.path()));
    EXPECT_TRUE(w.TempIsEmpty());
}

TEST(EngineCheck, DamagedOrSwitchedOffPayloadMeansNoEngine) {
    struct Case {
        const char* what;
        std::string payload;  // empty: keep the built one
        bool switchOff;
        const char* word;
    };
    // Every case ends with members=0 and staged=not_staged, because nothing is staged once parsing
    // fails or the payload is switched off.
    const Case cases[] = {
        {"bad magic", std::string("LIRVOPAX") + std::string(40, '\0'), false, "bad_magic"},
        {"short", "LIRVO", false, "short"},
        {"switched off", "", true, "mutant"},
    };
    for (const auto& c : cases) {
        Wizard w;
        if (!c.payload.empty()) w.SetPayload(c.payload);
        RunOptions options;
        if (c.switchOff) options.env.push_back({L"LIRVO_X05_NO_PAYLOAD", L"1"});
        auto r = w.Run(L"--engine-check", options);
        EXPECT_EQ(r.exitCode, 3u) << c.what;
        EXPECT_EQ(r.output, std::string("INSTALLER engine=missing source=none payload=") + c.word +
                                " staged=not_staged members=0 path=none\r\n")
            << c.what;
    }
}

TEST(EngineCheck, AWizardWithoutPayload) {
    // A wizard built without the payload resource reports no_resource and exit 3.
    Wizard w(testsupport::BuildPath(L"tests\\wizard_without_payload.exe"));
    auto r = w.Run(L"--engine-check");
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(r.output,
              "INSTALLER engine=missing source=none payload=no_resource staged=not_staged members=0 path=none\r\n");
}

TEST(EngineCheck, BadChecksumIsReportedAndTraced) {
    Wizard w;
    w.SetEchoPayload(/*breakEngineCrc=*/true);
    TempDir logs{L"crclog"};
    // "--trace" together with LIRVO_LOG sends the trace to a file the test can read.
    auto r = w.Run(L"--engine-check --trace", {.env = {{L"LIRVO_LOG", logs / L"t.log"}}});
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(r.output, "INSTALLER engine=missing source=none payload=ok staged=crc members=3 path=none\r\n");
    std::string log;
    ASSERT_TRUE(testsupport::ReadBytes(logs / L"t.log", log));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("\nt=[0-9]+ setupgui stage_fail "
                                             "释放出来的文件和包里的对不上：lirvo-setup\\.exe（算出 ([0-9A-F]{8})，"
                                             "应有 ([0-9A-F]{8})） code=crc\n")))
        << log;
    // The computed CRC XOR 1 equals the stored one, since only the lowest bit was flipped.
    EXPECT_EQ(std::stoul(m[1].str(), nullptr, 16) ^ 1u, std::stoul(m[2].str(), nullptr, 16));
    // The first entry, "viewer" of 6 bytes, is staged before staging stops at the engine's entry.
    EXPECT_NE(log.find("setupgui payload staged lirvo.exe size=6\n"), std::string::npos);
}

TEST(EngineCheck, TraceShowsParseStageAndCleanup) {
    Wizard w;
    TempDir logs{L"chklog"};
    auto r = w.Run(L"--engine-check --trace", {.env = {{L"LIRVO_LOG", logs / L"t.log"}}});
    EXPECT_EQ(r.exitCode, 0u);
    std::string log;
    ASSERT_TRUE(testsupport::ReadBytes(logs / L"t.log", log));
    std::vector<std::string> messages;
    // Each message is the line after its first space, which drops the "t=" timestamp field.
    for (auto& line : testsupport::Lines(log)) messages.push_back(line.substr(line.find(' ') + 1));
    // Nine lines: the first is not checked, then the parse, five staged members, the engine folder
    // and the cleanup.
    ASSERT_EQ(messages.size(), 9u) << log;
    EXPECT_EQ(messages[1].rfind("setupgui payload parsed members=5 bytes=", 0), 0u);
    const char* names[] = {"lirvo.exe", "lirvothumb.dll", "lirvo-setup.exe", "使用说明.txt", "使用说明.html"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(messages[2 + i].rfind(std::string("setupgui payload staged ") + names[i] + " size=", 0), 0u);
    EXPECT_EQ(messages[7].rfind("setupgui engine=payload dir=" + Utf8(w.temp.path()) + "\\AILirvoSetup_", 0), 0u);
    EXPECT_EQ(messages[8], "setupgui cleanup ok");
}

TEST(Passthrough, EveryArgumentReachesTheEngineExactly) {
    // The list covers a trailing backslash, an empty argument, embedded quotes, backslashes before
    // a quote, a tab, and "--engine-check" and "--trace" at positions where they are simply passed
    // on.
    const std::vector<std::wstring> args = {L"--install", L"--root", L"C:\\Users\\me\\AI 澜眸\\", L"",
                                            L"say \"hi\"", L"a\\\\\"b", L"tab\there", L"--engine-check",
                                            L"--trace"};
    // The same line goes to an engine beside the wizard and to one staged from the payload.
    for (bool fromPayload : {false, true}) {
        Wizard w;
        if (fromPayload)
            w.SetEchoPayload();
        else
            w.PutSiblingEngine();
        std::wstring line;
        for (const auto& a : args) line += (line.empty() ? L"" : L" ") + Arg(a);
        TempDir logs{L"ptlog"};
        auto r = w.Run(line, {.env = {{L"LIRVO_LOG", logs / L"t.log"}}});
        EXPECT_EQ(r.exitCode, 0u);
        std::string expected;
        // The engine numbers arguments from 1, so each must arrive at its own index with its exact
        // text.
        for (size_t i = 0; i < args.size(); ++i) expected += "ARG " + std::to_string(i + 1) + " " + Utf8(args[i]) + "\n";
        expected += "echo-engine stderr\n";
        EXPECT_EQ(r.output, expected) << (fromPayload ? "payload engine" : "sibling engine");
        std::string log;
        ASSERT_TRUE(testsupport::ReadBytes(logs / L"t.log", log));
        EXPECT_NE(log.find(" setupgui passthrough rc=0\n"), std::string::npos);
        EXPECT_TRUE(w.TempIsEmpty()) << "staging left behind";
    }
}

TEST(Passthrough, EngineExitCodeAndRawBytesComeBackUnchanged) {
    Wizard w;
    w.PutSiblingEngine();
    for (const wchar_t* code : {L"7", L"4294967295", L"0"}) {
        // "--ENGINE-CHECK" differs in case, so it is passed through rather than checked. The codes
        // include 4294967295 to show the full 32-bit value survives.
        auto r = w.Run(L"--ENGINE-CHECK", {.env = {{L"ECHO_ENGINE_EXIT", code}, {L"ECHO_ENGINE_RAW", L"1"}}});
        EXPECT_EQ(r.exitCode, std::wcstoul(code, nullptr, 10));
        // Twelve bytes including a NUL and a CR; the length argument keeps the NUL, and the bytes
        // must arrive without any text conversion.
        const std::string raw("raw:\xff\xfe\xc3(\r\x00z\n", 12);
        EXPECT_EQ(r.output, "ARG 1 --ENGINE-CHECK\necho-engine stderr\n" + raw);
    }
}

// The engine's output comes down a pipe: it is started without a console of its own.
TEST(Passthrough, StartsTheEngineWithoutAConsole) {
    Wizard w;
    w.PutSiblingEngine();
    // Asks the echo engine to report whether it has a console; "CONSOLE no" follows from
    // noConsole.
    auto r = w.Run(L"--install", {.env = {{L"ECHO_ENGINE_CONSOLE", L"1"}}});
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.output.find("CONSOLE no\n"), std::string::npos) << r.output;
}

TEST(Passthrough, AnInstallWithoutRootGoesToTheEnginesDefaultRoot) {
    const std::wstring root = L"C:\\Users\\me\\AppData\\Local\\Programs\\AI 澜眸";
    for (bool fromPayload : {false, true}) {
        Wizard w;
        if (fromPayload)
            w.SetEchoPayload();
        else
            w.PutSiblingEngine();
        // The SETUP DEFAULT_ROOT line also appears in the run with "--root", where no query is
        // made, so it is printed by the install run itself.
        const RunOptions options{.env = {{L"ECHO_ENGINE_DEFAULT_ROOT", root}, {L"ECHO_ENGINE_EXIT", L"4"}}};
        auto r = w.Run(L"--install --no-thumb", options);
        // The exit code is that of the install run.
        EXPECT_EQ(r.exitCode, 4u) << "the engine's exit code";
        EXPECT_EQ(r.output, "ARG 1 --install\nARG 2 --no-thumb\nARG 3 --root\nARG 4 " + Utf8(root) +
                                "\necho-engine stderr\nSETUP DEFAULT_ROOT=" + Utf8(root) + "\r\n")
            << (fromPayload ? "payload engine" : "sibling engine");
        EXPECT_TRUE(w.TempIsEmpty()) << "staging left behind";

        // A root on the command line is passed on alone.
        r = w.Run(L"--install --root D:\\apps", options);
        EXPECT_EQ(r.output, "ARG 1 --install\nARG 2 --root\nARG 3 D:\\apps\necho-engine stderr\nSETUP DEFAULT_ROOT=" +
                                Utf8(root) + "\r\n");
    }
    // An engine that names no default root gets the command line unchanged and says what is missing.
    Wizard w;
    w.PutSiblingEngine();
    // Without ECHO_ENGINE_DEFAULT_ROOT the query yields nothing, so no "--root" is added; exit 1
    // is set through the environment.
    auto r = w.Run(L"--install", {.env = {{L"ECHO_ENGINE_EXIT", L"1"}}});
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(r.output, "ARG 1 --install\necho-engine stderr\n");
}

TEST(Passthrough, NoEngineGivesTheShortReport) {
    Wizard w;
    // No engine beside the wizard and the payload switched off: the short report has no source
    // path and gives exit 3.
    auto r = w.Run(L"--install --root C:\\x", {.env = {{L"LIRVO_X05_NO_PAYLOAD", L"on"}}});
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(r.output, "INSTALLER engine=missing source=none payload=mutant staged=not_staged members=0\r\n");
}

TEST(Passthrough, AnEngineThatCannotStartGivesTwoAndNoText) {
    Wizard w;
    // The file exists, so the engine is found, but it fails to start. The result is
    // EngineStartFailed (2), and that path writes no report.
    ASSERT_TRUE(testsupport::WriteBytes(w.dir / L"lirvo-setup.exe", "not a program"));
    auto r = w.Run(L"--print-default-root");
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_EQ(r.output, "");
}

}  // namespace
