/*
 * Exercises the payload validator and the packer together: each test builds a real payload with
 * BuildPayload, edits or damages its bytes in place through small offset helpers, and checks
 * ValidatePayload's status word, its user message and the entries it returns. The packer must
 * refuse whatever the validator would refuse, so several tests run the same names through both. A
 * failed validation must leave the caller's entry vector as it was, and the damage table checks
 * this with a sentinel entry. The name rules covered are path characters, "..", device names, and
 * duplicates that differ only in ASCII letter case.
 */
#include "payload_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "crc32.h"
#include "payload_build.h"
#include "payload_format.h"

using namespace payload_format;

namespace {

// A build failure is reported through EXPECT with the packer's error text. The output is still
// returned, so the calling test goes on and fails on the bytes.
std::string Build(const std::vector<PayloadSource>& members) {
    std::string out, error;
    EXPECT_TRUE(BuildPayload(members, out, error)) << error;
    return out;
}

// Five members that mix ASCII and multibyte UTF-8 names. The last two names differ only by their
// extension, so they must not count as duplicates.
std::vector<PayloadSource> FiveMembers() {
    return {{"lirvo.exe", "MZ viewer"},
            {"lirvothumb.dll", "MZ thumbs"},
            {"lirvo-setup.exe", "MZ engine"},
            {"使用说明.txt", "说明"},
            {"使用说明.html", "<html></html>"}};
}

// Returns a writable pointer into the string so tests can patch header and index fields in place.
// The offset must lie inside the string.
unsigned char* At(std::string& s, size_t offset) { return reinterpret_cast<unsigned char*>(&s[offset]); }
// Byte offset of index entry i, because the entries follow the fixed-size header back to back.
size_t EntryAt(size_t i) { return kHeaderSize + kEntrySize * i; }
// Clears the whole name field before copying, so a shorter name leaves no bytes of the old one
// behind and an empty name gives an all-zero field. A name longer than the field is cut to fit it.
void SetName(std::string& s, size_t entry, const std::string& name) {
    std::memset(At(s, EntryAt(entry)), 0, kNameField);
    std::memcpy(At(s, EntryAt(entry)), name.data(), std::min(name.size(), kNameField));
}

const wchar_t* Validate(const std::string& s, std::vector<PayloadIndexEntry>& entries, std::wstring& message) {
    return ValidatePayload(reinterpret_cast<const unsigned char*>(s.data()), s.size(), entries, message);
}

// The header layout checked here: 8 magic bytes, version 1 at offset 8, the member count at 12,
// and 8 reserved bytes at 16 that are left zero.
TEST(BuildPayload, ShippedLayout) {
    std::string p = Build(FiveMembers());
    EXPECT_EQ(p.size() % 16, 0u);
    EXPECT_EQ(std::memcmp(p.data(), "LIRVOPAY", 8), 0);
    EXPECT_EQ(ReadU32(At(p, 8)), 1u);
    EXPECT_EQ(ReadU32(At(p, 12)), 5u);
    EXPECT_EQ(std::string(p.data() + 16, 8), std::string(8, '\0'));
    // 432 is the end of the five-entry index, 424, rounded up to the next multiple of 16. This
    // agrees with the whole payload's length being a multiple of 16.
    EXPECT_EQ(ReadU64(At(p, EntryAt(0) + kOffsetAt)), 432u);  // index ends at 424
    uint64_t expectedOffset = 432;
    auto members = FiveMembers();
    // Walks the members in input order and checks that each one sits at the running offset. The
    // next member starts at the aligned end of the previous one, so the last aligned end must
    // equal the payload size.
    for (size_t i = 0; i < members.size(); ++i) {
        const unsigned char* e = At(p, EntryAt(i));
        // Reading the name as a C string works because these short names leave a NUL inside the
        // field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e)), members[i].nameUtf8);
        EXPECT_EQ(ReadU32(e + kSizeAt), members[i].bytes.size());
        EXPECT_EQ(ReadU32(e + kCrcAt), Crc32(members[i].bytes.data(), members[i].bytes.size()));
        EXPECT_EQ(ReadU64(e + kOffsetAt), expectedOffset);
        EXPECT_EQ(p.substr(expectedOffset, members[i].bytes.size()), members[i].bytes);
        expectedOffset = AlignUp(expectedOffset + members[i].bytes.size());
    }
    EXPECT_EQ(expectedOffset, p.size());
}

TEST(BuildPayload, RefusesWhatTheParserWouldReject) {
    std::string out, error;
    // Each refused input is one the validator would reject: no members, a slash in the name, empty
    // bytes (size 0 is a bad range), and a 65-byte name. A 64-byte name, filling the field, is
    // still accepted.
    EXPECT_FALSE(BuildPayload({}, out, error));
    EXPECT_FALSE(BuildPayload({{"a/b", "x"}}, out, error));
    EXPECT_FALSE(BuildPayload({{"ok", ""}}, out, error));
    EXPECT_FALSE(BuildPayload({{std::string(65, 'n'), "x"}}, out, error));
    EXPECT_TRUE(BuildPayload({{std::string(64, 'n'), "x"}}, out, error)) << error;
}

// Only A to Z fold. Pairs such as '@' and '`' or '[' and '{' differ by the same bit but must stay
// distinct, and multibyte text is compared byte for byte.
TEST(SamePayloadName, EqualIgnoringAsciiCaseOnly) {
    struct Pair {
        const char* a;
        const char* b;
        bool collide;
    } const pairs[] = {
        {"lirvo.exe", "lirvo.exe", true},       {"lirvo.exe", "LIRVO.EXE", true},
        {"Lirvo.Exe", "lIRVO.eXE", true},       {"使用说明.txt", "使用说明.TXT", true},
        {"lirvo.exe", "lirvo.exf", false},      {"lirvo.exe", "lirvo.ex", false},
        {"a", "b", false},                      {"@", "`", false},  // differ by 0x20 but are not letters
        {"[", "{", false},                      {"使用说明.txt", "使用说明.html", false},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(SamePayloadName(p.a, p.b), p.collide) << p.a << " / " << p.b;
        // The check runs both ways round, so the comparison must be symmetric.
        EXPECT_EQ(SamePayloadName(p.b, p.a), p.collide) << p.b << " / " << p.a;
        std::string out, error;
        // The packer must refuse exactly the colliding pairs, and its error text must name the
        // second member of the pair.
        EXPECT_EQ(BuildPayload({{p.a, "x"}, {p.b, "y"}}, out, error), !p.collide) << p.a << " / " << p.b;
        if (p.collide) {
            EXPECT_NE(error.find(p.b), std::string::npos) << error;
        }
    }
}

TEST(ValidatePayload, AcceptsTheShippedLayoutAndReportsEveryEntry) {
    std::string p = Build(FiveMembers());
    std::vector<PayloadIndexEntry> entries;
    // The message starts non-empty to show that success clears it.
    std::wstring message = L"old";
    EXPECT_STREQ(Validate(p, entries, message), L"ok");
    EXPECT_EQ(message, L"");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].nameUtf8, "使用说明.txt");
    EXPECT_EQ(entries[0].offset, 432u);
}

// One damage case: a patch applied to a freshly built payload, with the status word and the exact
// message it must produce.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const wchar_t* status;
    const wchar_t* message;
};

TEST(ValidatePayload, EveryKindOfDamageHasItsWordAndMessage) {
    // Both messages carry a 1-based entry number, so damage to index entry 2 is reported as entry
    // 3.
    const std::wstring nameMessage3 = L"载荷第 3 条的文件名不合法";
    const std::wstring rangeMessage3 = L"载荷第 3 条的长度或偏移越界（包被截断了）";
    const Damage cases[] = {
        {"empty", [](std::string& s) { s.clear(); }, L"short", L"载荷读不出来，或者比一个合法头还短"},
        {"23 bytes", [](std::string& s) { s.resize(23); }, L"short", L"载荷读不出来，或者比一个合法头还短"},
        {"magic", [](std::string& s) { s[7] = 'X'; }, L"bad_magic", L"载荷头不是 LIRVOPAY，这份包不认识"},
        {"version 2", [](std::string& s) { WriteU32(At(s, 8), 2); }, L"bad_format",
         L"载荷格式版本是 2，这个安装器只认 1"},
        {"version max", [](std::string& s) { WriteU32(At(s, 8), 0xFFFFFFFFu); }, L"bad_format",
         L"载荷格式版本是 4294967295，这个安装器只认 1"},
        {"version 0", [](std::string& s) { WriteU32(At(s, 8), 0); }, L"bad_format",
         L"载荷格式版本是 0，这个安装器只认 1"},
        {"count 0", [](std::string& s) { WriteU32(At(s, 12), 0); }, L"bad_count", L"载荷条目数 0 不合理"},
        {"count 33", [](std::string& s) { WriteU32(At(s, 12), 33); }, L"bad_count", L"载荷条目数 33 不合理"},
        {"count max", [](std::string& s) { WriteU32(At(s, 12), 0xFFFFFFFFu); }, L"bad_count",
         L"载荷条目数 4294967295 不合理"},
        {"exactly a header, count 1",
         [](std::string& s) {
             // A 24-byte payload is a whole header with no room for even one entry, while 23 bytes
             // is short. The count is set to 1 so the count check passes and the index-length
             // check is reached.
             s.resize(24);
             WriteU32(At(s, 12), 1);
         },
         L"truncated_index", L"载荷索引超出了资源长度（包被截断了）"},
        {"index cut by one byte", [](std::string& s) { s.resize(EntryAt(5) - 1); }, L"truncated_index",
         L"载荷索引超出了资源长度（包被截断了）"},
        {"name ..", [](std::string& s) { SetName(s, 2, ".."); }, L"bad_name", nameMessage3.c_str()},
        {"name a..b", [](std::string& s) { SetName(s, 2, "a..b"); }, L"bad_name", nameMessage3.c_str()},
        {"name slash", [](std::string& s) { SetName(s, 2, "a/b"); }, L"bad_name", nameMessage3.c_str()},
        {"name backslash", [](std::string& s) { SetName(s, 2, "a\\b"); }, L"bad_name", nameMessage3.c_str()},
        {"name colon", [](std::string& s) { SetName(s, 2, "c:x"); }, L"bad_name", nameMessage3.c_str()},
        {"name all zero", [](std::string& s) { SetName(s, 2, ""); }, L"bad_name", nameMessage3.c_str()},
        {"name repeats an earlier one", [](std::string& s) { SetName(s, 2, "lirvo.exe"); }, L"bad_name",
         L"载荷第 3 条的文件名和第 1 条重复"},
        {"name repeats an earlier one in another case", [](std::string& s) { SetName(s, 2, "LIRVOthumb.DLL"); },
         L"bad_name", L"载荷第 3 条的文件名和第 2 条重复"},
        {"first entry bad", [](std::string& s) { SetName(s, 0, ".."); }, L"bad_name", L"载荷第 1 条的文件名不合法"},
        {"size 0", [](std::string& s) { WriteU32(At(s, EntryAt(2) + kSizeAt), 0); }, L"bad_range",
         rangeMessage3.c_str()},
        {"offset past end",
         [](std::string& s) { WriteU64(At(s, EntryAt(2) + kOffsetAt), s.size() + 1); }, L"bad_range",
         rangeMessage3.c_str()},
        {"end past end by one",
         [](std::string& s) {
             // Offset size-4 with size 5 ends one byte past the end of the payload.
             WriteU64(At(s, EntryAt(2) + kOffsetAt), s.size() - 4);
             WriteU32(At(s, EntryAt(2) + kSizeAt), 5);
         },
         L"bad_range", rangeMessage3.c_str()},
        {"huge offset wraps",
         [](std::string& s) { WriteU64(At(s, EntryAt(2) + kOffsetAt), 0xFFFFFFFFFFFFFFF0ull); }, L"bad_range",
         rangeMessage3.c_str()},
        {"name and range both bad",
         [](std::string& s) {
             // Both the name and the size are bad. The name check must run first within an entry,
             // so bad_name is reported.
             SetName(s, 2, "x/y");
             WriteU32(At(s, EntryAt(2) + kSizeAt), 0);
         },
         L"bad_name", nameMessage3.c_str()},
    };
    // Each case starts from a fresh build so damage never builds up between cases. One case puts
    // the offset near 2^64, where offset plus size would wrap, and it must still be read as out of
    // range.
    for (const auto& c : cases) {
        std::string p = Build(FiveMembers());
        c.apply(p);
        // A sentinel entry that a failed validation must neither clear nor append to.
        std::vector<PayloadIndexEntry> entries = {PayloadIndexEntry{"sentinel", 1, 2, 3}};
        std::wstring message;
        EXPECT_STREQ(Validate(p, entries, message), c.status) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // ASSERT stops the case here, so the next line never reads from a vector of the wrong
        // size.
        ASSERT_EQ(entries.size(), 1u) << c.what << ": a failed validation must not touch the entries";
        EXPECT_EQ(entries[0].nameUtf8, "sentinel");
    }
}

// These edits pass because the validator does not look at: reserved bytes, overlap with the
// header, alignment, characters other than '\', '/' and ':', a missing NUL in a full name field,
// or a member that ends exactly at the payload end.
TEST(ValidatePayload, AcceptsWhatItDoesNotCheck) {
    const std::function<void(std::string&)> accepted[] = {
        [](std::string& s) { s[20] = '\x7f'; },                           // reserved bytes
        [](std::string& s) { WriteU64(At(s, EntryAt(1) + kOffsetAt), 0); },  // member overlapping the header
        [](std::string& s) { WriteU64(At(s, EntryAt(1) + kOffsetAt), 433); },  // unaligned
        [](std::string& s) { SetName(s, 1, "a?b*.<>"); },                 // left to the file system
        [](std::string& s) { SetName(s, 1, std::string(64, 'n')); },     // 64 bytes, no terminator
        [](std::string& s) {                                              // ends exactly at the end
            // Offset size-3 with size 3 ends on the last byte. This is the boundary that the "end
            // past end by one" damage case crosses by one byte.
            WriteU64(At(s, EntryAt(4) + kOffsetAt), s.size() - 3);
            WriteU32(At(s, EntryAt(4) + kSizeAt), 3);
        },
    };
    for (size_t i = 0; i < std::size(accepted); ++i) {
        std::string p = Build(FiveMembers());
        accepted[i](p);
        std::vector<PayloadIndexEntry> entries;
        std::wstring message;
        EXPECT_STREQ(Validate(p, entries, message), L"ok") << "case " << i << ": " << testing::PrintToString(message);
        EXPECT_EQ(entries.size(), 5u);
    }
    // A full 64-byte field with no NUL must come back as exactly those 64 bytes and no more.
    std::string p = Build(FiveMembers());
    SetName(p, 1, std::string(64, 'n'));
    std::vector<PayloadIndexEntry> entries;
    std::wstring message;
    Validate(p, entries, message);
    EXPECT_EQ(entries[1].nameUtf8, std::string(64, 'n'));
}

// Names that would open a device or land on an earlier member's file, and their near
// misses that are ordinary file names.
struct NameCase {
    std::string name;
    bool allowed;
};

// Refused: device names in any case, with an extension, or with a space after the name or before
// the dot. Allowed near misses: the numbers 0 or 10, no number, longer words, and a device name
// used as a suffix or an extension.
const NameCase kNameCases[] = {
    {"CON", false},          {"con", false},          {"Con.txt", false},     {"PRN", false},
    {"aux.dll", false},      {"NUL", false},          {"nul.tar.gz", false},  {"NUL .txt", false},
    {"CON ", false},         {"COM1", false},         {"com9.exe", false},    {"LPT1", false},
    {"lpt5.log", false},     {"LpT9", false},         {"COM\xC2\xB9", false}, {"lpt\xC2\xB3.txt", false},
    {"COM0", true},          {"LPT0", true},          {"COM10", true},        {"COM", true},
    {"CONSOLE", true},       {"NULL.txt", true},      {"auxiliary", true},    {"xCON", true},
    {"my.con", true},        {"PRN_", true},          {"COMA", true},         {"lirvo.exe", true},
    {"使用说明.txt", true},  {"LPT\xC2\xB4", true},
};

TEST(PayloadNames, DeviceNamesAreRefusedByTheParserAndThePacker) {
    for (const auto& c : kNameCases) {
        EXPECT_EQ(IsPayloadNameAllowed(c.name), c.allowed) << c.name;

        std::string out, error;
        // A case equal to the first member's name is swapped for another name. That way a refusal
        // can only come from the device rule, not from the duplicate rule.
        EXPECT_EQ(BuildPayload({{"lirvo.exe", "v"}, {c.name == "lirvo.exe" ? "x.txt" : c.name, "d"}}, out, error),
                  c.allowed)
            << c.name << ": " << error;

        std::string p = Build(FiveMembers());
        // The name replaces entry 3. The same swap avoids a duplicate of entry 0, and the expected
        // message counts entries from 1.
        SetName(p, 3, c.name == "lirvo.exe" ? "x.txt" : c.name);
        std::vector<PayloadIndexEntry> entries;
        std::wstring message;
        EXPECT_STREQ(Validate(p, entries, message), c.allowed ? L"ok" : L"bad_name") << c.name;
        if (!c.allowed) {
            EXPECT_EQ(message, L"载荷第 4 条的文件名不合法") << c.name;
        }
    }
}

TEST(PayloadNames, TwoMembersOfOneNameAreRefusedByTheParserAndThePacker) {
    struct Case {
        std::string first, second;
        bool alike;
    };
    const Case cases[] = {
        {"lirvo.exe", "lirvo.exe", true},  {"lirvo.exe", "LIRVO.EXE", true}, {"Lirvo-Setup.exe", "lirvo-SETUP.exe", true},
        {"使用说明.txt", "使用说明.TXT", true}, {"lirvo.exe", "lirvo.ex", false}, {"lirvo.exe", "lirvo.exe2", false},
        {"使用说明.txt", "使用说明.html", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SamePayloadName(c.first, c.second), c.alike) << c.first << " / " << c.second;

        std::string out, error;
        EXPECT_EQ(BuildPayload({{c.first, "a"}, {"other", "b"}, {c.second, "c"}}, out, error), !c.alike)
            << c.first << " / " << c.second;
        if (c.alike) {
            // The packer's error names both members, in input order.
            EXPECT_EQ(error, "two members named alike: " + c.first + " and " + c.second);
        }

        // The parser sees them in a payload the packer would not write: entries 1 and 4.
        std::string p = Build({{"m1", "1"}, {"m2", "2"}, {"m3", "3"}, {"m4", "4"}, {"m5", "5"}});
        SetName(p, 0, c.first);
        SetName(p, 3, c.second);
        std::vector<PayloadIndexEntry> entries;
        std::wstring message;
        EXPECT_STREQ(Validate(p, entries, message), c.alike ? L"bad_name" : L"ok") << c.first << " / " << c.second;
        if (c.alike) {
            EXPECT_EQ(message, L"载荷第 4 条的文件名和第 1 条重复");
        }
    }
}

TEST(ValidatePayload, CountLimits) {
    // 1 and 32 are the lowest and highest accepted counts, next to the refused 0 and 33 in the
    // damage table.
    for (size_t count : {1u, 32u}) {
        std::vector<PayloadSource> members;
        for (size_t i = 0; i < count; ++i) members.push_back({"m" + std::to_string(i), "data"});
        std::string p = Build(members);
        std::vector<PayloadIndexEntry> entries;
        std::wstring message;
        EXPECT_STREQ(Validate(p, entries, message), L"ok") << count;
        EXPECT_EQ(entries.size(), count);
    }
}

}  // namespace
