// Show mode: the file drawn until a key, and its failures.
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(ShowMode, Failures) {
    struct {
        const char* what;
        bool file_present;
        int forced_errno;
        std::string printed;
    } cases[] = {
        {"missing file", false, 0, "\nVORTANEX was unable to open the input file!\n"},
        {"empty file", true, 0, "\nVORTANEX reports error allocating memory!"},
        {"too many open files", false, EMFILE,
         "\nVORTANEX reports too many files are open!\nClose open files or increase files in "
         "CONFIG.SYS!\n"},
        {"unreported open failure", false, EINVAL, "\nVORTANEX reports error allocating memory!"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.file_present) write_bytes(folder.file("pic.txt"), "");
        prepare_users_screen();
        machine.forced_open_errno = c.forced_errno;
        EXPECT_EQ(run_program({"pic.txt", "/c"}), 1) << c.what;
        EXPECT_EQ(machine.console_output, c.printed) << c.what;
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.what;
        EXPECT_EQ(machine.cursor_row, 4) << c.what;
        EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL) << c.what;
    }
}

TEST(ShowMode, SecondArgumentForms) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "plain text");
    struct {
        const char* second;
        int exit_code;
    } cases[] = {{"/c", 0}, {"/C", 0}, {"/m", 0}, {"/M", 0}, {"/x", 1}, {"x", 1}, {"", 1}};
    for (const auto& c : cases) {
        prepare_users_screen();
        machine.keys = "k";
        EXPECT_EQ(run_program({"pic.txt", c.second}), c.exit_code) << c.second;
        EXPECT_EQ(machine.keys_read, 1u) << "one key ends the run: " << c.second;
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.second;
    }
}

} // namespace
