// The whole art: tall drawings whole in images, pages and --print, the
// screen in display files and colour-code text; SAUCE records never drawn
// and read for iCE colours and --info; zero bytes of ANSI text drawn; ANSI
// art shown in show mode.
#include "driver/show_mode.h"
#include "files/files.h"
#include "formats/picture/picture_checks.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using picture_checks::decode_png;
using picture_checks::DecodedPng;
using picture_checks::pc_rgb;

// A text of `lines` numbered lines, each ended by CR LF, as colour-code text
// or as ANSI text.
std::string numbered_lines(int lines, bool ansi) {
    // Both openings ask for light grey on black, PC attribute 07, so the two kinds of text should
    // draw the same. The closing CR LF of the last line leaves the cursor one row further down,
    // yet the tests expect `lines` rows and not one more.
    std::string text = ansi ? "\x1b[0;37m" : "@07@";
    for (int line = 1; line <= lines; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    return text;
}

// The rows of a PNG image (16 pixels a row).
unsigned png_rows(const std::string& file) {
    // An image that can't be decoded gives 0, which no case expects, so a broken file fails the
    // row check. 640 pixels of height give 40 rows.
    DecodedPng image = decode_png(read_bytes(file));
    return image.read ? image.height / 16 : 0;
}

// The lines of a text, up to each line feed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    // Only line feeds are counted: "a\nb\nc" gives "a" and "b", and the unfinished "c" is left
    // out. A carriage return stays at the end of its line. Callers that count rows rely on the
    // last row being ended too.
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// The characters of a row of a display file's cells, trailing blanks cut.
std::string text_of_row(const std::string& cells, size_t row) {
    std::string text;
    // A cell is two bytes, character then attribute, so row 1 starts at byte 160. `cells` must
    // hold the whole row, since the index isn't checked. On a blank row find_last_not_of gives
    // npos, and npos + 1 wraps to 0, so the result is an empty string.
    for (size_t column = 0; column < 80; ++column)
        text.push_back(cells[2 * (80 * row + column)]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each case goes through two paths that must agree on the row count: an image written by
// run_program, and the text that --print sends to standard output.
TEST(WholeDrawing, TallTextsGiveImagesPagesAndPrintEveryRow) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> options;
        const char* lines; // the line count argument, or null
        // The rows expected from both paths. A line count is cut to its low eight bits first, so
        // 266 is 256 + 10 and keeps 10 rows. It can only shorten a drawing: 99 on a drawing of 40
        // rows still gives 40.
        unsigned rows;
    } cases[] = {
        {"colour-code text of 40 lines", numbered_lines(40, false), {}, nullptr, 40},
        {"ANSI text of 40 lines", numbered_lines(40, true), {}, nullptr, 40},
        {"ANSI text of 25 lines: the screen", numbered_lines(25, true), {}, nullptr, 25},
        {"ANSI text of 10 lines: its 10 rows", numbered_lines(10, true), {}, nullptr, 10},
        {"colour-code text of 10 lines: its 10 rows", numbered_lines(10, false), {}, nullptr, 10},
        {"the screen of a short text", numbered_lines(10, true), {"--screen"}, nullptr, 25},
        {"the last screen alone", numbered_lines(40, true), {"--screen"}, nullptr, 25},
        {"a line count keeps the top rows", numbered_lines(40, true), {}, "30", 30},
        {"a line count's low eight bits", numbered_lines(40, true), {}, "266", 10},
        {"a line count above the rows", numbered_lines(40, true), {}, "99", 40},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so an art.png from the case before can't be taken for
        // this one's result.
        TempFolder folder;
        write_bytes(folder.file("art.ans"), c.text);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.png"});
        // The line count has to come last, after source and target; the --print run below keeps it
        // in that place.
        if (c.lines != nullptr) arguments.emplace_back(c.lines);
        prepare_test_machine();
        ASSERT_EQ(run_program(arguments), 0) << c.what;
        EXPECT_EQ(png_rows("art.png"), c.rows) << c.what;

        // The same arguments are turned into a --print run: the option goes in front and the
        // target is taken out. {"art.ans", "art.png", "30"} becomes {"--print", "art.ans", "30"}.
        arguments.insert(arguments.begin(), "--print");
        std::erase(arguments, "art.png");
        BinaryRun run = run_binary(arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what;
        std::vector<std::string> printed = lines_of(run.output);
        EXPECT_EQ(printed.size(), c.rows) << c.what;
        if (c.rows == 40 && printed.size() == 40) {
            EXPECT_NE(printed.front().find("line 1\x1b"), std::string::npos) << c.what;
            EXPECT_NE(printed.back().find("line 40\x1b"), std::string::npos) << c.what;
        }
    }
}

// The rows of an HTML page's picture: the lines of its <pre> element.
unsigned html_rows(const std::string& file) {
    std::string page = read_bytes(file);
    // The rows begin after the line that holds the <pre tag. With no such tag the inner find gives
    // npos, the outer search from there also gives npos, and the result is 0. Since lines_of
    // counts line feeds, the last row needs one before </pre>.
    size_t begin = page.find('\n', page.find("<pre"));
    size_t end = page.find("</pre>");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return 0;
    return static_cast<unsigned>(lines_of(page.substr(begin + 1, end - begin - 1)).size());
}

// Every case is converted to an image and a page and printed, and all three must end at the same
// row; a last run with --screen shows that this trimming doesn't apply to the screen.
TEST(WholeDrawing, EndsWithItsLastRowThatIsNotBlankOnBlack) {
    // Whatever brought the rows there: a scroll, a line end, the cleared
    // screen. A clear lets go of the rows kept before it, and so does a
    // cursor home once something is drawn after it.
    const std::string screen_and_more = numbered_lines(40, true);
    const struct {
        const char* what;
        std::string text;
        unsigned rows;
        int last_background; // the PC colour of the last row's first cell
    } cases[] = {
        {"five line ends in blue at the bottom: five blue rows",
         numbered_lines(24, true) + "\x1b[44m\r\n\r\n\r\n\r\n\r\n\x1a", 30, 1},
        {"one line", "\x1b[1;33mone line\r\n", 1, 0},
        {"short art, blank lines after it", "\x1b[31mshort\r\n\x1b[0mart\r\n\r\n\r\n", 2, 0},
        {"nothing drawn: one row", "\r\n\r\n\r\n", 1, 0},
        {"blanks with the blink bit: not blank on black", "x\r\n\x1b[5m  \x1b[0m\r\n\r\n", 2, 0},
        {"colour-code text, blank lines in blue", "@07@a\r\n@17@\r\n\r\n\r\n", 3, 1},
        {"a clear: the last frame", screen_and_more + "\x1b[2J\x1b[32mthe last frame\r\n", 1, 0},
        {"a frame from the cursor's home", screen_and_more + "\x1b[H\x1b[35mover the top\r\n", 24,
         0},
        {"a home with nothing drawn after it", screen_and_more + "\x1b[1;1H\x1a", 40, 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("art.ans"), c.text);
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", "art.png"}), 0) << c.what;
        EXPECT_EQ(png_rows("art.png"), c.rows) << c.what;
        DecodedPng image = decode_png(read_bytes("art.png"));
        if (image.read && image.height > 0) {
            // The sample is the bottom left pixel of the last row. Some cases have a letter in
            // that cell, and the check needs a pixel that the letter leaves in the background
            // colour.
            EXPECT_EQ(image.pixel(0, image.height - 1), pc_rgb(c.last_background)) << c.what;
        }
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", "art.html"}), 0) << c.what;
        EXPECT_EQ(html_rows("art.html"), c.rows) << c.what;
        BinaryRun run = run_binary({"--print", "art.ans"}, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what;
        EXPECT_EQ(lines_of(run.output).size(), c.rows) << c.what;
        prepare_test_machine();
        ASSERT_EQ(run_program({"--screen", "art.ans", "art.png"}), 0) << c.what;
        // Even a drawing of one row must fill 25 rows here.
        EXPECT_EQ(png_rows("art.png"), 25u) << c.what << ": --screen, the screen's 25 rows";
    }
}

TEST(WholeDrawing, DisplayFilesAndColourCodeTextHoldTheScreen) {
    TempFolder folder;
    write_bytes("art.ans", numbered_lines(40, true));
    for (const char* target : {"art.pvx", "art.txt"}) {
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", target}), 0) << target;
        // Kept in memory because the second run writes to the same target.
        std::string whole = read_bytes(target);
        prepare_test_machine();
        ASSERT_EQ(run_program({"--screen", "art.ans", target}), 0) << target;
        EXPECT_EQ(read_bytes(target), whole) << target << ": --screen changes nothing here";
    }
    // The screen: lines 16 to 40 (a text source's last byte, here the last
    // line feed, is never read).
    std::string cells = read_bytes("art.pvx").substr(10);
    EXPECT_EQ(text_of_row(cells, 0), "line 16");
    EXPECT_EQ(text_of_row(cells, 24), "line 40");
}

TEST(WholeDrawing, ZeroBytesOfAnsiTextAreDrawnAsGlyphZero) {
    TempFolder folder;
    // The length is given because a plain literal would end at its first zero byte. 33 is the 32
    // bytes written out plus the literal's own closing zero; that zero and the "x" come after the
    // 0x1A, so neither may be drawn.
    write_bytes("art.ans", std::string("\x1b[1;33mA\0B\0\0C\r\nnext row\x1a ignored", 33) + "x");
    prepare_test_machine();
    ASSERT_EQ(run_program({"art.ans", "art.pvx"}), 0);
    std::string cells = display_file_cells(read_bytes("art.pvx"));
    // Six cells in bright yellow, attribute 0E, with each zero byte taking a cell of its own. The
    // literal is broken before B and C because a hex escape takes in every hex digit after it:
    // "\x0eB" would be read as a single escape.
    EXPECT_EQ(cells.substr(0, 12), std::string("A\x0e\0\x0e"
                                               "B\x0e\0\x0e\0\x0e"
                                               "C\x0e",
                                               12));
    EXPECT_EQ(text_of_row(cells, 1), "next row") << "drawn up to the 0x1A only";
}

// A SAUCE record of 128 bytes: the title, the iCE flag, no comments.
std::string sauce_of(const std::string& title, bool ice, uint8_t comments = 0) {
    // The title may have at most 35 characters: a longer one would make the unsigned subtraction
    // wrap and the padding impossible. The parts add up to 7 + 35 + 40 + 8 + 4 + 6 + 4 + 1 + 1 +
    // 22 = 128 bytes, so a change to one field's width shifts all that follow.
    std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ');
    // The 40 blanks are the author and the group, which --info must then tell as empty.
    record += std::string(40, ' ') + "20240101" + std::string(4, '\0');
    // The length 6 keeps the zero bytes, at which a plain literal would stop.
    record += std::string("\x01\x01\x50\x00\x19\x00", 6) + std::string(4, '\0');
    // The number of comment lines. A caller that passes 1 must put a block before the record:
    // "COMNT" and one line of 64 characters.
    record.push_back(static_cast<char>(comments));
    // The lowest bit of the flags asks for iCE colours; --info tells it as 0x01.
    record.push_back(ice ? 1 : 0);
    return record + std::string(22, '\0');
}

TEST(WholeDrawing, ASauceRecordIsNeverDrawn) {
    const std::string art = "\x1b[0;32mgreen art\r\n";
    const std::string comments = "COMNT" + std::string(64, 'c');
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"after an end-of-file byte", art + "\x1a" + sauce_of("title", false)},
        {"with no end-of-file byte", art + sauce_of("title", false)},
        {"with a comment block and no end-of-file byte", art + comments + sauce_of("t", false, 1)},
        {"a comment block after an ESC", art + "\x1b" + comments + sauce_of("t", false, 1)},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("art.ans", c.file);
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", "art.pvx"}), 0) << c.what;
        std::string cells = read_bytes("art.pvx").substr(10);
        EXPECT_EQ(text_of_row(cells, 0), "green art") << c.what;
        // The art ends with CR LF, so any byte of the record or the comment block that got drawn
        // would show up on this row.
        EXPECT_EQ(text_of_row(cells, 1), "") << c.what;
    }
}

// The colour of the background of the top-left cell of a PNG image.
uint32_t top_left_background(const std::string& file) {
    DecodedPng image = decode_png(read_bytes(file));
    return image.read ? image.pixel(0, 0) : 0;
}

// The blinking blanks have attribute 97: blink bit 80, blue background 10, grey foreground 07.
// Read as blinking, the background is colour 1; read as iCE colours, the top four bits together
// give 9, bright blue. Blanks are used so that no glyph covers the sampled pixel. An option on the
// command line wins over the record.
TEST(WholeDrawing, IceColoursShowTheBlinkBitAsABrightBackground) {
    const std::string blinking = "\x1b[0;5;44m  \x1b[0m\r\n"; // blue, blinking
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        int background; // PC colour
    } cases[] = {
        {"no iCE colours: blink", blinking, {}, 1},
        {"a SAUCE record that asks for them", blinking + "\x1a" + sauce_of("t", true), {}, 9},
        {"ESC [ ? 33 h", "\x1b[?33h" + blinking, {}, 9},
        {"ESC [ ? 33 h, then l", "\x1b[?33h\x1b[?33l" + blinking, {}, 1},
        {"--ice", blinking, {"--ice"}, 9},
        {"--blink over the SAUCE record", blinking + "\x1a" + sauce_of("t", true), {"--blink"}, 1},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("art.ans", c.file);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.png"});
        prepare_test_machine();
        ASSERT_EQ(run_program(arguments), 0) << c.what;
        EXPECT_EQ(top_left_background("art.png"), pc_rgb(c.background)) << c.what;
        // The cells keep their bytes: the display file is the same whatever is asked.
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", "art.pvx"}), 0) << c.what;
        EXPECT_EQ(read_bytes("art.pvx").substr(10, 2), " \x97") << c.what;
    }
}

// The built program is run here, since the cases need standard output and standard error apart.
TEST(InfoMode, TellsWhatTheSauceRecordSays) {
    TempFolder folder;
    write_bytes(folder.file("art.ans"), "art\x1a" + sauce_of("Orwell", true));
    write_bytes(folder.file("plain.ans"), "no record");
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        // Only the start of the output is compared, because more follows the date, such as the
        // flags checked at the end. An empty start matches whatever is printed. The errors are
        // compared in full.
        std::string output_start;
        std::string errors;
    } cases[] = {
        {{"--info", "art.ans"}, 0, "title: Orwell\nauthor: \ngroup: \ndate: 2024-01-01\n", ""},
        {{"--info", "plain.ans"}, 0, "no SAUCE record\n", ""},
        // Standard output carries what the record says: messages go to standard error.
        {{"--info", "missing.ans"},
         1,
         "",
         "\nVORTANEX was unable to open the input file!\n"
         "vortanex: missing.ans: No such file or directory\n"},
        {{"--info"}, 1, "", "vortanex: --info: no SOURCE given; vortanex --help tells the forms\n"},
        {{"--info", "art.ans", "more.ans"},
         1,
         "",
         "vortanex: too many arguments: a wildcard may have matched several files\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        std::string what = c.arguments.back();
        EXPECT_EQ(run.exit_code, c.exit_code) << what;
        EXPECT_EQ(run.output.substr(0, c.output_start.size()), c.output_start) << what;
        EXPECT_EQ(run.errors, c.errors) << what;
    }
    BinaryRun art = run_binary({"--info", "art.ans"}, "", folder.path);
    EXPECT_NE(art.output.find("flags: 0x01 (iCE colours)\n"), std::string::npos) << art.output;
}

// Every corpus file with a SAUCE record tells its title, author and group.
TEST(InfoMode, TheCorpusRecords) {
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/";
    const struct {
        const char* file;
        const char* told;
    } cases[] = {
        {"bs-ansilove.ans", "title: ansilove\nauthor: burps\ngroup: fuel\n"},
        {"us-orwell.ans", "title: Orwell\nauthor: Otium, Cthulu\ngroup: Galza\n"},
        {"rad-PIRANHA.ANS",
         "title: Piranha (ANSImation)\nauthor: RaD Man\ngroup: ACiD Productions\n"},
        {"alpha-king-moebius-masked.ans",
         "title: moebius branding\nauthor: alpha king\ngroup: blocktronics\n"},
    };
    for (const auto& c : cases) {
        std::string bytes = read_bytes(corpus + c.file);
        // An empty read is taken as a missing corpus. The skip leaves the whole test, so the files
        // after this one aren't tried either.
        if (bytes.empty()) GTEST_SKIP() << "no corpus";
        TempFolder folder;
        // Copied under a plain name, so the corpus itself is only read.
        write_bytes(folder.file("art.ans"), bytes);
        BinaryRun run = run_binary({"--info", "art.ans"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << c.file;
        EXPECT_EQ(run.output.substr(0, std::string(c.told).size()), c.told) << c.file;
    }
}

// Shows the bytes of a file in show mode until a key, with no saved screen,
// so that the picture stays on the screen after the key; gives the exit code.
int show_art(const std::string& file, bool colour_flag, const CommandLine& line = CommandLine{}) {
    // Written to the current folder, so the caller must hold a TempFolder while this runs.
    write_bytes("art.ans", file);
    prepare_test_machine();
    // The key must be there before show_file starts, as nothing else would end the wait.
    test_run.keys = "k";
    return catch_exit_code([&] { show_file(open_read_binary("art.ans"), colour_flag, line); });
}

TEST(ShowMode, AnsiArtIsDrawnThroughTheConsole) {
    // 1;33;44 makes attribute 1E, the same as the code @1E@ in the last case, so both are expected
    // as "j". Positions count from 1: ESC [3;5H puts the text on the third row after four blanks.
    const std::string art = "\x1b[2J\x1b[1;33;44mYellow\x1b[0m\r\n\x1b[3;5HAt row 3";
    const struct {
        const char* what;
        std::string file;
        bool colour_flag;
        // In monochrome the text and its places stay the same and only the attributes change. In
        // colour-code text ESC isn't obeyed: the zero byte and the ESC are drawn as glyphs and
        // "[31m" as plain characters. That case's length of 30 keeps its zero byte in the string.
        ScreenPicture shown;
    } cases[] = {
        {"ANSI art in colour",
         art,
         true,
         {.characters = {"Yellow", "", "    At row 3"}, .attributes = {"jjjjjj."}}},
        {"ANSI art in monochrome",
         art,
         false,
         {.characters = {"Yellow", "", "    At row 3"}, .attributes = {"......."}}},
        {"colour-code text keeps its rules",
         std::string("@1E@ESC [ after a zero: \0\x1b[31m", 30),
         true,
         {.characters = {"ESC [ after a zero: \u2400\u2190[31m"}, .attributes = {"jjjj"}}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        EXPECT_EQ(show_art(c.file, c.colour_flag), 0) << c.what;
        EXPECT_PRED_FORMAT1(screen_shows_picture, c.shown) << c.what;
    }
}

// Show mode reads a text as a conversion reads it: its SAUCE record left
// out, UTF-8 taken for UTF-8 by the same rule, and --cp437 and --utf8.
TEST(ShowMode, TextsAreReadAsAConversionReadsThem) {
    // In UTF-8 the full block is the bytes E2 96 88 and é is C3 A9. Read as CP437 they become
    // three glyphs and two, which is what the --cp437 case expects.
    const std::string utf8_art = "\x1b[1;32m\u2588\u2588 caf\u00e9\x1b[0m";
    const struct {
        const char* what;
        std::string file;
        bool cp437;
        // An empty second row shows that nothing of a record was drawn below the text; where no 1A
        // or line end comes before the record, it would show on the first row instead. The bytes
        // DB B2 DB B1 of the last case are also two well-formed UTF-8 pairs, so validity alone
        // doesn't settle how to read them: the record does, and four glyphs are expected.
        std::vector<std::string> rows;
    } cases[] = {
        {"colour-code text: its SAUCE record after 1A",
         "@1E@coloured\r\n\x1a" + sauce_of("Title", false),
         false,
         {"coloured", ""}},
        {"colour-code text: its SAUCE record with no 1A before it",
         "@1E@coloured" + sauce_of("Title", false),
         false,
         {"coloured", ""}},
        {"ANSI art: its SAUCE record",
         "\x1b[31mred\x1a" + sauce_of("Title", false),
         false,
         {"red", ""}},
        {"ANSI art in UTF-8", utf8_art, false, {"\u2588\u2588 caf\u00e9"}},
        {"ANSI art in UTF-8 with a byte order mark",
         "\xef\xbb\xbf" + utf8_art,
         false,
         {"\u2588\u2588 caf\u00e9"}},
        {"ANSI art in UTF-8 read as CP437 with --cp437",
         utf8_art,
         true,
         {"\u0393\u00fb\u00ea\u0393\u00fb\u00ea caf\u251c\u2310"}},
        {"CP437 art whose SAUCE record says CP437",
         "\x1b[31m\xdb\xb2\xdb\xb1\x1a" + sauce_of("t", false),
         false,
         {"\u2588\u2593\u2588\u2592"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        CommandLine line;
        // The only setting changed from the defaults, so the cases differ in nothing but the file
        // and this flag.
        line.cp437 = c.cp437;
        EXPECT_EQ(show_art(c.file, true, line), 0) << c.what;
        EXPECT_PRED_FORMAT1(screen_shows_picture, ScreenPicture{.characters = c.rows}) << c.what;
    }
}

} // namespace
