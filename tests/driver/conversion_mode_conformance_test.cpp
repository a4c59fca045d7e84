// Conversion mode on displays and text modes the headless binary never has:
// a monochrome adapter, 50 rows, 132 columns.
#include "display/display_file.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string HEADER = display_header();

MachineSetup with_display(uint16_t equipment, uint8_t rows, uint8_t columns) {
    MachineSetup setup;
    setup.equipment_word = equipment;
    setup.rows = rows;
    setup.columns = columns;
    return setup;
}

struct ConversionCase {
    const char* what;
    MachineSetup setup;
    std::vector<std::string> users_rows; // the user's screen, in attribute 07
    std::string source_name;
    std::string source_bytes; // not written for SCREEN
    std::string target_name;
    std::string target_bytes;
};

TEST(ConversionModeDisplays, SourcesAndTargetsOnOtherDisplays) {
    const MachineSetup monochrome = with_display(0x0030, 25, 80);
    const MachineSetup fifty_rows = with_display(0x0020, 50, 80);
    const MachineSetup wide = with_display(0x0020, 25, 132);
    std::string wide_top_row = repeat_bytes("a", 80) + repeat_bytes("b", 52);
    ConversionCase cases[] = {
        {"monochrome: a display-file source is drawn in attribute 7",
         monochrome,
         {},
         "pic.pvx",
         HEADER + "A\x1F" + "B\x4E",
         "out.txt",
         "@07@AB\r\n" + repeat_bytes("\r\n", 24)},
        {"monochrome: a colour-code text source keeps its colours",
         monochrome,
         {},
         "pic.txt",
         "@1F@AB\r\n",
         "out.txt",
         "@1F@AB@0F@\r\n" + repeat_bytes("\r\n", 24)},
        {"fifty rows: all fifty go to colour-code text",
         fifty_rows,
         {"top", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",      "",
          "",    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",      "",
          "",    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "bottom"},
         "SCREEN",
         "",
         "out.txt",
         "@07@top\r\n" + repeat_bytes("\r\n", 48) + "bottom\r\n"},
        {"fifty rows: a display file holds the top 25 rows only",
         fifty_rows,
         {"top"},
         "SCREEN",
         "",
         "out.pvx",
         display_file_of("top" + std::string(1997, ' '), 0x07)},
        {"132 columns: the writer's rows are runs of 80 cells",
         wide,
         {wide_top_row, "second"},
         "SCREEN",
         "",
         "out.txt",
         "@07@" + repeat_bytes("a", 80) + "\r\n" + repeat_bytes("b", 52) + "second\r\n" +
             repeat_bytes("\r\n", 23)},
    };
    for (const ConversionCase& c : cases) {
        TempFolder folder;
        prepare_test_machine(c.setup);
        draw_rows(c.users_rows, 0x07);
        if (c.source_name != "SCREEN") write_bytes(c.source_name, c.source_bytes);
        EXPECT_EQ(run_program({c.source_name, c.target_name}), 0) << c.what;
        EXPECT_EQ(read_bytes(c.target_name), c.target_bytes) << c.what;
    }
}

} // namespace

namespace {

// Lines "@1FLnn" to the last, each ended by CR LF.
std::string numbered_lines(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i)
        text += std::string("@1F@L") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return text;
}

// The colour-code text the writer gives for rows "Lfirst" to "Llast" drawn
// in 1F, each filled with spaces in 1F by its line end; the last row ends as
// `last_row_end` (its spaces, or a code for the trimmed blanks in 0F).
std::string numbered_rows_written(int first, int last, const std::string& last_row_end) {
    std::string text = "@1F@";
    for (int i = first; i <= last; ++i)
        text += std::string("L") + (i < 10 ? "0" : "") + std::to_string(i) +
                (i == last ? last_row_end : repeat_bytes(" ", 77)) + "\r\n";
    return text;
}

// The whole binary, headless: a colour-code text source of L bytes reaches the
// renderer without its last byte read, with one more byte left out of the
// drawing, and L - 2 taken as a signed 16-bit length.
TEST(ConversionModeBinary, WhatOfAColourCodeTextSourceIsDrawn) {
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
        {"40000 bytes: a length of 32768 or more draws nothing",
         "@1F@" + repeat_bytes("A", 40000 - 4), "@0F@\r\n" + repeat_bytes("\r\n", 24)},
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

} // namespace

namespace {

// A name with ".PVX" anywhere in it is a display file, SCREEN.PVX included.
TEST(ConversionModeBinary, ANameHoldingPvxIsADisplayFileSource) {
    TempFolder folder;
    write_bytes(folder.file("SCREEN.PVX"), display_file_of("A", 0x1F));
    ASSERT_EQ(::mkdir(folder.file("old.pvx").c_str(), 0755), 0);
    write_bytes(folder.file("old.pvx/pic.txt"), "@1F@AB\r\n");
    struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string printed;
        std::string target;
    } cases[] = {
        {{"SCREEN.PVX", "out.txt"}, 0, "", "@1F@A@07@\r\n" + repeat_bytes("\r\n", 24)},
        {{"screen.pvx", "out.txt"}, 1, "\nWOOF!  Can't open that puppy!", ""},
        {{"old.pvx/pic.txt", "out.txt"},
         1,
         "\n This is NOT a valid Pelvaro v1.0 display file!\n",
         ""},
    };
    for (const auto& c : cases) {
        ::unlink(folder.file("out.txt").c_str());
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments[0];
        EXPECT_EQ(run.output, c.printed) << c.arguments[0];
        EXPECT_EQ(read_bytes(folder.file("out.txt")), c.target) << c.arguments[0];
    }
}

} // namespace
