// Output streams: a target is replaced only once it is written whole.
#include "files/files.h"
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
    ASSERT_EQ(::mkdir("locked", 0755), 0);
    write_bytes(folder.file("locked/out.txt"), "old");
    ASSERT_EQ(::chmod("locked", 0555), 0);
    prepare_test_machine();
    Stream* stream = create_stream("locked/out.txt", true);
    ASSERT_NE(stream, nullptr);
    write_stream(stream, "new\n", 4);
    EXPECT_TRUE(close_stream(stream));
    ::chmod("locked", 0755);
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
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(read_bytes(folder.file("out.pvx")), "new\n");
}

// The part folders of a folder, by name.
std::vector<std::string> part_folders(const std::string& folder) {
    std::vector<std::string> found;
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

// Older targets, which a part folder's file is renamed over (a new target is
// linked in, with no part folder).
void write_older_targets(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        write_bytes(name, "older");
}

TEST(OutputStream, AKeptPartFolderServesTheTargetsOfItsFolderAndGoesWhenNoLongerKept) {
    TempFolder folder;
    ASSERT_EQ(::mkdir("other", 0755), 0);
    write_older_targets({"a.pvx", "b.pvx", "other/c.pvx", "d.pvx"});
    prepare_test_machine();
    keep_part_folders(true);
    ASSERT_TRUE(write_target_file("a.pvx", "a"));
    std::vector<std::string> kept = part_folders(".");
    ASSERT_EQ(kept.size(), 1u) << "kept for the next target";
    EXPECT_EQ(folder_entries(kept[0]), std::vector<std::string>{}) << "empty between targets";
    prepare_test_machine(); // a batch's next file: the machine starts afresh, the folder stays
    ASSERT_TRUE(write_target_file("b.pvx", "b"));
    EXPECT_EQ(part_folders("."), kept) << "the same folder serves the next target";
    ASSERT_TRUE(write_target_file("other/c.pvx", "c"));
    EXPECT_EQ(part_folders("."), std::vector<std::string>{}) << "a target elsewhere: it goes";
    EXPECT_EQ(part_folders("other").size(), 1u);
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
    write_older_targets({"out/a.pvx", "out/b.pvx"});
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

namespace {

// What a folder holds besides its part folders: names, and each file's bytes
// or a link's text.
std::string describe_folder(const std::string& folder) {
    std::string seen;
    for (const std::string& name : folder_entries(folder)) {
        std::string path = folder + "/" + name;
        struct stat info {};
        ::lstat(path.c_str(), &info);
        char text[256] = {};
        if (S_ISLNK(info.st_mode) && ::readlink(path.c_str(), text, sizeof text - 1) >= 0)
            seen += name + " -> " + text + "; ";
        else
            seen += name + " = " + read_bytes(path) + "; ";
    }
    return seen;
}

} // namespace

// A target that a batch found missing when it read its folder is not looked
// up: its file is made without a name and linked in once whole. What came
// under that name meanwhile (a file, a link, one that points nowhere) is
// never replaced nor written through: the link fails, the name is told
// taken, and the folder is as it was.
TEST(OutputStream, ATargetBelievedMissingReplacesNothingThatCameMeanwhile) {
    const struct {
        const char* what;
        const char* file; // a file there by then; null: none
        const char* link; // or a link there by then
        bool written;
    } cases[] = {
        {"still missing", nullptr, nullptr, true},
        {"a file came", "older", nullptr, false},
        {"a link to a file came", nullptr, "victim", false},
        {"a link that points nowhere came", nullptr, "nowhere", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        ASSERT_EQ(::mkdir("out", 0755), 0);
        write_bytes(folder.file("victim"), "victim's");
        if (c.file != nullptr) write_bytes(folder.file("out/a.pvx"), c.file);
        if (c.link != nullptr) {
            ASSERT_EQ(::symlink((std::string("../") + c.link).c_str(), "out/a.pvx"), 0);
        }
        std::string before = describe_folder("out") + describe_folder(".");
        prepare_test_machine();
        hold_target_lookup("out/a.pvx", true);
        bool written = write_target_file("out/a.pvx", "new");
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_EQ(target_name_was_taken(), !c.written) << c.what;
        drop_target_lookup();
        if (c.written)
            EXPECT_EQ(describe_folder("out"), "a.pvx = new; ") << c.what;
        else
            EXPECT_EQ(describe_folder("out") + describe_folder("."), before) << c.what;
    }
}

// A target looked up once serves every look at that name and its write:
// what the name holds after the look is never looked at in its place.
TEST(OutputStream, ATargetLookedUpOnceIsTheFileThatIsLookedAt) {
    TempFolder folder;
    write_bytes(folder.file("a.pvx"), "older");
    write_bytes(folder.file("source.txt"), "source");
    prepare_test_machine();
    hold_target_lookup("a.pvx", false);
    char start[8] = {};
    EXPECT_EQ(read_target_start("a.pvx", start, sizeof start - 1), 5);
    EXPECT_STREQ(start, "older");
    // The source takes the target's name: it is not the file that was found.
    ASSERT_EQ(::rename("source.txt", "a.pvx"), 0);
    EXPECT_FALSE(names_same_file("a.pvx", "a.pvx"));
    EXPECT_EQ(read_target_start("a.pvx", start, sizeof start - 1), -1)
        << "the file found has gone: nothing else is read";
    // The new file is renamed over the name, as ever.
    EXPECT_TRUE(write_target_file("a.pvx", "new"));
    drop_target_lookup();
    EXPECT_EQ(read_bytes(folder.file("a.pvx")), "new");
}

// A new target, its name missing when it was looked at, is made without a
// name and linked in once whole: a file that comes under its name before
// then is not replaced, and the write is refused as a target that changed.
TEST(OutputStream, ANewTargetReplacesNothingThatComesUnderItsNameMeanwhile) {
    TempFolder folder;
    prepare_test_machine();
    Stream* stream = create_stream("new.pvx", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(part_folders("."), std::vector<std::string>{}) << "no part folder for a new target";
    write_stream(stream, "new", 3);
    write_bytes(folder.file("new.pvx"), "came meanwhile");
    EXPECT_FALSE(close_stream(stream));
    EXPECT_STREQ(last_failure_reason(), "refused: the target changed while it was being opened");
    EXPECT_EQ(read_bytes(folder.file("new.pvx")), "came meanwhile");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"new.pvx"});
}
