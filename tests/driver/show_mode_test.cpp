// Show mode: the file drawn until a key, the picture that it leaves when the
// key comes (display files and colour-code text, in colour and monochrome),
// and its failures.
#include "driver/show_mode.h"
#include "files/files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Ten bytes long, as the lengths in the cases below count it; the records after it are pairs of
// character and attribute.
const std::string HEADER = display_header();

// (Every failed open, for show mode and the other readers, is a case of
// OpenFaults.EveryConditionForEveryReader.)
TEST(ShowMode, Failures) {
    // The limit is tried from just above and from further up. The ANSI case is 5 bytes of escape
    // and 65,531 of text, 65,536 in all and one too many. The colour-code case is long enough that
    // a length cut to 16 bits would pass as 919.
    struct {
        const char* what;
        bool file_present;
        std::string bytes;
        std::string printed;
        std::string errors;
    } cases[] = {
        {"missing file", false, "", "\nVORTANEX was unable to open the input file!\n",
         "vortanex: pic.txt: No such file or directory\n"},
        {"empty file", true, "", "\nVORTANEX reports error allocating memory!",
         "vortanex: pic.txt: the file is empty\n"},
        // Not its first 919 bytes (its length modulo 65,536).
        {"a text of 66,455 bytes", true, "@1F@" + std::string(66455 - 4, 'x'),
         "\nVORTANEX reports your file is too large!\n",
         "vortanex: pic.txt: too large: a text is shown up to 65,535 bytes\n"},
        {"ANSI art of 65,536 bytes", true, "\x1b[31m" + std::string(65536 - 5, 'x'),
         "\nVORTANEX reports your file is too large!\n",
         "vortanex: pic.txt: too large: a text is shown up to 65,535 bytes\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // Without this write the open itself fails; an empty file does open and is refused
        // afterwards, with another message.
        if (c.file_present) write_bytes(folder.file("pic.txt"), c.bytes);
        prepare_users_screen();
        EXPECT_EQ(run_program({"pic.txt", "/c"}), 1) << c.what;
        EXPECT_EQ(test_run.console_output, c.printed) << c.what;
        EXPECT_EQ(test_run.error_output, c.errors) << c.what;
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
    // The forms that end with 1 also read one key and leave the user's row, so the exit code is
    // what sets them apart here.
    for (const auto& c : cases) {
        prepare_users_screen();
        test_run.keys = "k";
        EXPECT_EQ(run_program({"pic.txt", c.second}), c.exit_code) << c.second;
        EXPECT_EQ(test_run.keys_read, 1u) << "one key ends the run: " << c.second;
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.second;
    }
}

// Shows a file with no saved screen, so that the drawn picture stays on the
// screen after the key; gives the exit code.
int show_without_saved_screen(const std::string& bytes, bool colour_flag) {
    prepare_test_machine();
    // Drawn first so that a cell which the file's picture failed to overwrite would show up in the
    // comparison.
    draw_rows({"the user's screen"}, 0x1E);
    write_bytes("pic.dat", bytes);
    // show_file ends by leaving the process, which catch_exit_code turns into a value. The name
    // pic.dat is relative, so the caller keeps a TempFolder alive around this call.
    return catch_exit_code([&] { show_file(open_read_binary("pic.dat"), colour_flag); });
}

struct ShownPicture {
    const char* what;
    std::string file;
    std::vector<std::string> rows; // the top rows
    // As the cases pair them: a is 0x1F, e is 0x4E, 0 is 0x00 and the dot is 0x07.
    std::string attributes;        // of the first cells of the top row, as legend letters
    bool colour_flag;
    // Cell 24 x 80 + 79 = 1999, the last of the screen, tells whether a drawing reached the end
    // and what fills the cells it did not reach.
    uint8_t last_cell_character; // of the bottom-right cell
    uint8_t last_cell_attribute;
};

TEST(ShowModePicture, EachKindInColourAndMonochrome) {
    // The lengths are exact. After the 10 bytes of header, 1999 cells of x put y in the last cell
    // and z past the screen. 10 + 2 x 16,379 is 32,768, the first length that draws nothing. 12 +
    // 65,524 + 12 is 65,548, which modulo 65,536 leaves 12: the header and the cell A.
    ShownPicture cases[] = {
        {"display file: cells after the records are black and empty",
         HEADER + "A\x1F" + "B\x4E",
         {"AB" + repeat_bytes("␀", 78), repeat_bytes("␀", 80)},
         "ae00",
         true,
         0x00,
         0x00},
        {"display file in monochrome: attribute 7",
         HEADER + "A\x1F" + "B\x4E",
         {"AB" + repeat_bytes("␀", 78)},
         "..00",
         false,
         0x00,
         0x00},
        {"display file longer than 4010 bytes is drawn whole",
         display_file_of(std::string(1999, 'x'), 0x1F) + "y\x2E" + "z\x3F",
         {repeat_bytes("x", 80)},
         "aaaa",
         true,
         'y',
         0x2E},
        {"display file with a length of 32768 or more draws nothing",
         display_file_of(std::string((32768 - 10) / 2, 'x'), 0x1F),
         {repeat_bytes("␀", 80)},
         "0000",
         true,
         0x00,
         0x00},
        {"file of 65536 bytes or more is taken modulo 65536",
         display_file_of("A", 0x1F) + repeat_bytes("x", 65536 - 12) + display_file_of("B", 0x4E),
         {"A" + repeat_bytes("␀", 79)},
         "a000",
         true,
         0x00,
         0x00},
        {"file shorter than ten bytes is colour-code text",
         "@1F@AB",
         {"AB"},
         "aa..",
         true,
         ' ',
         0x07},
        {"text without the header is colour-code text, also in monochrome",
         "@1F@AB\r\nC",
         {"AB", "C"},
         "....",
         false,
         ' ',
         0x07},
    };
    for (const ShownPicture& c : cases) {
        TempFolder folder;
        EXPECT_EQ(show_without_saved_screen(c.file, c.colour_flag), 0) << c.what;
        EXPECT_SCREEN({.characters = c.rows, .attributes = {c.attributes}}) << c.what;
        EXPECT_EQ(cell_character(24, 79), c.last_cell_character) << c.what;
        EXPECT_EQ(cell_attribute(24, 79), c.last_cell_attribute) << c.what;
    }
}

} // namespace
