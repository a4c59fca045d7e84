// Show mode's picture: what show_file leaves on the screen when the key comes,
// for display files and colour-code text, in colour and monochrome.
#include "display/display_file.h"
#include "driver/saved_screen.h"
#include "driver/show_mode.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string HEADER = display_header();

// Shows a file with no saved screen, so that the drawn picture stays on the
// screen after the key; gives the exit code.
int show_without_saved_screen(const std::string& bytes, bool colour_flag) {
    if (saved_screen.copy != nullptr) free_block(saved_screen.copy);
    saved_screen = SavedScreen{};
    prepare_test_machine();
    draw_rows({"the user's screen"}, 0x1E);
    write_bytes("pic.bin", bytes);
    try {
        show_file(open_read_binary("pic.bin"), colour_flag);
    } catch (const ProcessExit& end) {
        return end.code;
    }
    return -1;
}

struct ShownPicture {
    const char* what;
    std::string file;
    std::vector<std::string> rows; // the top rows, '?' for bytes outside 0x20-0x7E
    std::string attributes;        // of the first cells of the top row
    bool colour_flag;
    uint8_t last_cell_character; // of the bottom-right cell
    uint8_t last_cell_attribute;
};

TEST(ShowModePicture, EachKindInColourAndMonochrome) {
    ShownPicture cases[] = {
        {"display file: cells after the records are black and empty",
         HEADER + "A\x1F" + "B\x4E",
         {"AB??????", "????????"},
         "1F4E0000",
         true,
         0x00,
         0x00},
        {"display file in monochrome: attribute 7",
         HEADER + "A\x1F" + "B\x4E",
         {"AB??????"},
         "07070000",
         false,
         0x00,
         0x00},
        {"display file longer than 4010 bytes is drawn whole",
         HEADER + repeat_bytes("x\x1F", 1999) + "y\x2E" + "z\x3F",
         {repeat_bytes("x", 80)},
         "1F1F1F1F",
         true,
         'y',
         0x2E},
        {"display file with a length of 32768 or more draws nothing",
         HEADER + repeat_bytes("x\x1F", (32768 - 10) / 2),
         {"????????"},
         "00000000",
         true,
         0x00,
         0x00},
        {"file of 65536 bytes or more is taken modulo 65536",
         HEADER + "A\x1F" + repeat_bytes("x", 65536 - 12) + HEADER + "B\x4E",
         {"A???????"},
         "1F000000",
         true,
         0x00,
         0x00},
        {"file shorter than ten bytes is colour-code text",
         "@1F@AB",
         {"AB"},
         "1F1F0707",
         true,
         ' ',
         0x07},
        {"text without the header is colour-code text, also in monochrome",
         "@1F@AB\r\nC",
         {"AB", "C"},
         "07070707",
         false,
         ' ',
         0x07},
    };
    for (const ShownPicture& c : cases) {
        TempFolder folder;
        EXPECT_EQ(show_without_saved_screen(c.file, c.colour_flag), 0) << c.what;
        for (size_t r = 0; r < c.rows.size(); ++r) {
            std::string wanted = c.rows[r];
            std::string shown = screen_rows(r, 1)[0];
            EXPECT_EQ(shown.substr(0, wanted.size()), wanted) << c.what << ", row " << r;
        }
        EXPECT_EQ(attribute_row(0, c.attributes.size() / 2), c.attributes) << c.what;
        EXPECT_EQ(cell_character(24, 79), c.last_cell_character) << c.what;
        EXPECT_EQ(cell_attribute(24, 79), c.last_cell_attribute) << c.what;
    }
}

} // namespace
