// The pack reader on packs made here: each format's members in the pack's
// order with their names, types, sizes, times and bytes; a member read in
// part; the limits (members, unpacked bytes for each byte read) and the names
// that are never made into paths.
#include "formats/pack/pack_reader.h"
#include "pc/fault_seams.h"
#include "support/test_machine.h"
#include "support/test_packs.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What a reading of a whole pack gave: each member's name, type and bytes
// (as far as `most` bytes), and how it ended.
struct PackRead {
    std::vector<PackEntry> entries;
    std::vector<std::string> bytes;
    std::vector<bool> longer;
    PackStep end = PackStep::END;
    std::string reason;
};

// Reads every member of a pack's bytes, each up to `most` bytes.
PackRead read_whole_pack(const std::string& pack, const PackLimits& limits = PackLimits{},
                         size_t most = 1 << 20) {
    TempFolder folder;
    write_bytes("pack", pack);
    int fd = ::open("pack", O_RDONLY | O_CLOEXEC);
    PackRead read;
    OpenPack opened = open_pack(fd, limits, read.reason);
    if (!opened) {
        read.end = PackStep::FAILED;
        return read;
    }
    PackEntry entry;
    for (;;) {
        read.end = read_pack_member(*opened, entry, read.reason);
        if (read.end != PackStep::MEMBER) return read;
        read.entries.push_back(entry);
        std::string bytes(most, '\0');
        bool longer = false;
        bool ended = false;
        int64_t got = read_pack_data(*opened, reinterpret_cast<uint8_t*>(bytes.data()), most,
                                     longer, ended, read.reason);
        if (got < 0 && ended) {
            read.end = PackStep::FAILED;
            return read;
        }
        bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        read.bytes.push_back(bytes);
        read.longer.push_back(longer);
    }
}

const std::vector<TestMember> ART_PACK = {
    {"FILE_ID.DIZ", "a pack of art\r\n"},
    {"ART", "", TestMember::FOLDER_MEMBER},
    {"ART/ONE.ANS", "\x1b[1;31mone\x1b[0m\r\n"},
    {"ART/TWO.BIN", std::string(320, '\x07')},
    {"readme.exe", "MZ"},
};

TEST(PackReader, EachFormatGivesItsMembersInItsOrder) {
    for (const char* format : {"zip", "7z", "tar", "tar.gz", "lha"}) {
        SCOPED_TRACE(format);
        std::vector<TestMember> members = ART_PACK;
        // LHA holds files only.
        if (std::string(format) == "lha") members.erase(members.begin() + 1);
        PackRead read = read_whole_pack(make_test_pack(format, members));
        ASSERT_EQ(read.end, PackStep::END) << read.reason;
        ASSERT_EQ(read.entries.size(), members.size());
        // 7z keeps the members without data (the folder) after the others.
        if (std::string(format) == "7z")
            std::rotate(members.begin() + 1, members.begin() + 2, members.end());
        for (size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(members[i].name);
            std::string name = read.entries[i].name;
            if (!name.empty() && name.back() == '/') name.pop_back(); // a folder's, in some formats
            EXPECT_EQ(name, members[i].name);
            EXPECT_EQ(read.entries[i].number, i);
            bool folder = members[i].type == TestMember::FOLDER_MEMBER;
            EXPECT_EQ(read.entries[i].type,
                      folder ? PackEntryType::FOLDER : PackEntryType::REGULAR_FILE);
            if (folder) continue;
            EXPECT_EQ(read.bytes[i], members[i].bytes);
            EXPECT_FALSE(read.longer[i]);
            EXPECT_EQ(read.entries[i].size, static_cast<int64_t>(members[i].bytes.size()));
            EXPECT_TRUE(read.entries[i].has_time);
        }
    }
}

TEST(PackReader, AMemberReadInPartSaysItHoldsMoreAndTheNextIsRead) {
    for (const char* format : {"zip", "tar.gz", "7z"}) {
        SCOPED_TRACE(format);
        PackRead read = read_whole_pack(
            make_test_pack(format, {{"BIG.ANS", std::string(5000, 'x')}, {"NEXT.ANS", "next"}}),
            PackLimits{}, 1000);
        ASSERT_EQ(read.end, PackStep::END) << read.reason;
        ASSERT_EQ(read.bytes.size(), 2U);
        EXPECT_EQ(read.bytes[0], std::string(1000, 'x'));
        EXPECT_TRUE(read.longer[0]);
        EXPECT_EQ(read.bytes[1], "next");
        EXPECT_FALSE(read.longer[1]);
    }
}

TEST(PackReader, LinksAndOtherMembersAreNoFiles) {
    PackRead read = read_whole_pack(make_test_pack(
        "tar", {{"LINK.ANS", "/etc/passwd", TestMember::LINK_MEMBER}, {"A.ANS", "a"}}));
    ASSERT_EQ(read.entries.size(), 2U);
    EXPECT_EQ(read.entries[0].type, PackEntryType::OTHER);
    EXPECT_EQ(read.entries[1].type, PackEntryType::REGULAR_FILE);
}

TEST(PackReader, APackOfTooManyMembersIsRefusedAtTheOneTooMany) {
    std::vector<TestMember> members;
    for (int i = 0; i < 5; ++i)
        members.push_back({"M" + std::to_string(i) + ".ANS", "m"});
    PackLimits limits;
    limits.most_members = 3;
    PackRead read = read_whole_pack(make_test_pack("zip", members), limits);
    EXPECT_EQ(read.end, PackStep::FAILED);
    EXPECT_EQ(read.entries.size(), 3U);
    EXPECT_EQ(read.reason, "refused: it holds more than 3 members");
}

TEST(PackReader, ABombIsRefusedOnceItUnpacksPastItsRatio) {
    PackLimits limits;
    limits.ratio_from_bytes = 1 << 20;
    // Zeros unpack to about a thousand times their packed bytes: read whole, or
    // passed over (a tar.gz and a 7z unpack what they pass over; a ZIP seeks).
    std::vector<TestMember> bomb = {{"BOMB.ANS", std::string(16 << 20, '\0')}, {"A.ANS", "a"}};
    for (const char* format : {"tar.gz", "7z", "zip"}) {
        SCOPED_TRACE(format);
        std::string pack = make_test_pack(format, bomb, 9);
        PackRead whole = read_whole_pack(pack, limits, 32 << 20);
        EXPECT_EQ(whole.end, PackStep::FAILED);
        EXPECT_NE(whole.reason.find("refused: it unpacks to more than 100 times the bytes read"),
                  std::string::npos)
            << whole.reason;
        EXPECT_NE(whole.reason.find("as a zip bomb does"), std::string::npos);
        PackRead passed_over = read_whole_pack(pack, limits, 1000);
        if (std::string(format) == "zip") {
            // Passed over by a seek, unpacked by nobody: the next member is read.
            EXPECT_EQ(passed_over.end, PackStep::END) << passed_over.reason;
            ASSERT_EQ(passed_over.bytes.size(), 2U);
            EXPECT_EQ(passed_over.bytes[1], "a");
        } else {
            EXPECT_EQ(passed_over.end, PackStep::FAILED);
            EXPECT_NE(passed_over.reason.find("as a zip bomb does"), std::string::npos);
        }
    }
}

TEST(PackReader, BytesOfNoPackAreRefusedWithLibarchivesReason) {
    PackRead read = read_whole_pack("this is no pack at all, just a line of text\n");
    EXPECT_EQ(read.end, PackStep::FAILED);
    EXPECT_FALSE(read.reason.empty());
    PackRead empty = read_whole_pack("");
    EXPECT_NE(empty.end, PackStep::MEMBER);
}

TEST(PackReader, NamesThatAreNeverMadeIntoPaths) {
    const struct {
        const char* name;
        const char* reason; // empty: it may be a path
    } cases[] = {
        {"ART/ONE.ANS", ""},
        {"..ANS", ""},
        {"A..B/C.ANS", ""},
        {"../x.ans", "refused: its name holds .., which is never made into a path"},
        {"ART/../../x.ans", "refused: its name holds .., which is never made into a path"},
        {"ART/..", "refused: its name holds .., which is never made into a path"},
        {"/etc/x.ans", "refused: its name is an absolute path, which is never made into a path"},
        {"a\x1b]2;x\x07.ans",
         "refused: its name holds a control character, and is never made into a path"},
        {"a\nb.ans", "refused: its name holds a control character, and is never made into a path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge_member_name(c.name), c.reason) << c.name;
}

TEST(PackReader, ALibarchiveThatCannotBeLoadedFailsThePackWithItsPackage) {
    fault_seams.unloadable_library = "libarchive.so.13";
    PackRead read = read_whole_pack(make_test_pack("zip", ART_PACK));
    fault_seams.unloadable_library = nullptr;
    EXPECT_EQ(read.end, PackStep::FAILED);
    EXPECT_NE(read.reason.find("libarchive.so.13 cannot be loaded"), std::string::npos)
        << read.reason;
    EXPECT_NE(read.reason.find("install the Debian package libarchive13"), std::string::npos);
    // Loaded again at the next pack, once it can be.
    EXPECT_EQ(read_whole_pack(make_test_pack("zip", ART_PACK)).end, PackStep::END);
}

} // namespace
