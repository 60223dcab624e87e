// Parser, stager, cleanup and locator against the process-wide payload record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cleanup.h"
#include "crc32.h"
#include "locate.h"
#include "payload.h"
#include "payload_build.h"
#include "stage.h"
#include "testsupport.h"
#include "trace.h"

using testsupport::TempDir;

namespace {

// Points the process's temporary folder at a private one for the test's duration.
class TempRedirect {
public:
    // saved_ is declared before dir_, so the old temporary path is read before the private folder
    // is made. Both TMP and TEMP are set because either one may decide the temporary path.
    TempRedirect() : saved_(testsupport::TempPath()), dir_(L"stage") {
        SetEnvironmentVariableW(L"TMP", dir_.path().c_str());
        SetEnvironmentVariableW(L"TEMP", dir_.path().c_str());
    }
    // Restores both variables from the saved path. This runs before dir_ is destroyed.
    ~TempRedirect() {
        SetEnvironmentVariableW(L"TMP", saved_.c_str());
        SetEnvironmentVariableW(L"TEMP", saved_.c_str());
    }
    const std::wstring& path() const { return dir_.path(); }

private:
    std::wstring saved_;
    TempDir dir_;
};

class PayloadStateTest : public testing::Test {
protected:
    // Each test starts from an empty payload record and removes the switch variable (a null value
    // deletes it). It also opens a fresh trace log, truncated by "wb", so trace counts only see
    // this test's lines.
    void SetUp() override {
        PayloadState = PayloadStateRecord{};
        SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", nullptr);
        logPath_ = logDir_ / L"trace.log";
        TraceLog.file = _wfopen(logPath_.c_str(), L"wb");
        TraceLog.enabled = true;
    }
    // Staging is cleaned up before the record is reset, while the record still names the staged
    // folder. The switch variable is removed again so later tests see no leftover value.
    void TearDown() override {
        CleanupStaging();
        PayloadState = PayloadStateRecord{};
        fclose(TraceLog.file);
        TraceLog.file = nullptr;
        TraceLog.enabled = false;
        SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", nullptr);
    }

    // Fills the record as a successful parse of these members would.
    void Load(const std::vector<PayloadSource>& sources) {
        std::string bytes, error;
        ASSERT_TRUE(BuildPayload(sources, bytes, error)) << error;
        std::vector<PayloadIndexEntry> entries;
        std::wstring message;
        ASSERT_STREQ(ValidatePayload(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), entries,
                                     message),
                     L"ok");
        // The record holds only a pointer and a length. The built bytes are therefore kept in the
        // fixture and must outlive every use of the record in the test.
        loaded_ = std::move(bytes);  // the record only points at the bytes, as it does into the resource
        PayloadState.bytes = PayloadBytes{reinterpret_cast<const unsigned char*>(loaded_.data()), loaded_.size()};
        // Each member is copied from the validated entries together with its wide name, size,
        // checksum and offset, the way a real parse fills the record.
        for (auto& e : entries)
            PayloadState.members.push_back({e.nameUtf8, PayloadNameToWide(e.nameUtf8), e.size, e.crc32, e.offset});
    }

    // Attempt 0 of the staging folder name: the private temporary folder, the fixed prefix and the
    // process id, with no numeric suffix.
    std::wstring ExpectedDir() const { return temp_.path() + L"\\AILirvoSetup_" + std::to_wstring(GetCurrentProcessId()); }

    // Flushes first so the file holds every line written so far. It then drops everything up to
    // the first space of each line; a line with no space is kept whole, because npos plus one
    // wraps to 0.
    std::vector<std::string> TraceMessages() {
        fflush(TraceLog.file);
        std::string text;
        EXPECT_TRUE(testsupport::ReadBytes(logPath_, text));
        std::vector<std::string> out;
        for (auto& line : testsupport::Lines(text)) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    std::string loaded_;
    TempDir logDir_{L"stagelog"};
    TempRedirect temp_;
    std::wstring logPath_;
};

const std::vector<PayloadSource> kSmall = {{"lirvo.exe", "viewer bytes"},
                                           {"lirvo-setup.exe", "engine bytes"},
                                           {"使用说明.txt", "说明文字"}};

// One trailing backslash on the temporary path is dropped, so both spellings give the same folder.
// The mismatch text prints the computed value and then the expected one as eight uppercase hex
// digits, so 0xABC becomes 00000ABC.
TEST(StagingDirectoryFor, OneTrailingBackslashIsDropped) {
    EXPECT_EQ(StagingDirectoryFor(L"C:\\Temp\\", 4242), L"C:\\Temp\\AILirvoSetup_4242");
    EXPECT_EQ(StagingDirectoryFor(L"C:\\Temp", 4242), L"C:\\Temp\\AILirvoSetup_4242");
    EXPECT_EQ(CrcMismatchText(0xABC, 0xFFFFFFFF), L"（算出 00000ABC，应有 FFFFFFFF）");
}

// With no resource and no members, the parser reports no_resource and the member list stays empty.
// Any non-empty value of the switch turns the result into mutant.
TEST_F(PayloadStateTest, ParserWithoutResourceOrSwitchedOffLeavesTheRecordAlone) {
    std::wstring message = L"stale";
    EXPECT_STREQ(ParsePayload(message), L"no_resource");
    EXPECT_EQ(message, L"这个安装器里没有 IDR_LIRVOPAY 载荷（打包时没跑 _dev\\mkpayload？）");
    EXPECT_TRUE(PayloadState.members.empty());

    for (const wchar_t* value : {L"1", L"a much longer value"}) {
        SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", value);
        EXPECT_STREQ(ParsePayload(message), L"mutant");
        EXPECT_EQ(message, L"载荷被工装开关 LIRVO_X05_NO_PAYLOAD 关掉了（这本来就该让「哪一半缺了」那条断言变红）");
    }
    SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", L"");
    EXPECT_STREQ(ParsePayload(message), L"no_resource");  // an empty value does not count
    // The parser writes no trace lines itself. Tracing a parse failure is done by the locator, as
    // the locator tests show.
    EXPECT_TRUE(TraceMessages().empty());
}

// Members already in the record take priority over the switch: the parser returns ok at once and
// clears the message.
TEST_F(PayloadStateTest, ParserReturnsOkAtOnceOnceMembersArePresent) {
    Load(kSmall);
    SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", L"1");
    std::wstring message = L"stale";
    EXPECT_STREQ(ParsePayload(message), L"ok");
    EXPECT_EQ(message, L"");
    EXPECT_TRUE(TraceMessages().empty());
}

TEST_F(PayloadStateTest, StagesEveryMemberAndVerifiesIt) {
    std::vector<PayloadSource> sources = kSmall;
    // Sizes 65536 and 65537 sit exactly on and just past one 64 KiB read-back piece. The second
    // member has varied bytes, so a misplaced piece would change its checksum.
    sources.push_back({"piece-65536.bin", std::string(65536, '\x5a')});
    std::string odd(65537, '\0');
    for (size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<char>(i * 7 + 3);
    sources.push_back({"piece-65537.bin", odd});
    Load(sources);

    std::wstring message = L"untouched";
    // Success leaves the message as it was, so callers must not read it after ok.
    EXPECT_STREQ(StagePayload(message), L"ok");
    EXPECT_EQ(message, L"untouched");
    EXPECT_EQ(PayloadState.stagedDir, ExpectedDir());
    for (const auto& s : sources) {
        std::string onDisk;
        ASSERT_TRUE(testsupport::ReadBytes(ExpectedDir() + L"\\" + testsupport::Utf16(s.nameUtf8), onDisk));
        EXPECT_EQ(onDisk, s.bytes) << s.nameUtf8;
    }
    auto lines = TraceMessages();
    ASSERT_EQ(lines.size(), sources.size());
    // The text member's four characters take 3 bytes each in UTF-8, hence size=12. Trace lines
    // come in member order, one per member.
    EXPECT_EQ(lines[2], "setupgui payload staged 使用说明.txt size=12");
    EXPECT_EQ(lines[4], "setupgui payload staged piece-65537.bin size=65537");

    // A second call touches nothing.
    ASSERT_TRUE(DeleteFileW((ExpectedDir() + L"\\lirvo.exe").c_str()));
    // With a folder already staged, the call returns ok without rewriting the deleted file and
    // without tracing again.
    EXPECT_STREQ(StagePayload(message), L"ok");
    EXPECT_FALSE(testsupport::Exists(ExpectedDir() + L"\\lirvo.exe"));
    EXPECT_EQ(TraceMessages().size(), sources.size());
}

TEST_F(PayloadStateTest, StagesAMemberLargerThanOneWritePiece) {
    // 8 MiB plus 3 bytes, which is 8388611. The write loop must go through several full pieces and
    // then a short remainder.
    std::string big((8u << 20) + 3, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 5);
    Load({{"lirvo.exe", big}, {"lirvo-setup.exe", "engine bytes"}});
    std::wstring message;
    ASSERT_STREQ(StagePayload(message), L"ok");
    std::string onDisk;
    ASSERT_TRUE(testsupport::ReadBytes(ExpectedDir() + L"\\lirvo.exe", onDisk));
    EXPECT_TRUE(onDisk == big);
    EXPECT_EQ(TraceMessages().front(), "setupgui payload staged lirvo.exe size=8388611");
}

// The read-back looks at what is on disk now, 64 KiB at a time: damage in any piece, a
// file cut short, or one that cannot be opened each gives its own word.
TEST_F(PayloadStateTest, ReadBackReportsWhatTheWrittenFileHolds) {
    // Three full 64 KiB pieces plus 5 bytes. The flips hit the first and last bytes of pieces and
    // the last byte of the member.
    std::string written(3 * 65536 + 5, '\0');
    for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<char>(i * 7 + (i >> 9));
    const uint32_t size = static_cast<uint32_t>(written.size());
    const uint32_t expected = Crc32(written.data(), written.size());
    auto flip = [](size_t at) { return [at](std::string& b) { b[at] = static_cast<char>(b[at] ^ 0x20); }; };
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const wchar_t* word;
    };
    const Case cases[] = {
        {"intact", [](std::string&) {}, L"ok"},
        {"first byte", flip(0), L"crc"},
        {"first byte of the second piece", flip(65536), L"crc"},
        {"last byte of a full piece", flip(3 * 65536 - 1), L"crc"},
        {"last byte", flip(3 * 65536 + 4), L"crc"},
        {"one byte short", [](std::string& b) { b.pop_back(); }, L"short_read"},
        {"a whole piece short", [](std::string& b) { b.resize(2 * 65536); }, L"short_read"},
        {"bytes after the member", [](std::string& b) { b += "tail"; }, L"ok"},
    };
    const std::wstring path = temp_.path() + L"\\member.bin";
    for (const Case& c : cases) {
        std::string onDisk = written;
        c.damage(onDisk);
        ASSERT_TRUE(testsupport::WriteBytes(path, onDisk)) << c.what;
        // Starts at a value no case produces, so each check proves that computed was written. It
        // is zero on short_read, and otherwise the checksum of the first size bytes on disk, which
        // is why extra bytes after the member still give ok.
        uint32_t computed = 0xDEADBEEF;
        EXPECT_STREQ(VerifyStagedFile(path, size, expected, computed), c.word) << c.what;
        if (SameStatus(c.word, L"short_read"))
            EXPECT_EQ(computed, 0u) << c.what;
        else
            EXPECT_EQ(computed, Crc32(onDisk.data(), size)) << c.what;
    }
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    uint32_t computed = 1;
    // A file that cannot be opened gives readback rather than short_read.
    EXPECT_STREQ(VerifyStagedFile(path, size, expected, computed), L"readback");
    EXPECT_TRUE(TraceMessages().empty());
}

TEST_F(PayloadStateTest, SameDirectoryWhetherTheTempPathEndsInABackslashOrNot) {
    Load(kSmall);
    // Only TMP gets a trailing backslash. TMP is the variable the temporary path is taken from
    // first, so the folder name must not change.
    SetEnvironmentVariableW(L"TMP", (temp_.path() + L"\\").c_str());
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"ok");
    EXPECT_EQ(PayloadState.stagedDir, ExpectedDir());
}

// A folder left by a killed run with the same process id (or planted there) is never
// used: staging goes on in a further name and traces the one it found taken.
TEST_F(PayloadStateTest, NeverReusesAStagingFolderThatExists) {
    // Attempt 0 holds a planted file and attempt 1 is empty. Staging must skip both and use _2,
    // leave both untouched, and trace each taken name in order.
    Load(kSmall);
    ASSERT_TRUE(CreateDirectoryW(ExpectedDir().c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteBytes(ExpectedDir() + L"\\lirvo-setup.exe", "planted"));
    ASSERT_TRUE(CreateDirectoryW((ExpectedDir() + L"_1").c_str(), nullptr));
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"ok");
    EXPECT_EQ(PayloadState.stagedDir, ExpectedDir() + L"_2");
    std::string planted;
    ASSERT_TRUE(testsupport::ReadBytes(ExpectedDir() + L"\\lirvo-setup.exe", planted));
    EXPECT_EQ(planted, "planted");
    EXPECT_TRUE(testsupport::IsEmptyDir(ExpectedDir() + L"_1"));
    auto lines = TraceMessages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "setupgui stage_dir_taken " + testsupport::Utf8(ExpectedDir()));
    EXPECT_EQ(lines[1], "setupgui stage_dir_taken " + testsupport::Utf8(ExpectedDir() + L"_1"));
    // Cleanup removes only its own folder, _2. The two taken folders stay behind and are removed
    // by hand.
    CleanupStaging();
    EXPECT_FALSE(testsupport::Exists(ExpectedDir() + L"_2"));
    EXPECT_TRUE(testsupport::Exists(ExpectedDir() + L"\\lirvo-setup.exe"));
    testsupport::RemoveTree(ExpectedDir());
    testsupport::RemoveTree(ExpectedDir() + L"_1");
}

TEST_F(PayloadStateTest, GivesUpAtMkdirWhenEveryNameIsTaken) {
    Load(kSmall);
    // Takes attempts 0 to 99. With every one in use, staging fails with mkdir, the message names
    // the last name tried (_99), and there is one taken-name trace line per attempt.
    for (unsigned i = 0; i < 100; ++i)
        ASSERT_TRUE(CreateDirectoryW(StagingDirectoryFor(temp_.path(), GetCurrentProcessId(), i).c_str(), nullptr));
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"mkdir");
    EXPECT_EQ(message, L"临时目录建不出来：" + ExpectedDir() + L"_99");
    EXPECT_TRUE(PayloadState.stagedDir.empty());
    EXPECT_EQ(TraceMessages().size(), 100u);
    for (unsigned i = 0; i < 100; ++i)
        EXPECT_TRUE(testsupport::IsEmptyDir(StagingDirectoryFor(temp_.path(), GetCurrentProcessId(), i)));
}

// A temporary folder that does not exist is refused; nothing is created on the way.
TEST_F(PayloadStateTest, RefusesATemporaryFolderThatDoesNotExist) {
    Load(kSmall);
    // Two levels that do not exist. The failure names attempt 0 under the missing path, and
    // nothing is created, not even the first level.
    const std::wstring missing = temp_.path() + L"\\nope\\deeper";
    SetEnvironmentVariableW(L"TMP", missing.c_str());
    SetEnvironmentVariableW(L"TEMP", missing.c_str());
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"mkdir");
    EXPECT_EQ(message, L"临时目录建不出来：" + missing + L"\\AILirvoSetup_" + std::to_wstring(GetCurrentProcessId()));
    EXPECT_TRUE(PayloadState.stagedDir.empty());
    EXPECT_FALSE(testsupport::Exists(temp_.path() + L"\\nope"));
    EXPECT_TRUE(testsupport::IsEmptyDir(temp_.path()));
}

// Attempt 0 has no suffix and attempt n adds "_n". The trailing-backslash rule holds for every
// attempt.
TEST(StagingDirectoryFor, FurtherAttemptsAddTheirNumber) {
    EXPECT_EQ(StagingDirectoryFor(L"C:\\Temp\\", 4242, 0), L"C:\\Temp\\AILirvoSetup_4242");
    EXPECT_EQ(StagingDirectoryFor(L"C:\\Temp", 4242, 1), L"C:\\Temp\\AILirvoSetup_4242_1");
    EXPECT_EQ(StagingDirectoryFor(L"C:\\Temp\\", 4242, 99), L"C:\\Temp\\AILirvoSetup_4242_99");
}

// Without a parse the member list is empty, so staging stops with no_members before it touches the
// disk.
TEST_F(PayloadStateTest, NothingToStageWithoutAParse) {
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"no_members");
    EXPECT_EQ(message, L"载荷还没解析，没有东西可释放");
}

TEST_F(PayloadStateTest, ANameTheFileSystemRefusesFailsAtCreate) {
    // The validator lets characters such as '<', '>' and '?' through, so this name only fails when
    // its file is created. stagedDir stays empty after the failure.
    Load({{"lirvo.exe", "v"}, {"bad<name>?", "x"}});
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"create");
    EXPECT_EQ(message, L"写不进临时目录：bad<name>?");
    EXPECT_TRUE(PayloadState.stagedDir.empty());
}

TEST_F(PayloadStateTest, ABadChecksumStopsStagingAndLeavesEarlierFiles) {
    Load(kSmall);
    // Changing the recorded checksum makes member 1's read-back disagree. The message shows the
    // true checksum, expected ^ 0x1, as computed, and the altered value as expected.
    PayloadState.members[1].crc32 ^= 0x1;
    const uint32_t expected = PayloadState.members[1].crc32;
    std::wstring message;
    EXPECT_STREQ(StagePayload(message), L"crc");
    EXPECT_EQ(message, L"释放出来的文件和包里的对不上：lirvo-setup.exe" + CrcMismatchText(expected ^ 0x1, expected));
    EXPECT_TRUE(PayloadState.stagedDir.empty());
    // The failing member's file and every earlier file stay on disk, later members are never
    // written, and only the member that passed is traced as staged.
    EXPECT_TRUE(testsupport::Exists(ExpectedDir() + L"\\lirvo.exe"));
    EXPECT_TRUE(testsupport::Exists(ExpectedDir() + L"\\lirvo-setup.exe"));
    EXPECT_FALSE(testsupport::Exists(ExpectedDir() + L"\\使用说明.txt"));
    EXPECT_EQ(TraceMessages(), std::vector<std::string>{"setupgui payload staged lirvo.exe size=12"});
    // The folder is left behind; the next try in this process never writes into it.
    EXPECT_STREQ(StagePayload(message), L"crc");
    // The failed folder still exists and stagedDir was left empty, so the retry takes attempt 1
    // and fails at the same member there.
    EXPECT_TRUE(testsupport::Exists(ExpectedDir() + L"_1\\lirvo-setup.exe"));
    EXPECT_FALSE(testsupport::Exists(ExpectedDir() + L"\\使用说明.txt"));
    testsupport::RemoveTree(ExpectedDir());
    testsupport::RemoveTree(ExpectedDir() + L"_1");
}

TEST_F(PayloadStateTest, CleanupRemovesMembersAndTheFolderOnce) {
    Load(kSmall);
    std::wstring message;
    ASSERT_STREQ(StagePayload(message), L"ok");
    // Counted after staging so that only cleanup's lines are compared.
    const size_t before = TraceMessages().size();
    CleanupStaging();
    EXPECT_FALSE(testsupport::Exists(ExpectedDir()));
    EXPECT_TRUE(PayloadState.stagedDir.empty());
    EXPECT_EQ(PayloadState.members.size(), 3u);  // the parse stays
    // A second cleanup with no staged folder writes no trace line, so exactly one line follows the
    // first cleanup.
    CleanupStaging();
    auto lines = TraceMessages();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "setupgui cleanup ok");
}

TEST_F(PayloadStateTest, CleanupLogsWhatItCannotRemoveAndForgetsTheFolder) {
    Load(kSmall);
    std::wstring message;
    ASSERT_STREQ(StagePayload(message), L"ok");
    ASSERT_TRUE(testsupport::WriteBytes(ExpectedDir() + L"\\stray.txt", "not ours"));
    // Opening the member with share mode 0 prevents it from being deleted while the handle is
    // held.
    HANDLE held = CreateFileW((ExpectedDir() + L"\\lirvo-setup.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const size_t before = TraceMessages().size();
    CleanupStaging();
    CloseHandle(held);
    auto lines = TraceMessages();
    // Expects one line for the held member with a nonzero error, then one for the folder. The
    // folder cannot be removed because the held member and the stray file remain. Cleanup deletes
    // only member names, so stray.txt survives, yet stagedDir is still cleared.
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before].rfind("setupgui cleanup_fail lirvo-setup.exe err=", 0), 0u) << lines[before];
    EXPECT_NE(lines[before], "setupgui cleanup_fail lirvo-setup.exe err=0");
    EXPECT_EQ(lines[before + 1], "setupgui cleanup_dir_fail err=145");  // ERROR_DIR_NOT_EMPTY
    EXPECT_TRUE(PayloadState.stagedDir.empty());
    EXPECT_FALSE(testsupport::Exists(ExpectedDir() + L"\\lirvo.exe"));
    EXPECT_TRUE(testsupport::Exists(ExpectedDir() + L"\\stray.txt"));
    testsupport::RemoveTree(ExpectedDir());
}

TEST_F(PayloadStateTest, LocatorReportsAndLogsAParseFailure) {
    // Any non-empty switch value, here "yes", makes the parse fail. The locator then returns
    // false, empties the path, passes on the parse message, never stages, and traces one
    // payload_fail line with the status word.
    SetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", L"yes");
    std::wstring path = L"stale", text;
    EXPECT_FALSE(LocateEngine(path, text));
    EXPECT_EQ(path, L"");
    EXPECT_EQ(text, L"载荷被工装开关 LIRVO_X05_NO_PAYLOAD 关掉了（这本来就该让「哪一半缺了」那条断言变红）");
    EXPECT_STREQ(PayloadState.parseStatus, L"mutant");
    EXPECT_STREQ(PayloadState.stageStatus, L"not_staged");
    EXPECT_EQ(TraceMessages(), std::vector<std::string>{"setupgui payload_fail " + testsupport::Utf8(text) +
                                                        " code=mutant"});
}

TEST_F(PayloadStateTest, LocatorTakesTheEngineFromTheStagedPayload) {
    Load(kSmall);
    std::wstring path, source;
    // Three calls stage only once: the count of staged lines equals the three members, while the
    // dir line is traced on every call.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(LocateEngine(path, source));
        EXPECT_EQ(path, ExpectedDir() + L"\\lirvo-setup.exe");
        EXPECT_EQ(source, L"payload");
    }
    EXPECT_STREQ(PayloadState.stageStatus, L"ok");
    auto lines = TraceMessages();
    const std::string dirLine = "setupgui engine=payload dir=" + testsupport::Utf8(ExpectedDir());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), dirLine), 3);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("setupgui payload staged", 0) == 0; }),
              3);
}

TEST_F(PayloadStateTest, LocatorReportsAStagingFailureEveryTime) {
    Load(kSmall);
    const std::wstring missing = temp_.path() + L"\\gone";
    SetEnvironmentVariableW(L"TMP", missing.c_str());
    SetEnvironmentVariableW(L"TEMP", missing.c_str());
    std::wstring path, text;
    // Each call reports the staging failure again. Only two trace lines result, the second a
    // stage_fail line with the mkdir word, and there are no taken-folder lines because the folder
    // could not be created rather than being found to exist.
    EXPECT_FALSE(LocateEngine(path, text));
    EXPECT_FALSE(LocateEngine(path, text));
    EXPECT_STREQ(PayloadState.stageStatus, L"mkdir");
    EXPECT_EQ(text, L"临时目录建不出来：" + missing + L"\\AILirvoSetup_" + std::to_wstring(GetCurrentProcessId()));
    auto lines = TraceMessages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "setupgui stage_fail " + testsupport::Utf8(text) + " code=mkdir");
}

}  // namespace
