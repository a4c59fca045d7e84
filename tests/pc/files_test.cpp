// Output streams: a target is replaced only once it is written whole.
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace
