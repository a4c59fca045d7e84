// --print: the screen as UTF-8 text with SGR colours. The bytes of small
// rows; the text read back through the program's own ANSI console gives the
// screen again, from a display file and from ANSI art; the line count; and
// the real program, headless, prints the same bytes.
#include "formats/picture/picture_checks.h"
#include "formats/picture/print_text.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace {

using namespace picture_checks;

// One row of 80 cells: the given (character, attribute) pairs, then blanks
// in the fill attribute.
std::vector<uint8_t> row_of(const std::vector<std::pair<uint8_t, uint8_t>>& cells,
                            uint8_t fill_attribute) {
    std::vector<uint8_t> row;
    for (size_t column = 0; column < ROW_CELLS; ++column) {
        bool given = column < cells.size();
        row.push_back(given ? cells[column].first : ' ');
        row.push_back(given ? cells[column].second : fill_attribute);
    }
    return row;
}

TEST(PrintText, TheBytesOfARow) {
    const struct {
        const char* what;
        std::vector<std::pair<uint8_t, uint8_t>> cells;
        uint8_t fill_attribute;
        bool colour;
        std::string text;
    } cases[] = {
        {"an empty row", {}, 0x07, true, "\x1b[0m\n"},
        {"bright white on blue",
         {{'A', 0x1F}, {'B', 0x1F}},
         0x07,
         true,
         "\x1b[0;97;44mAB\x1b[0m\n"},
        {"a change of colour is a whole pen",
         {{'A', 0x1F}, {'B', 0x4E}, {'C', 0x07}},
         0x07,
         true,
         "\x1b[0;97;44mA\x1b[0;93;41mB\x1b[0;37;40mC\x1b[0m\n"},
        {"blink", {{'B', 0x9E}}, 0x07, true, "\x1b[0;93;44;5mB\x1b[0m\n"},
        {"dark grey, and brown on cyan",
         {{'x', 0x08}, {'y', 0x36}},
         0x07,
         true,
         "\x1b[0;90;40mx\x1b[0;33;46my\x1b[0m\n"},
        {"a blank keeps a pen of its background",
         {{'A', 0x1F}, {' ', 0x14}, {0x00, 0x1A}, {0xFF, 0x90}, {'B', 0x14}},
         0x07,
         true,
         "\x1b[0;97;44mA   \x1b[0;31;44mB\x1b[0m\n"},
        {"blanks on black that end the row are left out",
         {{'A', 0x07}, {' ', 0x0F}, {0x00, 0x8F}, {0xFF, 0x04}},
         0x07,
         true,
         "\x1b[0;37;40mA\x1b[0m\n"},
        {"a blank on blue at the end stays",
         {{'A', 0x07}, {' ', 0x10}},
         0x07,
         true,
         "\x1b[0;37;40mA\x1b[0;30;44m \x1b[0m\n"},
        {"a blank row on blue",
         {},
         0x17,
         true,
         "\x1b[0;37;44m" + std::string(80, ' ') + "\x1b[0m\n"},
        {"glyphs as UTF-8",
         {{0x01, 0x07}, {0xDB, 0x07}, {0x7F, 0x07}, {0xE1, 0x07}},
         0x07,
         true,
         "\x1b[0;37;40m\u263a\u2588\u2302\u00df\x1b[0m\n"},
        {"monochrome: every cell in attribute 7",
         {{'A', 0x1F}, {' ', 0x10}},
         0x17,
         false,
         "\x1b[0;37;40mA\x1b[0m\n"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> row = row_of(c.cells, c.fill_attribute);
        EXPECT_EQ(encode_print_text(ScreenView{row.data(), 1, ROW_CELLS}, 1,
                                    PictureColours{c.colour, false}),
                  c.text)
            << c.what;
    }
}

TEST(PrintText, EightForegroundsAreNeverBrightAndThePaletteIsTheTerminals) {
    std::vector<uint8_t> row = row_of({{'A', 0x1F}, {'B', 0x17}}, 0x07);
    PictureColours colours;
    colours.eight_foregrounds = true;
    colours.palette[1] = RgbColour{0x12, 0x34, 0x56};
    EXPECT_EQ(encode_print_text(ScreenView{row.data(), 1, ROW_CELLS}, 1, colours),
              "\x1b[0;37;44mAB\x1b[0m\n");
}

TEST(PrintText, InTrueColourThePalettesOwnColoursAre24BitSgr) {
    std::vector<uint8_t> row = row_of({{'A', 0x1F}, {'B', 0x96}, {' ', 0x17}}, 0x07);
    PictureColours colours;
    colours.true_colour = true;
    EXPECT_EQ(encode_print_text(ScreenView{row.data(), 1, ROW_CELLS}, 1, colours),
              "\x1b[0;38;2;255;255;255;48;2;0;0;170mA"
              "\x1b[0;38;2;170;85;0;48;2;0;0;170;5mB \x1b[0m\n");
    // An XBin's own palette; with iCE colours a bright background.
    colours.palette[1] = RgbColour{0x12, 0x34, 0x56};
    colours.palette[9] = RgbColour{1, 2, 3};
    colours.ice_colours = true;
    EXPECT_EQ(encode_print_text(ScreenView{row.data(), 1, 2}, 1, colours),
              "\x1b[0;38;2;255;255;255;48;2;18;52;86mA"
              "\x1b[0;38;2;170;85;0;48;2;1;2;3mB\x1b[0m\n");
}

TEST(PrintText, AFullRowAndRowsOneAfterAnother) {
    std::vector<uint8_t> cells;
    for (size_t column = 0; column < 2 * ROW_CELLS; ++column) {
        cells.push_back(column < ROW_CELLS ? 'x' : ' ');
        cells.push_back(0x07);
    }
    EXPECT_EQ(encode_print_text(ScreenView{cells.data(), 2, ROW_CELLS}, 2, PictureColours{}),
              "\x1b[0;37;40m" + std::string(80, 'x') + "\x1b[0m\n\x1b[0m\n");
}

// The printed text as the PC's ANSI console takes it: the glyphs as CP437
// bytes, and each bright foreground (90-97, which that console does not
// know) as bold and the colour; each line put on its row by a cursor move,
// with wrapping off, so that a full row does not scroll the screen.
std::string as_console_input(const std::string& text) {
    std::string cp437;
    bool in_sequence = false;
    for (char c : utf8_to_cp437(text)) {
        // Inside ESC [ ... m, ";9n" is a bright foreground once ";9" and n are seen.
        if (in_sequence && c >= '0' && c <= '7' && cp437.size() >= 2 &&
            cp437.compare(cp437.size() - 2, 2, ";9") == 0)
            cp437.replace(cp437.size() - 1, 1, "1;3");
        if (c == '\x1b') in_sequence = true;
        if (c == 'm') in_sequence = false;
        cp437.push_back(c);
    }
    std::string input = "\x1b[7l";
    size_t row = 1;
    for (size_t start = 0; start < cp437.size(); ++row) {
        size_t end = cp437.find('\n', start);
        input += "\x1b[" + std::to_string(row) + ";1H" + cp437.substr(start, end - start);
        start = end + 1;
    }
    return input;
}

// The cells (as "r,c") that show otherwise on the screen than in `expected`:
// another glyph, another background, or, for a character that is not blank,
// another attribute. `rows` rows of 80 cells.
std::vector<std::string> cells_shown_otherwise(const std::vector<uint8_t>& expected, size_t rows) {
    std::vector<std::string> wrong;
    for (size_t cell = 0; cell < rows * ROW_CELLS; ++cell) {
        uint8_t character = expected[2 * cell];
        uint8_t attribute = expected[2 * cell + 1];
        uint8_t shown_character = screen_buffer()[2 * cell];
        uint8_t shown_attribute = screen_buffer()[2 * cell + 1];
        bool same = cp437_code_point(character) == cp437_code_point(shown_character) &&
                    (attribute & 0x70) == (shown_attribute & 0x70) &&
                    (cp437_is_blank(character) || attribute == shown_attribute);
        if (!same)
            wrong.push_back(std::to_string(cell / ROW_CELLS) + "," +
                            std::to_string(cell % ROW_CELLS));
    }
    return wrong;
}

// Reads printed text back through the ANSI console onto a fresh screen.
void read_back(const std::string& text) {
    prepare_test_machine();
    std::string input = as_console_input(text);
    write_console(input.data(), input.size());
}

// The bytes that the console does not draw as a glyph: bell, backspace, tab,
// line feed, carriage return, end of file and escape.
const std::string CONSOLE_CONTROLS = "\x07\x08\x09\x0A\x0D\x1A\x1B";

TEST(PrintMode, ReadBackThroughTheAnsiConsoleEveryAttributeShowsAgain) {
    TempFolder folder;
    prepare_test_machine();
    draw_fixture(CONSOLE_CONTROLS);
    std::vector<uint8_t> fixture(screen_buffer(), screen_buffer() + 2 * screen_cells());
    ASSERT_EQ(run_program({"--print", "screen"}), 0);
    std::string text = test_run.console_output;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    read_back(text);
    EXPECT_EQ(cells_shown_otherwise(fixture, 25), std::vector<std::string>{});
}

TEST(PrintMode, TheLineCountLimitsTheRows) {
    const struct {
        const char* lines;
        long printed_rows;
    } cases[] = {{nullptr, 25}, {"10", 10}, {"266", 10}, {"0", 25}, {"99", 25}, {"1", 1}};
    for (const auto& c : cases) {
        TempFolder folder;
        prepare_test_machine();
        draw_fixture(CONSOLE_CONTROLS);
        std::vector<std::string> arguments{"--print", "screen"};
        if (c.lines != nullptr) arguments.emplace_back(c.lines);
        ASSERT_EQ(run_program(arguments), 0) << (c.lines ? c.lines : "(absent)");
        const std::string& text = test_run.console_output;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.printed_rows)
            << (c.lines ? c.lines : "(absent)");
    }
}

TEST(PrintMode, AnsiArtPrintsAsItsDisplayFileShowsIt) {
    std::vector<std::pair<std::string, std::string>> art{
        {"own.ans", "\x1b[2J\x1b[1;33;44mYellow on blue\x1b[0m\r\n\x1b[5;10H\x1b[5;31mblinking"
                    "\x1b[0m \x1b[47m\xdb\xb2\xb1\xb0 \x1b[1;30;46mgrey on cyan\r\n"}};
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/";
    for (const char* name : {"bs-ansilove.ans", "mi-google.ans", "us-eto orange.ans"}) {
        std::string bytes = read_bytes(corpus + name);
        if (!bytes.empty()) art.emplace_back(name, bytes);
    }
    for (const auto& [name, bytes] : art) {
        TempFolder folder;
        write_bytes(name, bytes);
        // The display file of the same art.
        prepare_test_machine();
        ASSERT_EQ(run_program({name, "art.pvx"}), 0) << name;
        std::string display_file = read_bytes("art.pvx");
        ASSERT_EQ(display_file.size(), 4010u) << name;
        std::vector<uint8_t> expected(display_file.begin() + 10, display_file.end());

        // The real program, so that standard output holds the printed text alone.
        BinaryRun run = run_binary({"--print", "--screen", "--blink", name}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << name;
        prepare_test_machine();
        ASSERT_EQ(run_program({"--print", "art.pvx"}), 0) << name;
        EXPECT_EQ(run.output, test_run.console_output)
            << name << ": the art prints as its display file";

        read_back(run.output);
        EXPECT_EQ(cells_shown_otherwise(expected, 25), std::vector<std::string>{}) << name;
    }
}

// Standard output carries the picture alone: the messages go to standard
// error, before the line that names the file and why.
TEST(PrintMode, MessagesOfASourceThatCannotBeDrawn) {
    TempFolder folder;
    write_bytes("bad.pvx", "not a display file");
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--print", "missing.txt"},
         "\nVORTANEX was unable to open the input file!\n"
         "vortanex: missing.txt: No such file or directory\n"},
        {{"--print", "bad.pvx"},
         "\n This is NOT a valid Pelvaro v1.0 display file!\n"
         "vortanex: bad.pvx: not a display file: it does not begin with the display header\n"},
        // A message that does not end its line gets a line end before the next line.
        {{"--print", "missing.pvx"},
         "\nWOOF!  Can't open that puppy!\n"
         "vortanex: missing.pvx: No such file or directory\n"},
        {{"--print", "x.exe"},
         "\nVORTANEX refuses to use, create, or mess with \"X.EXE\"!\n"
         "vortanex: x.exe: refused: the name of a program, library, overlay or archive\n"},
    };
    for (const auto& c : cases) {
        prepare_users_screen();
        EXPECT_EQ(run_program(c.arguments), 1) << c.arguments[1];
        EXPECT_EQ(test_run.console_output, "") << c.arguments[1];
        EXPECT_EQ(test_run.error_output, c.errors) << c.arguments[1];
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.arguments[1];
    }
}

TEST(PrintMode, TheProgramPrintsTheSameBytesAndNeverWaits) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB@4E@C@07@\r\n\x01\xdb\r\n");
    prepare_test_machine();
    ASSERT_EQ(run_program({"--print", "pic.txt"}), 0);
    std::string emulated = test_run.console_output;
    // The rows down to the last that is not blank on black.
    EXPECT_EQ(emulated, "\x1b[0;97;44mAB\x1b[0;93;41mC\x1b[0m\n"
                        "\x1b[0;37;40m\u263a\u2588\x1b[0m\n");
    EXPECT_TRUE(test_run.events.empty()) << "no hold, no delay, no tone";

    // Headless, and with a key waiting that nothing reads.
    BinaryRun run = run_binary({"--print", "pic.txt"}, "k", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, emulated);
}

} // namespace

namespace {

// A failed write of the picture to standard output is a failure: exit code 1
// and the reason on standard error, never a cut picture passed off as whole.
// Runs --print of a source in a folder through sh with standard output
// redirected; gives the exit status and what standard error got.
std::pair<std::string, std::string>
print_redirected(const TempFolder& folder, const std::string& source, const std::string& redirect) {
    std::string command = "cd '" + folder.path + "' && '" VORTANEX_BINARY "' --print " + source +
                          " " + redirect + " 2>errors.txt </dev/null; echo $? >status.txt";
    if (std::system(command.c_str()) != 0) return {"", ""};
    return {read_bytes(folder.file("status.txt")), read_bytes(folder.file("errors.txt"))};
}

TEST(PrintMode, AStandardOutputThatTakesNotAllOfThePictureFails) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    const struct {
        const char* redirect;
        const char* errors;
    } cases[] = {
        {">/dev/full", "vortanex: standard output: No space left on device\n"},
        {">/dev/null", ""},
    };
    for (const auto& c : cases) {
        auto [status, errors] = print_redirected(folder, "pic.txt", c.redirect);
        EXPECT_EQ(status, std::string(c.errors).empty() ? "0\n" : "1\n") << c.redirect;
        EXPECT_EQ(errors, c.errors) << c.redirect;
    }
    // A pipe that its reader closes early: a drawing far longer than a pipe holds.
    std::string tall;
    for (int line = 0; line < 30000; ++line)
        tall += "x\n";
    write_bytes(folder.file("tall.ans"), tall);
    std::string command =
        "cd '" + folder.path +
        "' && bash -c '\"$0\" --print tall.ans 2>errors.txt"
        " </dev/null | head -c 10 >/dev/null; echo ${PIPESTATUS[0]} >status.txt' '" +
        VORTANEX_BINARY + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_bytes(folder.file("status.txt")), "1\n");
    EXPECT_EQ(read_bytes(folder.file("errors.txt")), "vortanex: standard output: Broken pipe\n");
}

TEST(PrintMode, NoStandardOutputAtAllFails) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    auto [status, errors] = print_redirected(folder, "pic.txt", ">&-");
    EXPECT_EQ(status, "1\n");
    EXPECT_EQ(errors, "vortanex: standard output: Bad file descriptor\n");
}

} // namespace
