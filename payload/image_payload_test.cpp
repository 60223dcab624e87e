// The payload in this test program's own resources, as the wizard carries it: a member
// larger than a write piece is read from the program's file, and comes out whole.
#include <gtest/gtest.h>

#include "cleanup.h"
#include "image_file.h"
#include "payload.h"
#include "stage.h"
#include "testsupport.h"

namespace {

// Source folder of the packed members; each staged copy is compared byte for byte with the file
// here.
const wchar_t kMembers[] = L"payload\\image_payload\\";

class ImagePayload : public testing::Test {
protected:
    // TMP and TEMP are pointed at a fresh per-test folder. The record is reset because
    // ParsePayload returns "ok" at once while members is non-empty.
    void SetUp() override {
        saved_ = testsupport::TempPath();
        SetEnvironmentVariableW(L"TMP", temp_.path().c_str());
        SetEnvironmentVariableW(L"TEMP", temp_.path().c_str());
        PayloadState = PayloadStateRecord{};
    }
    void TearDown() override {
        // Cleanup runs before the record is cleared and before the old TMP and TEMP are restored.
        CleanupStaging();
        PayloadState = PayloadStateRecord{};
        SetEnvironmentVariableW(L"TMP", saved_.c_str());
        SetEnvironmentVariableW(L"TEMP", saved_.c_str());
    }

private:
    std::wstring saved_;
    testsupport::TempDir temp_{L"image-payload"};
};

TEST_F(ImagePayload, TheResourceIsFileDataOfTheImage) {
    std::wstring message;
    ASSERT_STREQ(ParsePayload(message), L"ok") << testsupport::Utf8(message);
    // PayloadState.bytes points into the locked resource inside the mapped image, which is what
    // the reader needs to place it in the file.
    OwnImageReader reader(PayloadState.bytes.data(), PayloadState.bytes.size());
    ASSERT_TRUE(reader.usable());
    const DWORD piece = OwnImageReader::kPiece;
    ASSERT_GE(PayloadState.bytes.size(), piece);
    // A full kPiece is the largest read the reader accepts.
    const unsigned char* fromFile = reader.Read(PayloadState.bytes.data() + 100, piece);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(memcmp(fromFile, PayloadState.bytes.data() + 100, piece), 0);
}

TEST_F(ImagePayload, StagesEveryMemberWhole) {
    std::wstring message;
    ASSERT_STREQ(ParsePayload(message), L"ok") << testsupport::Utf8(message);
    ASSERT_EQ(PayloadState.members.size(), 2u);
    // The first member needs more than one piece, so staging must join several reads.
    EXPECT_GT(PayloadState.members[0].size, OwnImageReader::kPiece);  // more than one piece, and an odd tail
    ASSERT_STREQ(StagePayload(message), L"ok") << testsupport::Utf8(message);
    for (const wchar_t* name : {L"big-member.bin", L"small-member.txt"}) {
        std::string source, staged;
        // Whole files are compared, so a lost or doubled piece shows up.
        ASSERT_TRUE(testsupport::ReadBytes(testsupport::BuildPath(std::wstring(kMembers) + name), source));
        ASSERT_TRUE(testsupport::ReadBytes(PayloadState.stagedDir + L"\\" + name, staged));
        EXPECT_TRUE(source == staged) << testsupport::Utf8(name);
    }
}

}  // namespace
