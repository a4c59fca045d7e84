// The colour-code text writer, case by case: each case is a screen, drawn
// from rows of character bytes and rows of attribute letters (the legend is
// in support/screen_picture.h; every row is widened to the screen's width by
// its last cell), and the exact bytes of the file written from it, and, where
// it matters, the screen that blending and trimming leave behind and the
// screen that the file draws back.
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "driver/targets.h"
#include "formats/colortext/color_text.h"
#include "formats/colortext/color_text_writer.h"
#include "support/screen_files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct WriterCase {
    const char* name;
    std::vector<std::string> characters; // the screen's rows, as bytes
    std::vector<std::string> attributes; // the screen's rows, as legend letters
    std::string file;                    // the bytes written
    int line_count = 0;                  // 0: every row of the screen
    uint8_t columns = 80;
    std::vector<std::string> characters_after = {}; // the screen after writing, if checked
    std::vector<std::string> attributes_after = {};
    std::vector<std::string> characters_drawn_back = {}; // the file drawn on a cleared
    std::vector<std::string> attributes_drawn_back = {}; // screen, if checked
};

// Names the case in test output.
void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string SPACES_19(19, ' ');
const std::string SPACES_59(59, ' ');
const std::string SPACES_76(76, ' ');
const std::string SPACES_79(79, ' ');

const WriterCase WRITER_CASES[] = {
    {.name = "two_rows_with_blending_and_trimming",
     .characters = {"A B X ", "Y "},
     .attributes = {"agahe.", "f."},
     .file = "@1F@A B@4E@ X@0E@\r\nY@07@\r\n",
     .characters_after = {"A B X␀", "Y␀"},
     .attributes_after = {"aaaeef", "f."},
     .characters_drawn_back = {"A B X ", "Y "},
     .attributes_drawn_back = {"aaaeef", "f."}},
    {.name = "first_line_begins_with_colour_code_whatever_the_attribute",
     .characters = {"A "},
     .attributes = {"z."},
     .file = "@FF@A@07@\r\n"},
    {.name = "rows_of_spaces_on_black_are_trimmed_whole",
     .characters = {" ", " "},
     .attributes = {".", "."},
     .file = "@07@\r\n\r\n",
     .characters_after = {"␀", "␀"},
     .attributes_after = {".", "."}},
    {.name = "spaces_on_colour_are_written_with_a_code_per_background",
     .characters = {"A "},
     .attributes = {"adddh"},
     .file = "@1F@A   @40@" + SPACES_76 + "\r\n"},
    {.name = "space_between_backgrounds_is_written_alone",
     .characters = {"A B "},
     .attributes = {"gji."},
     .file = "@17@A @20@B@07@\r\n",
     .attributes_after = {"gji."}},
    {.name = "blinking_space_between_backgrounds_is_written_alone",
     .characters = {"A B "},
     .attributes = {"gki."},
     .file = "@17@A @20@B@07@\r\n",
     .attributes_after = {"gki."}},
    {.name = "blank_characters_take_the_following_attribute",
     .characters = {"\xFF\xFF"
                    "A\0\0B "s},
     .attributes = {"jjaddf."},
     .file = "@1F@\xFF\xFF"
             "A@10@\r\n",
     .characters_after = {"⍽⍽A␀␀B␀"},
     .attributes_after = {"aaaddf."}},
    {.name = "zero_byte_mid_row_ends_the_line",
     .characters = {"AB\0CD "s},
     .attributes = {"a"},
     .file = "@1F@AB\r\n"},
    {.name = "line_feed_carriage_return_and_end_of_file_byte_cells",
     .characters = {"A\nB\rC\x1A "},
     .attributes = {"."},
     .file = "@07@A\r\nB\rC\x1A\r\n"},
    {.name = "at_signs_are_written_as_they_stand",
     .characters = {"@1F@X@BELL@ "},
     .attributes = {"."},
     .file = "@07@@1F@X@BELL@\r\n"},
    {.name = "line_count_one_writes_and_blends_the_top_row_only",
     .characters = {"A ", "Y "},
     .attributes = {"a.", "f."},
     .file = "@1F@A@07@\r\n",
     .line_count = 1,
     .characters_after = {"A␀", "Y "},
     .attributes_after = {"a.", "f."}},
    {.name = "wider_screen_rows_are_runs_of_eighty_cells",
     .characters = {"A" + SPACES_79 + "B ", "C" + SPACES_59 + "D "},
     .attributes = {".", std::string(60, '.') + "f."},
     .file = "@07@A\r\nB" + SPACES_19 + "C@0E@\r\n",
     .columns = 100,
     .characters_after = {"A" + repeat_bytes("␀", 79) + "B" + SPACES_19,
                          "C" + repeat_bytes("␀", 59) + "D "},
     .attributes_after = {".", "." + std::string(59, 'f') + "f."}},
};

class WriteColorText : public testing::TestWithParam<WriterCase> {};

TEST_P(WriteColorText, WritesTheFileAndLeavesTheScreen) {
    const WriterCase& c = GetParam();
    MachineSetup setup;
    setup.rows = static_cast<uint8_t>(c.characters.size());
    setup.columns = c.columns;
    prepare_test_machine(setup);
    draw_picture(c.characters, c.attributes);
    TempFolder folder;

    write_color_text("OUT.TXT", static_cast<uint8_t>(c.line_count ? c.line_count : machine.rows));

    EXPECT_EQ(read_bytes(folder.file("OUT.TXT")), c.file);
    EXPECT_SCREEN({.characters = widened_rows(c.characters_after),
                   .attributes = widened_rows(c.attributes_after)})
        << "the screen after writing";
    EXPECT_EQ(test_run.console_output, "");

    if (!c.characters_drawn_back.empty() || !c.attributes_drawn_back.empty()) {
        std::string file = read_bytes(folder.file("OUT.TXT"));
        set_text_attribute(0x07);
        clear_screen();
        render_color_text(shown_color_text_events(), reinterpret_cast<const uint8_t*>(file.data()),
                          true, static_cast<int16_t>(file.size()), file.size());
        EXPECT_SCREEN({.characters = widened_rows(c.characters_drawn_back),
                       .attributes = widened_rows(c.attributes_drawn_back)})
            << "the file drawn back";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteColorText, testing::ValuesIn(WRITER_CASES),
                         [](const testing::TestParamInfo<WriterCase>& test) {
                             return std::string(test.param.name);
                         });

// A random 80 x 25 screen whose characters avoid the bytes the format gives a
// meaning; many blanks, many black backgrounds, so that blending and
// trimming have work to do.
void draw_random_screen(unsigned seed) {
    std::mt19937 random(seed);
    const uint8_t blanks[] = {0x20, 0x20, 0x20, 0xFF};
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        uint8_t character = 0;
        if (random() % 2 == 0) {
            character = blanks[random() % 4];
        } else {
            do {
                character = static_cast<uint8_t>(random() % 256);
            } while (character == '@' || character == 0x00 || character == 0x0A ||
                     character == 0x0D || character == 0x1A);
        }
        uint8_t attribute = static_cast<uint8_t>(random() % 256);
        if (random() % 2 == 0) attribute &= 0x8F; // black background
        store_cell(cell, character, attribute);
    }
    // Some rows end in a run of spaces on black, to be trimmed.
    for (size_t row = 0; row < machine.rows; row += 3)
        for (size_t column = 40 + row; column < machine.columns; ++column)
            store_cell(row * machine.columns + column, 0x20,
                       static_cast<uint8_t>(random() % 256) & 0x8F);
}

// Expects the cells drawn back from a file to be those of the screen
// written: the same characters and backgrounds in every cell, and the same
// attribute in every cell that is not blank (00, 20 or FF, which blending
// changes); the first five that differ are told.
void expect_cells_back(const std::vector<uint8_t>& original, const uint8_t* drawn, size_t cells) {
    int differences = 0;
    for (size_t cell = 0; cell < cells && differences < 5; ++cell) {
        uint8_t character = original[2 * cell];
        uint8_t attribute = original[2 * cell + 1];
        uint8_t drawn_character = drawn[2 * cell];
        uint8_t drawn_attribute = drawn[2 * cell + 1];
        bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
        bool same = drawn_character == character &&
                    (drawn_attribute & 0x70) == (attribute & 0x70) &&
                    (blank || drawn_attribute == attribute);
        if (!same) {
            ++differences;
            ADD_FAILURE() << "row " << cell / 80 << " column " << cell % 80 << ": was "
                          << int(character) << " in " << int(attribute) << ", drawn back "
                          << int(drawn_character) << " in " << int(drawn_attribute);
        }
    }
}

// Writing a screen and drawing the file back on a cleared screen gives the
// same characters and backgrounds in every cell, and the same attribute in
// every cell that is not blank.
TEST(WriteColorText, RandomScreensComeBackFromTheirFiles) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        prepare_test_machine();
        draw_random_screen(seed);
        std::vector<uint8_t> original(screen_buffer(), screen_buffer() + 2 * screen_cells());
        TempFolder folder;

        write_color_text("OUT.TXT", machine.rows);
        std::string file = read_bytes(folder.file("OUT.TXT"));
        set_text_attribute(0x07);
        clear_screen();
        render_color_text(shown_color_text_events(), reinterpret_cast<const uint8_t*>(file.data()),
                          true, static_cast<int16_t>(file.size()), file.size());

        expect_cells_back(original, screen_buffer(), screen_cells());
        EXPECT_EQ(event_log(), std::vector<std::string>{}) << "no bell, no scroll";
    }
}

// The same in UTF-8, with cells of 00, LF, CR and 1A among them: the file,
// read back as a conversion reads a text (found to be UTF-8 by itself),
// gives the same characters, 00 included, and backgrounds in every cell.
TEST(WriteColorText, RandomScreensComeBackFromTheirFilesInUtf8) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        prepare_test_machine();
        draw_random_screen(seed);
        std::mt19937 random(seed);
        for (uint8_t control : {0x00, 0x0A, 0x0D, 0x1A, 0x0D, 0x0A})
            store_cell(random() % screen_cells(), control, static_cast<uint8_t>(random()));
        store_cell(200, 0x0D, 0x1F); // CR then LF: two glyphs, no line end
        store_cell(201, 0x0A, 0x1F);
        std::vector<uint8_t> original(screen_buffer(), screen_buffer() + 2 * screen_cells());
        TempFolder folder;
        TargetOptions options;
        options.line_count = machine.rows;
        options.utf8_text = true;
        Picture screen;
        screen.screen = screen_view();
        std::string note;
        EXPECT_FALSE(write_target(*find_target_format("txt"), "OUT.TXT", screen, options, note));
        std::string file = read_bytes(folder.file("OUT.TXT"));
        EXPECT_EQ(file.find('\r'), std::string::npos) << "lines end in LF alone";
        prepare_test_machine();
        ASSERT_EQ(run_program({"OUT.TXT", "OUT.PVX"}), 0);
        std::string drawn = display_file_cells(read_bytes(folder.file("OUT.PVX")));

        expect_cells_back(original, reinterpret_cast<const uint8_t*>(drawn.data()), 2000);
    }
}

// How cells are written in UTF-8: each glyph as its Unicode character, 00 as
// ␀, FF as the no-break space, lines ended by LF; a byte order mark where
// nothing else tells UTF-8.
TEST(WriteColorText, CellsAsUtf8) {
    const struct {
        const char* what;
        std::string row; // row 1, in 1F; the other rows blank in 07
        std::string file_start;
    } cases[] = {
        {"the glyphs of 01 to 1F and 7F", "\x01\x02\x0A\x0D\x1A\x1B\x1F\x7F",
         "@1F@☺☻◙♪→←▼⌂@07@\n\n"},
        {"00 before other cells, and FF",
         std::string("A\0B\xFF"
                     "C",
                     5),
         "@1F@A␀B\xC2\xA0"
         "C@07@\n"},
        {"box drawing, blocks and shades", "\xC9\xCD\xBB\xB0\xB1\xB2\xDB", "@1F@╔═╗░▒▓█@07@\n"},
        {"accents alone get a byte order mark", "caf\x82", "\xEF\xBB\xBF@1F@café@07@\n"},
        {"ASCII alone is the same in both", "plain", "@1F@plain@07@\n"},
    };
    for (const auto& c : cases) {
        prepare_test_machine();
        draw_rows({}, 0x07);
        for (size_t column = 0; column < c.row.size(); ++column)
            store_cell(column, static_cast<uint8_t>(c.row[column]), 0x1F);
        std::string text = encode_color_text(screen_view(), 25, ColorTextEncoding::UTF8);
        EXPECT_EQ(text.substr(0, c.file_start.size()), c.file_start) << c.what;
        EXPECT_EQ(text.size() - text.find("@07@\n"), 5u + 24) << c.what << ": 24 more lines";
        // Read back as a conversion reads a text, it draws the row again.
        TempFolder folder;
        write_bytes(folder.file("OUT.TXT"), text);
        prepare_test_machine();
        ASSERT_EQ(run_program({"OUT.TXT", "OUT.PVX"}), 0) << c.what;
        std::string drawn = display_file_cells(read_bytes(folder.file("OUT.PVX")));
        for (size_t column = 0; column < c.row.size(); ++column)
            EXPECT_EQ(drawn.substr(2 * column, 2), c.row.substr(column, 1) + "\x1F")
                << c.what << ", column " << column + 1;
    }
}

// The target that cannot be created: the drawn picture stays, the cursor gets
// its normal shape, two messages, exit code 1; the screen is neither blended
// nor trimmed, nor put back.
TEST(WriteColorText, TargetThatCannotBeCreatedEndsWithTheScreenLeftDrawn) {
    struct Failure {
        const char* how;
        const char* name;
        int forced_errno;
    };
    const Failure failures[] = {{"forced", "OUT.TXT", ENOENT},
                                {"missing folder", "NO/SUCH/OUT.TXT", 0}};
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.how);
        prepare_test_machine();
        TempFolder folder;
        draw_picture({"USER "}, {"."});
        save_screen();
        draw_picture({"A ", " "}, {"a.", "."});
        machine.cursor_shape = CURSOR_HIDDEN;
        fault_seams.create_errno = failure.forced_errno;

        EXPECT_EQ(catch_exit_code([&] { write_color_text(failure.name, 2); }), 1);

        EXPECT_EQ(test_run.console_output, "\n\nERROR opening outputfile "s + failure.name +
                                               "...\n\nVORTANEX terminated.\n\n");
        EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
        EXPECT_SCREEN({.characters = {"A"}, .attributes = widened_rows({"a."})});
        EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{});
        restore_screen();
    }
}

// A write that fails part-way: the existing target keeps its old bytes, no new
// file is left beside it, the saved screen comes back and the message names
// the target.
TEST(WriteColorText, FailedWriteLeavesTheTargetAsItWasAndNamesIt) {
    prepare_test_machine();
    TempFolder folder;
    write_bytes(folder.file("OUT.TXT"), "old picture\r\n");
    draw_picture({"USER "}, {"."});
    save_screen();
    draw_picture({"A ", "B "}, {"a.", "a."});
    fault_seams.write_limit = 10;

    EXPECT_EQ(catch_exit_code([] { write_color_text("OUT.TXT", 25); }), 1);

    EXPECT_EQ(test_run.console_output, "\nVORTANEX was unable to write output file OUT.TXT!\n");
    EXPECT_EQ(read_bytes(folder.file("OUT.TXT")), "old picture\r\n");
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"OUT.TXT"});
    EXPECT_SCREEN({.characters = {"USER", ""}});
}

// A device that takes no bytes fails the real write.
TEST(WriteColorText, FullDeviceFailsTheWrite) {
    if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    prepare_test_machine();
    draw_picture({"A "}, {"a."});

    EXPECT_EQ(catch_exit_code([] { write_color_text("/dev/full", 25); }), 1);

    EXPECT_EQ(test_run.console_output, "\nVORTANEX was unable to write output file /dev/full!\n");
}

} // namespace
