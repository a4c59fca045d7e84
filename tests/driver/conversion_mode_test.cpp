// Conversion mode: sources, targets, the line count, every refusal, and
// displays and text modes that the headless binary never has (a monochrome
// adapter, 50 rows, 132 columns).
#include "driver/conversion_mode.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

namespace {

// Sources built by hand start with these bytes; the cells follow as pairs, the character first and
// then its attribute, as in "A\x1F".
const std::string HEADER = display_header();

TEST(ChooseLineCount, LowEightBitsClampedToTheRows) {
    // The number is cut to its low eight bits first, and only then held against the rows. 266 is
    // 256 + 10 and gives 10, -246 + 256 gives 10 too, and 4294967306 is 2^32 + 10. 256 leaves 0,
    // which means the whole screen, as do an absent, empty or wordy argument. -1 becomes 255 and
    // 99 stays 99, both above 25, so they give 25.
    struct {
        const char* argument;
        uint8_t rows;
    } cases[] = {{nullptr, 25}, {"0", 25},  {"abc", 25}, {"256", 25},  {"-1", 25},
                 {"99", 25},    {"10", 10}, {"266", 10}, {"-246", 10}, {"300", 25},
                 {"  +7x", 7},  {"25", 25}, {"1", 1},    {"", 25},     {"4294967306", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(choose_line_count(c.argument, 25), c.rows)
            << (c.argument != nullptr ? c.argument : "(absent)");
    // On 25 rows the same 300 gives 25, since 44 is clamped; 50 rows leave the 44 to be seen.
    EXPECT_EQ(choose_line_count("300", 50), 44) << "300 is 44 in eight bits";
}

// (A source that cannot be opened, and the text buffer that cannot be had,
// are cases of the fault tests: OpenFaults.EveryConditionForEveryReader and
// AllocationFaults.EachAllocationInTurn.)
TEST(ConversionMode, TextSourceRefusals) {
    // Two neighbouring lengths with different refusals: 65,536 bytes fail the size check, while
    // 65,535 pass it and fail when the buffer is asked for.
    struct {
        const char* what;
        std::string bytes; // the source file's content
        std::string printed;
    } cases[] = {
        {"65536 bytes", std::string(65536, 'x'), "\nVORTANEX reports your file is too large!\n"},
        {"65535 bytes, too large for the buffer", std::string(65535, 'x'),
         "\nVORTANEX was unable to allocate memory!\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("src.txt"), c.bytes);
        prepare_users_screen();
        EXPECT_EQ(run_program({"src.txt", "out.txt"}), 1) << c.what;
        EXPECT_EQ(test_run.console_output, c.printed) << c.what;
        // A refusal leaves the screen and the cursor as the user had them, and makes no target.
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.what;
        EXPECT_EQ(machine.cursor_row, 4) << c.what;
        EXPECT_FALSE(file_exists(folder.file("out.txt"))) << c.what;
    }
}

// In the PC's equipment word bits 4 and 5 tell the display: 0x0030 is monochrome, 0x0020 is colour
// with 80 columns. The other fields keep the defaults of MachineSetup.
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
    // The 132 cells of this row are read as 80 and 52. The writer's second line therefore takes
    // the 52 b's and goes on into the next screen row, giving "second" straight after them.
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
        // The rows are drawn after the machine is set up with its own size and before the program
        // runs, because a SCREEN source is read from them.
        draw_rows(c.users_rows, 0x07);
        if (c.source_name != "SCREEN") write_bytes(c.source_name, c.source_bytes);
        EXPECT_EQ(run_program({c.source_name, c.target_name}), 0) << c.what;
        EXPECT_EQ(read_bytes(c.target_name), c.target_bytes) << c.what;
    }
}

} // namespace
