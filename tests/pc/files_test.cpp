// Output streams: a target is replaced only once it is written whole.
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(OutputStream, AWritableTargetInAReadOnlyFolderIsWrittenInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may create files in any folder";
    TempFolder folder;
    // The relative name and folder.file() must mean the same place, so the test needs TempFolder
    // to be the current folder.
    ASSERT_EQ(::mkdir("locked", 0755), 0);
    write_bytes(folder.file("locked/out.txt"), "old");
    // Without write permission on the folder no new file can be made or renamed in it, but the old
    // file can still be opened for writing.
    ASSERT_EQ(::chmod("locked", 0555), 0);
    prepare_test_machine();
    Stream* stream = create_stream("locked/out.txt", true);
    ASSERT_NE(stream, nullptr);
    write_stream(stream, "new\n", 4);
    EXPECT_TRUE(close_stream(stream));
    ::chmod("locked", 0755);
    // Four bytes went in and five come out: this stream was created with true, and its newline
    // gains a carriage return. The next test passes false and gets the newline unchanged.
    EXPECT_EQ(read_bytes(folder.file("locked/out.txt")), "new\r\n");
}

TEST(OutputStream, ATargetThatIsReplacedKeepsItsMode) {
    TempFolder folder;
    write_bytes(folder.file("out.pvx"), "old");
    ASSERT_EQ(::chmod("out.pvx", 0640), 0);
    prepare_test_machine();
    Stream* stream = create_stream("out.pvx", false);
    ASSERT_NE(stream, nullptr);
    write_stream(stream, "new\n", 4);
    EXPECT_TRUE(close_stream(stream));
    struct stat info {};
    ASSERT_EQ(::stat("out.pvx", &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(read_bytes(folder.file("out.pvx")), "new\n");
}

// The part folders of a folder, by name.
std::vector<std::string> part_folders(const std::string& folder) {
    std::vector<std::string> found;
    // A match searched for at position 0 only, which is a test for the prefix.
    for (const std::string& name : folder_entries(folder))
        if (name.rfind(".vortanex-", 0) == 0) found.push_back(name);
    return found;
}

// Writes a target through a stream; gives whether it closed well.
bool write_target_file(const char* name, const std::string& bytes) {
    Stream* stream = create_stream(name, false);
    if (stream == nullptr) return false;
    write_stream(stream, bytes.data(), bytes.size());
    return close_stream(stream);
}

TEST(OutputStream, AKeptPartFolderServesTheTargetsOfItsFolderAndGoesWhenNoLongerKept) {
    TempFolder folder;
    ASSERT_EQ(::mkdir("other", 0755), 0);
    prepare_test_machine();
    // This setting outlasts prepare_test_machine(), so it has to be switched off again below or it
    // would carry over into later tests.
    keep_part_folders(true);
    ASSERT_TRUE(write_target_file("a.pvx", "a"));
    std::vector<std::string> kept = part_folders(".");
    // An assertion that ends the test, because kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u) << "kept for the next target";
    EXPECT_EQ(folder_entries(kept[0]), std::vector<std::string>{}) << "empty between targets";
    prepare_test_machine(); // a batch's next file: the machine starts afresh, the folder stays
    ASSERT_TRUE(write_target_file("b.pvx", "b"));
    EXPECT_EQ(part_folders("."), kept) << "the same folder serves the next target";
    ASSERT_TRUE(write_target_file("other/c.pvx", "c"));
    EXPECT_EQ(part_folders("."), std::vector<std::string>{}) << "a target elsewhere: it goes";
    EXPECT_EQ(part_folders("other").size(), 1u);
    // Switching off removes the folder still kept in "other" at once, without waiting for another
    // target.
    keep_part_folders(false);
    EXPECT_EQ(part_folders("other"), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(folder.file("a.pvx")) + read_bytes(folder.file("b.pvx")) +
                  read_bytes(folder.file("other/c.pvx")),
              "abc");
    ASSERT_TRUE(write_target_file("d.pvx", "d"));
    EXPECT_EQ(part_folders("."), std::vector<std::string>{}) << "not kept: one a target";
}

// A kept part folder that goes between targets (rm -rf) is made again for
// the next target; one whose folder was renamed meanwhile (a batch's --out
// moved) is removed where it is now, by its name in that folder.
TEST(OutputStream, AKeptPartFolderThatGoesOrMovesIsMadeAgainOrRemovedWhereItIs) {
    TempFolder folder;
    ASSERT_EQ(::mkdir("out", 0755), 0);
    prepare_test_machine();
    keep_part_folders(true);
    ASSERT_TRUE(write_target_file("out/a.pvx", "a"));
    std::vector<std::string> kept = part_folders("out");
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(::rmdir(("out/" + kept[0]).c_str()), 0);
    EXPECT_TRUE(write_target_file("out/b.pvx", "b")) << "a new part folder for the next target";
    EXPECT_EQ(part_folders("out").size(), 1u);
    ASSERT_EQ(::rename("out", "moved"), 0);
    keep_part_folders(false);
    EXPECT_EQ(part_folders("moved"), std::vector<std::string>{});
    EXPECT_EQ(folder_entries("moved"), (std::vector<std::string>{"a.pvx", "b.pvx"}));
}

} // namespace
