// Display files: the header test, the record decoder with its bounds, and the
// loader and writer with their failures.
#include "driver/conversion_mode.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "formats/display/display_file.h"
#include "support/screen_files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Kept as a string so that tests can cut it, as in substr(0, 9), and splice other bytes onto it.
// Its zero bytes count towards its length of ten.
const std::string HEADER = display_header();

// The records' colours beside the picture legend's: 'n' 1B, 's' 2E, 't' 3C.
const Legend RECORD_LEGEND = legend_with({{'n', 0x1B}, {'s', 0x2E}, {'t', 0x3C}});

// Draws an image from a heap block of exactly its size, so that a read past
// its end is caught by the address sanitizer.
void draw_image(const std::string& image, bool colour_flag) {
    auto* exact = new uint8_t[image.size()];
    std::copy(image.begin(), image.end(), exact);
    render_display_records(screen_view(), exact, static_cast<int32_t>(image.size()), colour_flag);
    delete[] exact;
}

// A machine with a user's screen on it, saved as start-up saves it.
void prepare_saved_users_screen() {
    // The order matters: the machine is reset, then drawn on, and saved last, because the failure
    // tests expect these two rows back from the saved copy.
    prepare_test_machine();
    draw_rows({"the user's screen", "second row"}, 0x07);
    machine.cursor_column = 3;
    machine.cursor_row = 6;
    save_screen();
}

TEST(HasDisplayHeader, ComparesAllTenBytesAndNeedsTenOfThem) {
    // Offsets 2 and 3 hold the columns and rows, so 0x51 there means 81 and 0x1A means 26. A case
    // differs from a good header in its length or in one byte, so a wrong answer points at one
    // comparison.
    struct {
        const char* what;
        size_t length;
        size_t changed_offset; // a byte made different; 99 for none
        uint8_t changed_to;
        bool expected;
    } cases[] = {
        {"the header alone", 10, 99, 0, true},   {"the header and records", 4010, 99, 0, true},
        {"nine bytes", 9, 99, 0, false},         {"no bytes", 0, 99, 0, false},
        {"first byte", 10, 0, 0xEB, false},      {"81 columns", 10, 2, 0x51, false},
        {"26 rows", 10, 3, 0x1A, false},         {"byte 4 not zero", 10, 4, 1, false},
        {"byte 7 not zero", 10, 7, 0x80, false}, {"byte 9 not zero", 10, 9, 0xFF, false},
    };
    for (const auto& c : cases) {
        // The byte is changed while the vector is still 4010 long, and the cut to the case's
        // length comes last. The nine-byte case thus holds nine right bytes and must fail on its
        // length alone.
        Bytes data(4010, 0x20);
        std::copy(DISPLAY_HEADER, DISPLAY_HEADER + DISPLAY_HEADER_BYTES, data.begin());
        if (c.changed_offset != 99) data[c.changed_offset] = c.changed_to;
        data.resize(c.length);
        EXPECT_EQ(has_display_header(data.data(), static_cast<int32_t>(c.length)), c.expected)
            << c.what;
    }
}

// A literal is a character and its attribute. A string is 0x00, the first character, the attribute
// for the whole string, further characters and a closing 0x00. A run is 0xFF, a character, an
// attribute and a count of two bytes. The last case puts all three kinds in a row, so a decoder
// that leaves one record at the wrong byte misreads the next.
TEST(RenderDisplayRecords, EachRecordKindInColourAndMonochrome) {
    struct {
        const char* what;
        Bytes records;
        std::string row;        // the top row; the screen starts as dots
        std::string attributes; // of its first 6 cells in colour
    } cases[] = {
        {"literal", {0x41, 0x1F}, "A.....", "a....."},
        {"string", {0x00, 0x41, 0x1E, 0x42, 0x43, 0x00}, "ABC...", "jjj..."},
        {"string of 0x00", {0x00, 0x00, 0x4E, 0x00}, "␀.....", "e....."},
        {"string of 0xFF", {0x00, 0xFF, 0x4E, 0xFF, 0x00}, "⍽⍽....", "ee...."},
        {"run of 3", {0xFF, 0x2A, 0x70, 0x00, 0x03}, "***...", "lll..."},
        {"records in a row",
         {0x41, 0x1F, 0x00, 0x42, 0x2E, 0x43, 0x00, 0xFF, 0x44, 0x3C, 0x00, 0x02},
         "ABCDD.",
         "asstt."},
    };
    // In monochrome the characters must still change while the six cells keep reading as '.',
    // which is the attribute 07 that the dots were drawn in.
    for (bool colour : {true, false}) {
        for (const auto& c : cases) {
            prepare_test_machine();
            draw_rows({"......"}, 0x07);
            draw_image(display_file_with(c.records), colour);
            EXPECT_SCREEN({.characters = {c.row},
                           .attributes = {colour ? c.attributes : "......"},
                           .legend = RECORD_LEGEND})
                << c.what << (colour ? "" : ", monochrome");
        }
    }
}

// The first character of a string is taken as it stands, even 0x00; from the second on, 0x00
// closes the string. The eleven bytes split as 00 00 07 00, then 00 FF 07 FF 00, then the literal
// 5A 07, and draw four cells.
TEST(RenderDisplayRecords, StringRecordsCarryZeroAndFFCharacters) {
    prepare_test_machine();
    draw_image(
        display_file_with({0x00, 0x00, 0x07, 0x00, 0x00, 0xFF, 0x07, 0xFF, 0x00, 0x5A, 0x07}),
        true);
    EXPECT_EQ(cell_character(0, 0), 0x00);
    EXPECT_EQ(cell_character(0, 1), 0xFF);
    EXPECT_EQ(cell_character(0, 2), 0xFF);
    EXPECT_EQ(cell_character(0, 3), 'Z') << "the record after each string starts after its 0x00";
}

// The literal X after the run shows where the run left off. 0x0050 draws 80 cells and X opens the
// second row; 0x0051 draws 81 and X moves to its second column. With the high bit set the count is
// negative, 0xFFFF being -1, and like a count of zero it draws nothing, yet its five bytes are
// still consumed.
TEST(RenderDisplayRecords, RunCountsAreSignedAndBigEndian) {
    struct {
        uint8_t high;
        uint8_t low;
        std::vector<std::string> rows; // the top two rows after the run and a literal X
    } cases[] = {
        {0x00, 0x50, {std::string(80, '-'), "X"}},
        {0x00, 0x00, {"X", ""}},
        {0x80, 0x00, {"X", ""}},
        {0x80, 0x50, {"X", ""}},
        {0xFF, 0xFF, {"X", ""}},
        {0x00, 0x51, {std::string(80, '-'), "-X"}},
    };
    for (const auto& c : cases) {
        prepare_test_machine();
        draw_image(display_file_with({0xFF, '-', 0x70, c.high, c.low, 'X', 0x07}), true);
        EXPECT_SCREEN({.characters = c.rows}) << std::hex << int(c.high) << int(c.low);
    }
    // 0x50 0x00 is 20480 cells, not 80: the whole screen.
    prepare_test_machine();
    // The high byte comes first; read the other way round, these two bytes would give 80 and fill
    // the top row alone. The check is on row 25, since first_row counts from 1.
    draw_image(display_file_with({0xFF, '-', 0x70, 0x50, 0x00}), true);
    EXPECT_SCREEN({.first_row = 25, .characters = {std::string(80, '-')}});
}

TEST(RenderDisplayRecords, CellsBeyondTheScreenAreDropped) {
    prepare_test_machine();
    // The fill has to come after the machine is prepared and before the drawing, so that a byte
    // that no longer reads 0xEE was written by the decoder.
    machine.video.assign(machine.video.size(), 0xEE); // marks what lies beyond the screen
    // 1999 cells, then a string whose second and third cells are surplus,
    // then the longest run and a literal, all of them past the last cell.
    draw_image(display_file_with({0xFF, 'A', 0x1F, 0x07, 0xCF, 0x00, 'B', 0x2F, 'C', 'D', 0x00,
                                  0xFF, 'E', 0x3F, 0x7F, 0xFF, 'F', 0x4F}),
               true);
    // The run's count 0x07CF is 1999, which leaves one free cell, number 1999, at row 24 and
    // column 79 counted from 0. 'B' takes it, while 'C' and 'D' from the same string have no place
    // left.
    EXPECT_SCREEN(
        {.first_row = 24, .characters = {std::string(80, 'A'), std::string(79, 'A') + "B"}});
    EXPECT_EQ(cell_attribute(24, 78), 0x1F);
    EXPECT_EQ(cell_attribute(24, 79), 0x2F);
    // The 2000 cells take two bytes each, so 4000 is the first offset outside the screen. ASSERT
    // ends the test at the first byte overwritten instead of reporting thousands.
    for (size_t byte = 4000; byte < machine.video.size(); ++byte)
        ASSERT_EQ(machine.video[byte], 0xEE) << "video memory at " << byte << " was written";

    // A run of 32767 cells from the first cell fills the screen and stops there.
    prepare_test_machine();
    machine.video.assign(machine.video.size(), 0xEE);
    draw_image(display_file_with({0xFF, '#', 0x07, 0x7F, 0xFF}), true);
    EXPECT_SCREEN({.characters = {std::string(80, '#')}});
    EXPECT_SCREEN({.first_row = 25, .characters = {std::string(80, '#')}});
    EXPECT_EQ(machine.video[4000], 0xEE);
}

// A string can be drawn as far as it goes, because its first character and attribute are known
// after three bytes. A run lacking any of its five bytes and a literal lacking its attribute draw
// nothing. The leading literal Z shows that the records before the cut still count.
TEST(RenderDisplayRecords, RecordsCutOffByTheEndOfTheData) {
    struct {
        const char* what;
        Bytes records;
        std::string row;
    } cases[] = {
        {"string without its closing 0x00 draws its characters",
         {0x00, 'A', 0x1E, 'B', 'C'},
         "ABC."},
        {"string ending after its attribute", {0x00, 'A', 0x1E}, "A..."},
        {"string without its attribute", {'Z', 0x07, 0x00, 'A'}, "Z..."},
        {"run with four bytes", {'Z', 0x07, 0xFF, 'A', 0x1E, 0x00}, "Z..."},
        {"run with its lead alone", {'Z', 0x07, 0xFF}, "Z..."},
        {"literal without its attribute", {'Z', 0x07, 'Y'}, "Z..."},
    };
    // The dots are laid down first so that a cell drawn from an incomplete record shows up as a
    // changed dot.
    for (const auto& c : cases) {
        prepare_test_machine();
        draw_rows({"...."}, 0x07);
        draw_image(display_file_with(c.records), true);
        EXPECT_SCREEN({.characters = {c.row}}) << c.what;
    }
}

// The first ten bytes here are no valid header, which shows that the decoder skips them unchecked;
// testing the header is left to has_display_header.
TEST(RenderDisplayRecords, DecodingStartsAtOffsetTenAndStopsAtTheLength) {
    prepare_test_machine();
    draw_rows({"...."}, 0x07);
    Bytes image = {'n', 'o', 't', ' ', 'a', ' ', 'h', 'e', 'a', 'd', 'A', 0x07, 'B', 0x07};
    // A length of 12 leaves one record of two bytes after offset 10. The literal B lies in the
    // vector but beyond the length, so it must not appear.
    render_display_records(screen_view(), image.data(), 12, true);
    EXPECT_SCREEN({.characters = {"A..."}});
    // Lengths below ten, negative ones included, leave no records to decode. The screen still
    // holds the A of the first call, and the check below finds it unchanged.
    render_display_records(screen_view(), image.data(), -5, true);
    render_display_records(screen_view(), image.data(), 9, true);
    EXPECT_SCREEN({.characters = {"A..."}});
}

// The picture has three cells, so it replaces "the" in the top row and leaves the rest of the
// user's text. In monochrome the fourth cell and the three drawn ones all stay in 07.
TEST(LoadDisplayFile, DrawsOverTheScreenWithoutClearingIt) {
    TempFolder folder;
    write_bytes(folder.file("PIC.PVX"), display_file_of("Pic", 0x1F));
    write_bytes(folder.file("HEAD.PVX"), HEADER);
    for (bool colour : {true, false}) {
        prepare_saved_users_screen();
        // An exit code of -1 is what these tests expect when the call returns normally; the
        // failures below expect 1.
        EXPECT_EQ(catch_exit_code([&] { load_display_file("PIC.PVX", colour); }), -1);
        EXPECT_SCREEN({.characters = {"Pic user's screen", "second row"},
                       .attributes = {colour ? "aaa." : "...."}});
        EXPECT_EQ(test_run.console_output, "");
    }
    prepare_saved_users_screen();
    EXPECT_EQ(catch_exit_code([] { load_display_file("HEAD.PVX", true); }), -1);
    EXPECT_SCREEN({.characters = {"the user's screen"}}) << "ten bytes draw nothing";
}

TEST(LoadDisplayFile, AcceptsUpTo4010Bytes) {
    TempFolder folder;
    // 2000 characters become literal records of two bytes, 4000 in all, and with the ten header
    // bytes reach the limit exactly. The closing "!" must land in the last cell, which shows that
    // the final record was read too.
    std::string full = display_file_of(std::string(1999, 'x') + "!", 0x07);
    ASSERT_EQ(full.size(), 4010u);
    write_bytes(folder.file("FULL.PVX"), full);
    prepare_saved_users_screen();
    EXPECT_EQ(catch_exit_code([] { load_display_file("FULL.PVX", true); }), -1);
    EXPECT_SCREEN({.first_row = 25, .characters = {std::string(79, 'x') + "!"}});
}

TEST(LoadDisplayFile, FailuresPutTheScreenBackAndEndWithExitCode1) {
    const std::string not_valid = "\n This is NOT a valid Pelvaro v1.0 display file!\n";
    // The cases fix which check speaks first. An empty file gets the memory message and not the
    // header one. Among files that are too long, the header decides: 4011 bytes without it are
    // "NOT a valid" file, with it an "Unknown" format. The 64 KiB case is 2 * 32768 + 10 = 65546
    // bytes, a size that would look like 10 if it were kept in 16 bits.
    struct {
        const char* what;
        bool present;
        std::string bytes;
        std::string printed;
    } cases[] = {
        {"missing file", false, "", "\nWOOF!  Can't open that puppy!"},
        {"empty file", true, "", "\nVORTANEX reports a memory allocation error!\n"},
        {"one byte", true, "\xEA", not_valid},
        {"nine bytes of the header", true, HEADER.substr(0, 9), not_valid},
        {"header with 81 columns", true, "\xEA\x03\x51\x19" + std::string(6, '\0'), not_valid},
        {"header with a byte 8", true, HEADER.substr(0, 8) + "\x01" + '\0', not_valid},
        {"4011 bytes with the header", true, display_file_of(std::string(2000, 'x'), 7) + "x",
         "\nUnknown Pelvaro format!\n"},
        {"4011 bytes without the header", true, std::string(4011, 'x'), not_valid},
        {"64 KiB and ten bytes with the header", true, display_file_of(std::string(32768, 'x'), 7),
         "\nUnknown Pelvaro format!\n"},
    };
    for (const auto& c : cases) {
        // A new folder and a newly saved screen for each case keep the file of one case from
        // standing in for the missing file of another.
        TempFolder folder;
        if (c.present) write_bytes(folder.file("PIC.PVX"), c.bytes);
        prepare_saved_users_screen();
        EXPECT_EQ(catch_exit_code([] { load_display_file("PIC.PVX", true); }), 1) << c.what;
        EXPECT_EQ(test_run.console_output, c.printed) << c.what;
        EXPECT_SCREEN({.characters = {"the user's screen", "second row"}}) << c.what;
        // The cursor was saved on row 6 and is expected one row higher after the restore.
        EXPECT_EQ(machine.cursor_row, 5) << c.what;
    }
}

TEST(LoadDisplayFile, NoBufferIsAMemoryError) {
    TempFolder folder;
    write_bytes(folder.file("PIC.PVX"), display_file_of("Pic", 0x1F));
    prepare_saved_users_screen();
    // With no allocation left before the failure, the loader cannot get its buffer even though the
    // file is good. The message is the same one that an empty file gives.
    fault_seams.allocations_until_failure = 0;
    EXPECT_EQ(catch_exit_code([] { load_display_file("PIC.PVX", true); }), 1);
    EXPECT_EQ(test_run.console_output, "\nVORTANEX reports a memory allocation error!\n");
    EXPECT_SCREEN({.characters = {"the user's screen"}});
}

TEST(WriteDisplayFile, WritesTheHeaderAndTheFirst4000BytesUnchanged) {
    TempFolder folder;
    // The older file is longer than the new one, so a write over it without replacing it would
    // leave 5000 bytes and fail the size check below.
    write_bytes(folder.file("SHOT.PVX"), std::string(5000, 'o')); // replaced whole
    prepare_saved_users_screen();
    machine.rows = 50; // rows below the 25th are not written
    draw_rows({"Top row"}, 0x1E);
    store_cell(1, 0xFE, 0x4F);
    // Cell 2000 begins at byte 4000, the first that is not written. Its character 0x00 would need
    // a string or run record if it were encoded, so it also shows that the writer does not look
    // past the 25th row.
    store_cell(2000, 0x00, 0x07);
    EXPECT_EQ(catch_exit_code([] { write_display_file("SHOT.PVX"); }), -1);
    std::string written = read_bytes(folder.file("SHOT.PVX"));
    ASSERT_EQ(written.size(), 4010u);
    EXPECT_EQ(written.substr(0, 10), HEADER);
    // The screen holds no character 00 or FF in its first 2000 cells, so each cell can stand as a
    // literal record and the records equal the video memory byte for byte.
    EXPECT_EQ(written.substr(10),
              std::string(reinterpret_cast<const char*>(screen_buffer()), 4000));
    EXPECT_EQ(test_run.console_output, "");
}

// A screen of 2000 cells of one attribute, some of them set.
std::vector<uint8_t> screen_cells_with(uint8_t attribute, const std::vector<Cell>& first_cells) {
    std::vector<uint8_t> cells(2 * DISPLAY_FILE_CELLS);
    for (size_t cell = 0; cell < DISPLAY_FILE_CELLS; ++cell) {
        Cell at = cell < first_cells.size() ? first_cells[cell] : Cell{' ', attribute};
        cells[2 * cell] = at.character;
        cells[2 * cell + 1] = at.attribute;
    }
    return cells;
}

// The cells that a display file's records draw, as bytes.
std::vector<uint8_t> decode_display_cells(const std::string& file) {
    std::string cells = display_file_cells(file);
    return std::vector<uint8_t>(cells.begin(), cells.end());
}

// A literal cannot carry 00 or FF, since those bytes open a string and a run. A string can carry
// FF anywhere but 00 only as its first character, and a run can repeat either.
TEST(EncodeDisplayFile, CellsOf00AndFFGoIntoStringAndRunRecordsAndReadBack) {
    const std::string spaces = "\xFF\x20\x07";
    const struct {
        const char* what;
        std::vector<Cell> cells; // the first cells; then spaces in 07
        // The strings contain zero bytes, so their lengths are given by hand. In the first case a
        // string of 7 bytes ends before the second 00, a string of 6 takes that 00 with a and b,
        // and the literals z and space add 4, which makes 17. In the last case 0x07CD is 1997, the
        // 2000 cells less the three in front.
        std::string records;     // the records of those cells, as they begin
    } cases[] = {
        {"the cells after 00 of its attribute go with it, up to the next 00",
         {{0x00, 0x4F},
          {'x', 0x4F},
          {0xFF, 0x4F},
          {'y', 0x4F},
          {0x00, 0x4F},
          {'a', 0x4F},
          {'b', 0x4F},
          {'z', 0x07}},
         std::string("\0\0\x4Fx\xFFy\0\0\0\x4F"
                     "ab\0z\x07 \x07",
                     17)},
        {"FF begins a record; the spaces after it of its attribute join it",
         {{'C', 0x07}, {0xFF, 0x07}, {0xFF, 0x07}},
         std::string("C\x07\0\xFF\x07\xFF  ", 8)},
        {"cells of 00 alike: a run record",
         {{0x00, 0x1E}, {0x00, 0x1E}, {0x00, 0x1E}},
         std::string("\xFF\0\x1E\0\x03 \x07", 7)},
        // 00 alone in its attribute takes two bytes more than a literal
        // record: runs of the other cells make up for them.
        {"00 between cells of other attributes",
         {{'A', 0x1F}, {0x00, 0x4F}, {'B', 0x1F}},
         std::string("A\x1F\0\0\x4F\0B\x1F", 8) + spaces + "\x07\xCD"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> cells = screen_cells_with(0x07, c.cells);
        // The view refers to the vector's bytes through a pointer, so the vector has to stay alive
        // and unresized until the encoding is done.
        ScreenView screen{cells.data(), 25, 80, nullptr};
        DisplayFileEncoding file = encode_display_file(screen);
        EXPECT_EQ(file.blanked_cells, 0u) << c.what;
        EXPECT_LE(file.bytes.size(), 4010u) << c.what;
        EXPECT_EQ(file.bytes.substr(0, 10), HEADER) << c.what;
        // The comparison covers the records as far as the case spells them out; the decoding below
        // checks the remaining cells of the screen.
        EXPECT_EQ(file.bytes.substr(10, c.records.size()), c.records) << c.what;
        EXPECT_EQ(decode_display_cells(file.bytes), cells) << c.what;
    }
}

// A cell of 00 or FF wherever it stands (each place of a word of four cells,
// the last cells, the cells of a screen whose count is no multiple of four)
// reads back; attributes of 00 and FF beside it are no such cells, and a
// screen of none is its own cells after the header.
TEST(EncodeDisplayFile, ASpecialCellAnywhereReadsBack) {
    for (size_t columns : {80, 3}) {
        // Seven rows of three columns make 21 cells, five groups of four and one over.
        size_t rows = columns == 80 ? 25 : 7;
        std::vector<uint8_t> plain = screen_cells_with(0x07, {});
        plain.resize(2 * rows * columns);
        // Every third cell gets an attribute of 00 or FF while its character stays a space. The
        // records must still equal the cells themselves.
        for (size_t cell = 0; cell < rows * columns; cell += 3)
            plain[2 * cell + 1] = cell % 2 == 0 ? 0x00 : 0xFF;
        ScreenView plain_screen{plain.data(), rows, columns, nullptr};
        std::string own = encode_display_file(plain_screen).bytes;
        EXPECT_EQ(own.substr(10, plain.size()), std::string(plain.begin(), plain.end()));
        size_t cells = rows * columns;
        // Places 0 to 3 cover each position within the first group of four, 5 lies in the second
        // group, and the last two test the end of the screen: 1998 and 1999, or 19 and 20.
        for (size_t at :
             {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}, cells - 2, cells - 1}) {
            for (uint8_t character : {0x00, 0xFF}) {
                std::vector<uint8_t> cells_with = screen_cells_with(0x07, {});
                cells_with.resize(plain.size());
                cells_with[2 * at] = character;
                // 4E is found in no other cell, so the special cell has no neighbour of its own
                // attribute to share a string with. The next cell's attribute, at byte 2 * at + 3,
                // becomes FF to sit right beside it.
                cells_with[2 * at + 1] = 0x4E;
                if (at + 1 < cells) cells_with[2 * at + 3] = 0xFF;
                ScreenView screen{cells_with.data(), rows, columns, nullptr};
                DisplayFileEncoding file = encode_display_file(screen);
                EXPECT_EQ(file.blanked_cells, 0u);
                std::vector<uint8_t> read = decode_display_cells(file.bytes);
                // The decoded screen has 2000 cells even when 21 were encoded, so it is cut to the
                // encoded part before comparing.
                read.resize(cells_with.size());
                EXPECT_EQ(read, cells_with)
                    << columns << " columns, cell " << at << ", " << int(character);
            }
        }
    }
}

TEST(EncodeDisplayFile, RecordsThatWouldPass4000BytesHaveTheLastOf00AndFFWrittenAsSpaces) {
    // Cell by cell: 'a' 00 in 07 and 'b' A in 1F, in turn; 'c' 00, each in
    // another attribute than the one before; 'x' a run of x in 07; 'y' A and
    // B in 07, in turn.
    const struct {
        const char* what;
        std::string cells; // 2000 letters
        size_t blanked_cells;
    } cases[] = {
        {"cells of 00 alone among others, five bytes over",
         repeat_bytes("ab", 500) + std::string(500, 'x') + repeat_bytes("y", 500), 3},
        {"2000 cells of 00 alone", std::string(2000, 'c'), 2000},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> cells(2 * DISPLAY_FILE_CELLS);
        for (size_t cell = 0; cell < DISPLAY_FILE_CELLS; ++cell) {
            char letter = c.cells[cell];
            uint8_t character = letter == 'a' || letter == 'c' ? 0x00
                                : letter == 'b'                ? 'A'
                                : letter == 'x'                ? 'x'
                                                               : "AB"[cell % 2];
            // For 'c' the attribute alternates between 07 and 17, which keeps neighbouring cells
            // of 00 from joining in one run.
            uint8_t attribute = letter == 'b'   ? 0x1F
                                : letter == 'c' ? 0x07 + 0x10 * (cell % 2)
                                                : 0x07;
            cells[2 * cell] = character;
            cells[2 * cell + 1] = attribute;
        }
        ScreenView screen{cells.data(), 25, 80, nullptr};
        DisplayFileEncoding file = encode_display_file(screen);
        EXPECT_LE(file.bytes.size(), 4010u) << c.what;
        EXPECT_EQ(file.blanked_cells, c.blanked_cells) << c.what;
        // The file reads back as the screen with the last cells of 00 as spaces.
        std::vector<uint8_t> expected = cells;
        size_t blanked = 0;
        // The walk goes from the last cell to the first and stops once the expected number is
        // replaced, so the cells of 00 nearest the top of the screen keep their character.
        for (size_t cell = DISPLAY_FILE_CELLS; cell-- > 0 && blanked < c.blanked_cells;)
            if (expected[2 * cell] == 0x00) {
                expected[2 * cell] = ' ';
                ++blanked;
            }
        EXPECT_EQ(decode_display_cells(file.bytes), expected) << c.what;
    }
}

TEST(EncodeDisplayFile, ASmallerScreenIsFollowedBySpaces) {
    // 20 rows of 80 are 1600 cells, or 3200 bytes, and the remaining 400 cells of the file are the
    // encoder's own filling.
    std::vector<uint8_t> cells(2 * 80 * 20, 0x00); // cells of 00 in 00
    ScreenView screen{cells.data(), 20, 80, nullptr};
    DisplayFileEncoding file = encode_display_file(screen);
    EXPECT_EQ(file.blanked_cells, 0u);
    std::vector<uint8_t> read = decode_display_cells(file.bytes);
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 3200), cells);
    // Character and attribute are compared as one number with the character in the high byte, so
    // 0x2000 stands for a space in attribute 00.
    for (size_t cell = 1600; cell < DISPLAY_FILE_CELLS; ++cell)
        EXPECT_EQ(read[2 * cell] << 8 | read[2 * cell + 1], ' ' << 8) << "cell " << cell;
}

// A conversion tells which cells it wrote as spaces, and the file reads back
// as it says.
TEST(WriteDisplayFile, AConversionTellsTheCellsWrittenAsSpaces) {
    TempFolder folder;
    // Colour-code text of 00, A and B in 4E, then 1997 cells of 00, each in
    // another attribute than the one before.
    std::string many = "@4E@" + std::string(1, '\0') + "AB";
    for (size_t cell = 3; cell < 2000; ++cell)
        many += (cell % 2 == 0 ? "@07@" : "@17@") + std::string(1, '\0');
    write_bytes(folder.file("many.txt"), many + "\r\n");
    write_bytes(folder.file("few.txt"), "@4E@" + std::string(1, '\0') + "AB\r\n");
    const struct {
        const char* source;
        const char* errors;
    } cases[] = {
        {"few.txt", ""},
        {"many.txt",
         "vortanex: out.pvx: 1997 cells of character 00 or FF written as spaces (20): "
         "the records of every such cell would pass the 4010 bytes of a display file\n"},
    };
    for (const auto& c : cases) {
        // Writing spaces is reported on standard error but does not fail the conversion: the exit
        // code stays 0 for both sources.
        BinaryRun run = run_binary({c.source, "out.pvx"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << c.source;
        EXPECT_EQ(run.errors, c.errors) << c.source;
        std::string file = read_bytes(folder.file("out.pvx"));
        EXPECT_LE(file.size(), 4010u) << c.source;
        std::vector<uint8_t> read = decode_display_cells(file);
        // Built from a list of characters so that the zero byte in front is kept.
        const std::string top = {'\0', '\x4E', 'A', '\x4E', 'B', '\x4E'};
        EXPECT_EQ(std::string(read.begin(), read.begin() + 6), top) << c.source;
    }
}

// Every file of the ANSI art corpus: the display file of the screen it
// draws reads back as that screen, and so does the display file written of
// that display file.
TEST(WriteDisplayFile, TheCorpusReadsBackCellForCell) {
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi";
    std::vector<std::string> files = folder_entries(corpus);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    for (const std::string& name : files) {
        if (name == "SOURCES.md") continue;
        TempFolder folder;
        bool binary = name.size() > 4 && (name.substr(name.size() - 4) == ".bin" ||
                                          name.substr(name.size() - 4) == ".BIN");
        // The copy gets a fixed name, and the extension is what it keeps of the original's kind.
        std::string source = binary ? "ART.BIN" : "ART.ANS";
        write_bytes(folder.file(source), read_bytes(corpus + "/" + name));
        prepare_test_machine();
        save_screen();
        Picture picture;
        ASSERT_FALSE(draw_conversion_source(source.c_str(),
                                            choose_conversion_rules(CommandLine{}, true), picture))
            << name;
        // Copied out of the machine because the two program runs below prepare it anew and draw on
        // it.
        std::vector<uint8_t> drawn(screen_buffer(), screen_buffer() + 4000);
        DisplayFileEncoding file = encode_display_file(screen_view());
        EXPECT_EQ(file.blanked_cells, 0u) << name;
        EXPECT_EQ(decode_display_cells(file.bytes), drawn) << name;

        // Each run starts from a fresh machine, so the second one can get the picture from A.PVX
        // alone and not from what the first left on the screen.
        prepare_test_machine();
        ASSERT_EQ(run_program({source, "A.PVX"}), 0) << name;
        prepare_test_machine();
        ASSERT_EQ(run_program({"A.PVX", "B.PVX"}), 0) << name;
        EXPECT_EQ(decode_display_cells(read_bytes("A.PVX")), drawn) << name;
        EXPECT_EQ(decode_display_cells(read_bytes("B.PVX")), drawn) << name;
    }
}

TEST(WriteDisplayFile, ReadsBackAsTheSameScreen) {
    TempFolder folder;
    prepare_saved_users_screen();
    draw_rows({"+------+", "| shot |", "+------+"}, 0x1B);
    store_cell(1999, '*', 0x8E);
    EXPECT_EQ(catch_exit_code([] { write_display_file("SHOT.PVX"); }), -1);
    // The screen is drawn anew between writing and loading, so that the picture found afterwards
    // has to come from the file.
    draw_rows({}, 0x00);
    EXPECT_EQ(catch_exit_code([] { load_display_file("SHOT.PVX", true); }), -1);
    EXPECT_SCREEN({.characters = {"+------+", "| shot |", "+------+"},
                   .attributes = {"", "", "nnn"},
                   .legend = RECORD_LEGEND});
    EXPECT_EQ(cell_character(24, 79), '*');
    EXPECT_EQ(cell_attribute(24, 79), 0x8E);
}

TEST(WriteDisplayFile, ACreateFailureNamesTheTarget) {
    TempFolder folder;
    prepare_saved_users_screen();
    // The folder in the path does not exist, so the target cannot be created. The message repeats
    // the path as it was given.
    EXPECT_EQ(catch_exit_code([] { write_display_file("NO/SUCH/FOLDER.PVX"); }), 1);
    EXPECT_EQ(test_run.console_output, "\nUnable to open output file NO/SUCH/FOLDER.PVX!");
    EXPECT_SCREEN({.characters = {"the user's screen"}});
}

TEST(WriteDisplayFile, AWriteFailureLeavesTheOlderTargetIntact) {
    TempFolder folder;
    write_bytes(folder.file("SHOT.PVX"), "the older picture");
    prepare_saved_users_screen();
    draw_rows({"new picture"}, 0x07);
    // The limit lies below the 4010 bytes of the file, so the write breaks off partway, after the
    // target could already have been damaged if it were written in place.
    fault_seams.write_limit = 1000;
    EXPECT_EQ(catch_exit_code([] { write_display_file("SHOT.PVX"); }), 1);
    EXPECT_EQ(test_run.console_output, "\nVORTANEX was unable to write output file SHOT.PVX!\n");
    // What comes back is the screen saved at the start, not the "new picture" drawn after the
    // save.
    EXPECT_SCREEN({.characters = {"the user's screen"}});
    EXPECT_EQ(read_bytes(folder.file("SHOT.PVX")), "the older picture");
    EXPECT_EQ(read_bytes(folder.file("SHOT.PVX")).size(), 17u);
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"SHOT.PVX"})
        << "nothing is left beside the target";
}

TEST(WriteDisplayFile, AFullDeviceIsAWriteFailure) {
    // /dev/full accepts being opened but refuses writes as if the disk were full, and not every
    // platform has it. The link gives it an ordinary target name in the test's folder.
    if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempFolder folder;
    ASSERT_EQ(::symlink("/dev/full", folder.file("FULL.PVX").c_str()), 0);
    prepare_saved_users_screen();
    EXPECT_EQ(catch_exit_code([] { write_display_file("FULL.PVX"); }), 1);
    EXPECT_EQ(test_run.console_output, "\nVORTANEX was unable to write output file FULL.PVX!\n");
    EXPECT_SCREEN({.characters = {"the user's screen"}});
}

} // namespace
