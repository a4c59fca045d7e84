// File guards: forbidden names, and failed opens reported by cause.
#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "files/files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs guard_file_name on a copy of the name; gives the exit code, or -1
// when the name was allowed, and the name as it was left.
std::pair<int, std::string> guard(const std::string& name) {
    // A fresh machine for each name, so that the console output compared afterwards holds the
    // message for this name alone.
    prepare_test_machine();
    // The guard upper-cases the name where it stands, so it gets a writable copy that ends in a
    // zero byte, not the caller's string.
    std::vector<char> copy(name.begin(), name.end());
    copy.push_back('\0');
    int exit_code = catch_exit_code([&] { guard_file_name(copy.data()); });
    return {exit_code, copy.data()};
}

// An extension is a part of the name's last component that follows a dot,
// up to the next dot or the end: GAME.EXE.TXT carries EXE too.
TEST(GuardFileName, RefusesForbiddenExtensions) {
    // The forms at the edge of the rule: ".EXE" has nothing before its dot, "a.com." has an empty
    // part after the one that is refused, and "backup.zip.part" carries the forbidden part in the
    // middle.
    for (const char* name :
         {"game.com", "GAME.EXE", "A.ZIP", "X.ARJ", "X.LZH", "X.SDN", "X.DLL", "X.OVR", "X.OVL",
          ".EXE", "pics/game.exe", "game.exe.txt", "backup.zip.part", "a.com."}) {
        auto [code, left] = guard(name);
        EXPECT_EQ(code, 1) << name;
        // The message quotes the name as the guard left it, in upper case, and not as it was
        // typed.
        EXPECT_EQ(test_run.console_output,
                  "\nVORTANEX refuses to use, create, or mess with \"" + left + "\"!\n");
    }
}

TEST(GuardFileName, AllowsOtherNamesAndUpperCasesThemInPlace) {
    // Only the letters a to z change: in "a_b-1.\xe1z" the byte E1 stays and the z after it
    // becomes Z. A part must match whole, so "x.exec" passes, and a name without a dot, such as
    // "com", has no extension to refuse.
    struct {
        const char* typed;
        const char* upper;
    } cases[] = {{"compass.txt", "COMPASS.TXT"},
                 {"SITECOM", "SITECOM"},
                 {"x.ex", "X.EX"},
                 {"pic.pvx", "PIC.PVX"},
                 {"screen", "SCREEN"},
                 {"/c", "/C"},
                 {"caf\x82.txt", "CAF\x82.TXT"},
                 {"a_b-1.\xe1z", "A_B-1.\xe1Z"},
                 // A word or a folder that merely holds the letters.
                 {"my.comics.ans", "MY.COMICS.ANS"},
                 {"MY.COMICS", "MY.COMICS"},
                 {"www.example.com/art.ans", "WWW.EXAMPLE.COM/ART.ANS"},
                 {"pics.zip/face.pvx", "PICS.ZIP/FACE.PVX"},
                 {"x.exec", "X.EXEC"},
                 {"com", "COM"}};
    for (const auto& c : cases) {
        auto [code, left] = guard(c.typed);
        EXPECT_EQ(code, -1) << c.typed;
        EXPECT_EQ(left, c.upper);
        EXPECT_EQ(test_run.console_output, "");
    }
}

// Saves a screen that a report must put back, then reports a forced failure.
std::pair<int, std::string> report_after_open_failing_with(int host_errno) {
    // The steps keep this order: the user's screen is saved before the second drawing covers it,
    // and the error is forced before the open, because report_open_error takes no argument and
    // goes by what the last open left behind.
    prepare_test_machine();
    draw_rows({"users screen"}, 0x07);
    save_screen();
    draw_rows({"drawn by the mode"}, 0x1F);
    fault_seams.open_errno = host_errno;
    int handle = open_read_binary("ANY.TXT");
    EXPECT_EQ(handle, -1);
    int exit_code = catch_exit_code([] { report_open_error(); });
    // When the report returns instead of ending the program, as for EINVAL, nothing is put back
    // and there is no screen to check.
    if (exit_code != -1) {
        EXPECT_SCREEN({.characters = {"users screen"}}) << "the screen is put back first";
    }
    return {exit_code, test_run.console_output};
}

TEST(ReportOpenError, EachConditionHasItsMessage) {
    // Several host errors share one condition: a path through a plain file (ENOTDIR) counts as a
    // missing file, the limit of the system (ENFILE) as that of the process (EMFILE), and a folder
    // (EISDIR) as permission denied. That last message has no line feed before it, unlike the
    // others.
    struct {
        int host_errno;
        int exit_code;
        std::string printed;
    } cases[] = {
        {ENOENT, 1, "\nVORTANEX was unable to open the input file!\n"},
        {ENOTDIR, 1, "\nVORTANEX was unable to open the input file!\n"},
        {EMFILE, 1,
         "\nVORTANEX reports too many files are open!\nClose open files or increase files in "
         "CONFIG.SYS!\n"},
        {ENFILE, 1,
         "\nVORTANEX reports too many files are open!\nClose open files or increase files in "
         "CONFIG.SYS!\n"},
        {EACCES, 1, "VORTANEX reports permission denied!\n"},
        {EPERM, 1, "VORTANEX reports permission denied!\n"},
        {EISDIR, 1, "VORTANEX reports permission denied!\n"},
        {EIO, 1, "\nVORTANEX reports the dreaded UNKNOWN ERROR!\n"},
        {ENXIO, 1, "\nVORTANEX reports invalid drive specified!\n"},
        {ENODEV, 1, "\nVORTANEX reports invalid drive specified!\n"},
        {EINVAL, -1, ""}, // no condition: not reported
    };
    for (const auto& c : cases) {
        auto [code, printed] = report_after_open_failing_with(c.host_errno);
        EXPECT_EQ(code, c.exit_code) << c.host_errno;
        EXPECT_EQ(printed, c.printed) << c.host_errno;
    }
}

TEST(ReportOpenError, RealFailedOpensAreClassified) {
    TempFolder folder;
    ASSERT_EQ(::mkdir("a_folder", 0755), 0);
    write_bytes(folder.file("present.txt"), "x");
    // No error is forced here; the host's own answers are classified. "present.txt/x" goes through
    // a file as if it were a folder. Linux lets a folder be opened for reading, so the case
    // "a_folder" checks that open_read_binary still refuses it.
    struct {
        const char* name;
        int16_t error;
    } cases[] = {{"missing.txt", ERROR_NO_SUCH_FILE},
                 {"no_such_folder/x.txt", ERROR_NO_SUCH_FILE},
                 {"present.txt/x", ERROR_NO_SUCH_FILE},
                 {"a_folder", ERROR_PERMISSION_DENIED}};
    for (const auto& c : cases) {
        prepare_test_machine();
        EXPECT_EQ(open_read_binary(c.name), -1) << c.name;
        EXPECT_EQ(last_error_number(), c.error) << c.name;
    }
}

TEST(ReportOpenError, ASuccessfulOpenIsNotReported) {
    TempFolder folder;
    write_bytes(folder.file("present.txt"), "x");
    prepare_test_machine();
    int handle = open_read_binary("present.txt");
    ASSERT_GE(handle, 0);
    // Called without catch_exit_code, since after an open that succeeded it has to come back to
    // its caller.
    report_open_error(); // returns
    close_file(handle);
    EXPECT_EQ(test_run.console_output, "");
}

TEST(ReportOpenError, AnUnreadableFileIsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder folder;
    write_bytes(folder.file("locked.txt"), "x");
    // The file is locked only after its content is written, and stays in place, so the open fails
    // for its mode and not for a missing name.
    ASSERT_EQ(::chmod("locked.txt", 0), 0);
    prepare_test_machine();
    EXPECT_EQ(open_read_binary("locked.txt"), -1);
    EXPECT_EQ(last_error_number(), ERROR_PERMISSION_DENIED);
}

} // namespace
