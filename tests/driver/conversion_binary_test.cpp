// The whole program, headless: every source kind into both target kinds, the
// show-mode forms, the line count, the messages of both modes, what of a
// colour-code text source is drawn, and which names are display files.
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built program once per case in a temporary folder and compares its exit code, its
// standard output and the target file's bytes with literal expectations. A test writes the source
// files, passes the names to run_binary as typed, and reads the target back from the same folder.
// Standard error is not compared here. Several tests keep one folder for a whole table of cases,
// so a target written by one case is still there for the next unless it is removed or replaced.
// The small text builders spell out the expected rows of the 80 by 25 screen.
const std::string HEADER = display_header();

// count empty CR LF lines.
std::string empty_lines(size_t count) {
    // A count of 0 must give an empty string: the one-line case of LineCountTable asks for
    // empty_lines(0) after its first line.
    return repeat_bytes("\r\n", count);
}

// One row of the matrix. The row's strings are whole files, so a change in the writer's trimming
// or in the colour of the cleared screen shows up in many rows at once.
struct Conversion {
    // Also becomes the test's name through the lambda at the end of the matrix, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* what;
    std::string source_name;
    std::string source_bytes; // not written for SCREEN
    // Placed after the target name, where the program takes the line count.
    std::vector<std::string> more_arguments;
    std::string target_name;
    // A display target is HEADER and then 2000 pairs of character and attribute. In a text target
    // the blanks that end a row in the background colour are cut, but the code for their colour
    // stays: AB in 1F on a screen cleared to 0F gives "@1F@AB@0F@", and the 24 blank rows below,
    // in the same colour, are bare line ends.
    std::string target_bytes;
    std::string printed;
};

// Holds no state; each case makes its own folder in the test body, so the rows of the matrix do
// not depend on each other.
class WholeConversion : public ::testing::TestWithParam<Conversion> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Conversion. Without it a failing case would be printed as a dump of the struct's raw bytes.
void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.what;
}

TEST_P(WholeConversion, WritesTheTargetAndEndsWithZero) {
    const Conversion& c = GetParam();
    TempFolder folder;
    // For these two words the picture comes from the screen, so no file of that name is put in the
    // folder.
    if (c.source_name != "SCREEN" && c.source_name != "screen")
        write_bytes(folder.file(c.source_name), c.source_bytes);
    std::vector<std::string> arguments{c.source_name, c.target_name};
    // The order matters: source, target, then the line count, which the program reads as its third
    // plain argument.
    arguments.insert(arguments.end(), c.more_arguments.begin(), c.more_arguments.end());
    BinaryRun run = run_binary(arguments, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, c.printed);
    EXPECT_EQ(read_bytes(folder.file(c.target_name)), c.target_bytes);
}

// A headless screen is blanks in attribute 7; a text source clears it to
// blanks in attribute 15 first.
INSTANTIATE_TEST_SUITE_P(
    Matrix, WholeConversion,
    ::testing::Values(Conversion{"screen_to_display_file",
                                 "SCREEN",
                                 "",
                                 {},
                                 "shot.pvx",
                                 display_file_of(std::string(2000, ' '), 0x07),
                                 ""},
                      Conversion{"lower_case_screen_to_ten_lines",
                                 "screen",
                                 "",
                                 {"10"},
                                 "shot.txt",
                                 "@07@\r\n" + empty_lines(9),
                                 ""},
                      Conversion{"colour_text_to_display_file",
                                 "pic.txt",
                                 "@1F@AB\r\n",
                                 {},
                                 "out.pvx",
                                 HEADER +
                                     "A\x1F"
                                     "B\x1F" +
                                     repeat_bytes(" \x0F", 1998),
                                 ""},
                      Conversion{"colour_text_to_colour_text",
                                 "pic.txt",
                                 "@1F@AB\r\n",
                                 {},
                                 "out.txt",
                                 "@1F@AB@0F@\r\n" + empty_lines(24),
                                 ""},
                      Conversion{"display_file_to_colour_text",
                                 "pic.pvx",
                                 display_file_of("A", 0x1F),
                                 {},
                                 "out.txt",
                                 "@1F@A@07@\r\n" + empty_lines(24),
                                 ""},
                      Conversion{"display_file_to_a_pvx_name_is_a_display_file",
                                 "pic.pvx",
                                 display_file_of("A", 0x1F),
                                 {},
                                 "out.pvx",
                                 HEADER + "A\x1F" + repeat_bytes(" \x07", 1999),
                                 ""},
                      Conversion{"display_file_source_with_a_line_count",
                                 "pic.pvx",
                                 display_file_of("A", 0x1F),
                                 {"2"},
                                 "out.txt",
                                 "@1F@A@07@\r\n\r\n",
                                 ""},
                      Conversion{"ansi_text_is_drawn_and_never_reaches_output",
                                 "art.ans",
                                 "\x1B[1;31mred\x1B[0m\r\n",
                                 {},
                                 "out.pvx",
                                 HEADER + "r\x0C" + "e\x0C" + "d\x0C" + repeat_bytes(" \x0F", 1997),
                                 ""},
                      Conversion{"colour_codes_not_first_are_ansi_text",
                                 "plain.txt",
                                 "x@1F@y\r\n",
                                 {},
                                 "out.txt",
                                 "@07@x@1F@y@0F@\r\n" + empty_lines(24),
                                 ""},
                      Conversion{"at_sign_first_but_escape_inside_is_ansi_text",
                                 "mixed.txt",
                                 "@1F@\x1B[2Jz\r\n",
                                 {},
                                 "out.txt",
                                 "@07@z\r\n" + empty_lines(24),
                                 ""},
                      Conversion{"empty_text_source_gives_the_cleared_screen",
                                 "empty.txt",
                                 "",
                                 {},
                                 "out.pvx",
                                 display_file_of(std::string(2000, ' '), 0x0F),
                                 ""},
                      Conversion{"line_count_with_a_display_target_is_ignored",
                                 "SCREEN",
                                 "",
                                 {"3"},
                                 "shot.pvx",
                                 display_file_of(std::string(2000, ' '), 0x07),
                                 ""}),
    [](const auto& p) { return std::string(p.param.what); });

// A plain TEST, so it runs in the suite WholeConversion, while the parameterised cases run as
// Matrix/WholeConversion; a filter on WholeConversion.* alone leaves the matrix out.
TEST(WholeConversion, LineCountTable) {
    TempFolder folder;
    // The expected counts fit a number cut to its low 8 bits, with 0 or more than 25 giving the
    // full 25 lines: 266 - 256 = 10, -246 + 256 = 10, -1 becomes 255 and so 25, 300 becomes 44 and
    // so 25.
    struct {
        const char* argument;
        size_t lines;
    } cases[] = {{"0", 25},   {"256", 25},  {"-1", 25},  {"99", 25}, {"10", 10},
                 {"266", 10}, {"-246", 10}, {"300", 25}, {"1", 1},   {" +10", 10}};
    // (A line count that is not a number, such as abc, is refused: see
    // CommandLineHabits.NothingIsReplacedByMistake.)
    for (const auto& c : cases) {
        BinaryRun run = run_binary({"SCREEN", "shot.txt", c.argument}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0);
        // The first line carries the colour code and the others are bare line ends, hence lines -
        // 1. An expected count of 0 would wrap around in size_t, so each row of the table needs at
        // least 1.
        EXPECT_EQ(read_bytes(folder.file("shot.txt")), "@07@\r\n" + empty_lines(c.lines - 1))
            << c.argument;
    }
}

// The text written straight from the picture must equal the text written by way of a display file,
// so the display file has to keep each character and colour that the text writer uses.
TEST(WholeConversion, RoundTripThroughADisplayFile) {
    TempFolder folder;
    // Colours change within a row, and rows end in coloured blanks, which a careless trim on
    // either path would lose.
    std::string picture = "@1F@ Title @4E@ warm \r\n@07@plain\r\n@70@  inverse  @02@green\r\n";
    write_bytes(folder.file("pic.txt"), picture);
    // The third run reads the pic.pvx of the second, so the order is fixed; ASSERT stops at the
    // first failed run, since comparing files that were not written would say nothing.
    ASSERT_EQ(run_binary({"pic.txt", "direct.txt"}, "", folder.path).exit_code, 0);
    ASSERT_EQ(run_binary({"pic.txt", "pic.pvx"}, "", folder.path).exit_code, 0);
    ASSERT_EQ(run_binary({"pic.pvx", "again.txt"}, "", folder.path).exit_code, 0);
    EXPECT_EQ(read_bytes(folder.file("again.txt")), read_bytes(folder.file("direct.txt")));
    // 2000 cells of two bytes are 4000 bytes, and the header makes up the other 10.
    EXPECT_EQ(read_bytes(folder.file("pic.pvx")).size(), 4010u);
}

TEST(WholeConversion, FilesAreOpenedUnderTheSpellingTyped) {
    TempFolder folder;
    write_bytes(folder.file("Mixed.Txt"), "@1F@AB\r\n");
    BinaryRun run = run_binary({"Mixed.Txt", "Out.Pvx"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(file_exists(folder.file("Out.Pvx")));
    // On a case-sensitive file system this tells a name kept as typed from one put into capitals
    // before the file is opened.
    EXPECT_FALSE(file_exists(folder.file("OUT.PVX")));
}

// (Targets that cannot be created or written are cases of
// BinaryWriteFaults.EachWriterFailsWithoutLosingAFile.)
TEST(WholeConversion, Failures) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    // Three bytes are fewer than the 10 of a whole header, so the file is refused as no display
    // file.
    write_bytes(folder.file("short.pvx"), "\xEA\x03\x50");
    // An empty display file is a failure with a message of its own, unlike an empty text source,
    // which the matrix converts to a cleared screen.
    write_bytes(folder.file("empty.pvx"), "");
    // 2001 characters are one more than the 2000 cells of the screen.
    write_bytes(folder.file("long.pvx"), display_file_of(std::string(2001, 'A'), 0x1F));
    struct {
        std::vector<std::string> arguments;
        std::string printed;
    } cases[] = {
        {{"missing.txt", "out.txt"}, "\nVORTANEX was unable to open the input file!\n"},
        {{"missing.pvx", "out.txt"}, "\nWOOF!  Can't open that puppy!"},
        {{"short.pvx", "out.txt"}, "\n This is NOT a valid Pelvaro v1.0 display file!\n"},
        {{"empty.pvx", "out.txt"}, "\nVORTANEX reports a memory allocation error!\n"},
        {{"long.pvx", "out.txt"}, "\nUnknown Pelvaro format!\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(run.output, c.printed) << c.arguments[0] << " " << c.arguments[1];
    }
    // One check after the loop serves all five cases, as each names the same target: a source that
    // fails must not leave a target behind.
    EXPECT_FALSE(file_exists(folder.file("out.txt")));
}

TEST(WholeShow, FormsAndFailures) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    write_bytes(folder.file("pic.pvx"), display_file_of("A", 0x1F));
    write_bytes(folder.file("empty.txt"), "");
    // Show mode takes one source and a switch, in either case of letter as /c and /M show. An
    // empty text fails here although it converts, and a folder given as source ends with 1 with or
    // without a switch, but prints its message only with one.
    struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string printed;
    } cases[] = {
        {{"pic.txt", "/c"}, 0, ""},
        {{"pic.pvx", "/M"}, 0, ""},
        {{"pic.txt", "/x"}, 1, ""},
        {{"empty.txt", "/c"}, 1, "\nVORTANEX reports error allocating memory!"},
        {{"missing.txt", "/m"}, 1, "\nVORTANEX was unable to open the input file!\n"},
        {{"."}, 1, ""},
        {{".", "/c"}, 1, "VORTANEX reports permission denied!\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments[0];
        EXPECT_EQ(run.output, c.printed) << c.arguments[0];
    }
}

// Lines "@1FLnn" to the last, each ended by CR LF.
std::string numbered_lines(int last) {
    std::string text;
    // Numbers are padded to two digits, so up to 99 each line has 9 bytes: 4 of colour code, 3 of
    // text and 2 of line end.
    for (int i = 1; i <= last; ++i)
        text += std::string("@1F@L") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return text;
}

// The colour-code text the writer gives for rows "Lfirst" to "Llast" drawn
// in 1F, each filled with spaces in 1F by its line end; the last row ends as
// `last_row_end` (its spaces, or a code for the trimmed blanks in 0F).
std::string numbered_rows_written(int first, int last, const std::string& last_row_end) {
    // The code stands once, at the start, because the writer gives a new one only where the colour
    // changes and all these rows are in 1F.
    std::string text = "@1F@";
    // Three characters and 77 spaces fill the 80 columns. The last row differs because the
    // source's final line end is not drawn and so does not fill it.
    for (int i = first; i <= last; ++i)
        text += std::string("L") + (i < 10 ? "0" : "") + std::to_string(i) +
                (i == last ? last_row_end : repeat_bytes(" ", 77)) + "\r\n";
    return text;
}

// The whole binary, headless: a colour-code text source of L bytes reaches the
// renderer without its last byte read, with one more byte left out of the
// drawing, and L - 2 taken as a signed 16-bit length.
TEST(ConversionModeBinary, WhatOfAColourCodeTextSourceIsDrawn) {
    // "@1F@ABC" has 7 bytes, of which 5 are drawn, leaving A alone. In the longest case 32769 - 2
    // = 32767, the largest signed 16-bit value; after the 4 bytes of code, 32763 letters make 409
    // full rows and 43 letters more. The bottom row is still expected full, because a scroll
    // leaves its old contents in place and the 43 letters overwrite only its start, just as L26
    // overwrites L25 in the case before.
    struct {
        const char* what;
        std::string source;
        std::string target;
    } cases[] = {
        {"a text without a final line end loses its last two characters", "@1F@ABC",
         "@1F@A@0F@\r\n" + repeat_bytes("\r\n", 24)},
        {"a directive cut by the last byte is drawn as characters", "@1F@X@BELL@",
         "@1F@X@BEL@0F@\r\n" + repeat_bytes("\r\n", 24)},
        {"a directive followed by a line end is taken", "@1F@X@BELL@\r\n",
         "@1F@X@0F@\r\n" + repeat_bytes("\r\n", 24)},
        {"25 lines ending in CR LF: no scroll, the last line end not drawn", numbered_lines(25),
         numbered_rows_written(1, 25, "@0F@")},
        {"26 lines ending in CR LF: one scroll, the bottom row keeps the fill of line 25",
         numbered_lines(26), numbered_rows_written(2, 26, repeat_bytes(" ", 77))},
        {"32769 bytes: 32767 are drawn", "@1F@" + repeat_bytes("A", 32769 - 4),
         "@1F@" + repeat_bytes(repeat_bytes("A", 80) + "\r\n", 25)},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("pic.txt"), c.source);
        BinaryRun run = run_binary({"pic.txt", "out.txt"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_EQ(read_bytes(folder.file("out.txt")), c.target) << c.what;
    }
}

// A name with ".PVX" anywhere in it is a display file, SCREEN.PVX included.
TEST(ConversionModeBinary, ANameHoldingPvxIsADisplayFileSource) {
    TempFolder folder;
    // Without the extension this word would mean the screen itself; with it, the file is read.
    write_bytes(folder.file("SCREEN.PVX"), display_file_of("A", 0x1F));
    // The folder's name alone holds ".pvx", so the plain text inside it is read as a display file
    // and refused for its missing header.
    ASSERT_EQ(::mkdir(folder.file("old.pvx").c_str(), 0755), 0);
    write_bytes(folder.file("old.pvx/pic.txt"), "@1F@AB\r\n");
    struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string printed;
        // Empty for the cases that fail, which relies on read_bytes giving an empty string when
        // out.txt does not exist.
        std::string target;
    } cases[] = {
        {{"SCREEN.PVX", "out.txt"}, 0, "", "@1F@A@07@\r\n" + repeat_bytes("\r\n", 24)},
        {{"screen.pvx", "out.txt"}, 1, "\nWOOF!  Can't open that puppy!", ""},
        {{"old.pvx/pic.txt", "out.txt"},
         1,
         "\n This is NOT a valid Pelvaro v1.0 display file!\n",
         ""},
    };
    // The target is removed before each run; otherwise the out.txt of the first, successful case
    // would still be there when the failing ones are checked.
    for (const auto& c : cases) {
        ::unlink(folder.file("out.txt").c_str());
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments[0];
        EXPECT_EQ(run.output, c.printed) << c.arguments[0];
        EXPECT_EQ(read_bytes(folder.file("out.txt")), c.target) << c.arguments[0];
    }
}

// Colour-code text sources of 32,770 to 65,534 bytes are drawn whole, not
// taken for a negative 16-bit length that draws nothing: the screen ends with
// the text's last lines.
TEST(ConversionModeBinary, LongColourCodeTextsAreDrawnWhole) {
    // 32770 - 2 = 32768 is the first length beyond a signed 16-bit number, and 65534 is the
    // longest text source accepted.
    for (size_t bytes : {size_t{32770}, size_t{40000}, size_t{65534}}) {
        std::string text = "@1F@";
        int lines = 0;
        // Each numbered line takes 80 bytes: 6 of number, 72 of x and 2 of line end. The loop
        // stops with 80 to 159 bytes left, so the END line always has room. For 32770 bytes that
        // is 408 lines and 126 bytes left, which become END, 121 times y and the line end.
        while (text.size() + 80 + 80 <= bytes) {
            char number[16];
            std::snprintf(number, sizeof number, "L%05d", ++lines);
            text += number + std::string(72, 'x') + "\r\n";
        }
        // The last line; its line end is not drawn, as the file's last two bytes never are.
        text += "END" + std::string(bytes - text.size() - 5, 'y') + "\r\n";
        ASSERT_EQ(text.size(), bytes);
        TempFolder folder;
        write_bytes(folder.file("pic.txt"), text);
        BinaryRun run = run_binary({"pic.txt", "out.txt"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << bytes;
        std::string written = read_bytes(folder.file("out.txt"));
        char last[16];
        std::snprintf(last, sizeof last, "L%05d", lines);
        // The line end in the search text ties the match to the start of a row; no colour code
        // comes between, as the colour stays 1F from row to row.
        size_t row_24 = written.find(std::string("\r\n") + last);
        EXPECT_NE(row_24, std::string::npos) << bytes << " bytes: no row " << last;
        // From that line end, 2 bytes of CR LF and 80 columns (78 characters and 2 blanks filled
        // in by the line end) lead to the next one, which must be followed by END. If the row was
        // not found, this check fails as well.
        EXPECT_EQ(written.find("\r\nEND", row_24), row_24 + 2 + 80) << bytes;
    }
}

} // namespace
