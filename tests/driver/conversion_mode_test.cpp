// Conversion mode: sources, targets, the line count, and every refusal.
#include "driver/conversion_mode.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(ChooseLineCount, LowEightBitsClampedToTheRows) {
    struct {
        const char* argument;
        uint8_t rows;
    } cases[] = {{nullptr, 25}, {"0", 25},  {"abc", 25}, {"256", 25},  {"-1", 25},
                 {"99", 25},    {"10", 10}, {"266", 10}, {"-246", 10}, {"300", 25},
                 {"  +7x", 7},  {"25", 25}, {"1", 1},    {"", 25},     {"4294967306", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(choose_line_count(c.argument, 25), c.rows)
            << (c.argument != nullptr ? c.argument : "(absent)");
    EXPECT_EQ(choose_line_count("300", 50), 44) << "300 is 44 in eight bits";
}

struct RefusedSource {
    const char* what;
    std::string bytes; // the source file's content; empty name: no file at all
    int forced_errno;
    std::string printed;
};

TEST(ConversionMode, TextSourceRefusals) {
    std::string too_large(65536, 'x');
    std::string just_too_large_for_the_buffer(65535, 'x');
    RefusedSource cases[] = {
        {"missing", "", ENOENT, "\nVORTANEX was unable to open the input file!\n"},
        {"locked", "", EACCES, "VORTANEX reports permission denied!\n"},
        {"unreported open failure", "", EINVAL, "\nVORTANEX was unable to allocate memory!\n"},
        {"65536 bytes", too_large, 0, "\nVORTANEX reports your file is too large!\n"},
        {"65535 bytes", just_too_large_for_the_buffer, 0,
         "\nVORTANEX was unable to allocate memory!\n"},
    };
    for (const RefusedSource& c : cases) {
        TempFolder folder;
        if (c.forced_errno == 0) write_bytes(folder.file("src.txt"), c.bytes);
        prepare_users_screen();
        machine.forced_open_errno = c.forced_errno;
        EXPECT_EQ(run_program({"src.txt", "out.txt"}), 1) << c.what;
        EXPECT_EQ(machine.console_output, c.printed) << c.what;
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.what;
        EXPECT_EQ(machine.cursor_row, 4) << c.what;
        EXPECT_FALSE(file_exists(folder.file("out.txt"))) << c.what;
    }
}

TEST(ConversionMode, NoMemoryForTheTextBuffer) {
    TempFolder folder;
    write_bytes(folder.file("src.txt"), "@1F@hello\r\n");
    prepare_users_screen();
    machine.allocations_until_failure = 1; // the saved screen gets its copy, the text does not
    EXPECT_EQ(run_program({"src.txt", "out.txt"}), 1);
    EXPECT_EQ(machine.console_output, "\nVORTANEX was unable to allocate memory!\n");
    EXPECT_SCREEN({.characters = {USERS_ROW}});
}

} // namespace
