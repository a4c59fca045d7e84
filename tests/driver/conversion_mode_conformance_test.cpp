// Conversion mode on displays and text modes the headless binary never has:
// a monochrome adapter, 50 rows, 132 columns.
#include "display/display_file.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string HEADER(reinterpret_cast<const char*>(DISPLAY_HEADER), DISPLAY_HEADER_BYTES);

// count copies of a piece of bytes.
std::string repeat(const std::string& piece, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += piece;
    return bytes;
}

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
    std::string wide_top_row = repeat("a", 80) + repeat("b", 52);
    ConversionCase cases[] = {
        {"monochrome: a display-file source is drawn in attribute 7",
         monochrome,
         {},
         "pic.pvx",
         HEADER + "A\x1F" + "B\x4E",
         "out.txt",
         "@07@AB\r\n" + repeat("\r\n", 24)},
        {"monochrome: a colour-code text source keeps its colours",
         monochrome,
         {},
         "pic.txt",
         "@1F@AB\r\n",
         "out.txt",
         "@1F@AB@0F@\r\n" + repeat("\r\n", 24)},
        {"fifty rows: all fifty go to colour-code text",
         fifty_rows,
         {"top", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
          "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
          "", "", "", "", "", "bottom"},
         "SCREEN",
         "",
         "out.txt",
         "@07@top\r\n" + repeat("\r\n", 48) + "bottom\r\n"},
        {"fifty rows: a display file holds the top 25 rows only",
         fifty_rows,
         {"top"},
         "SCREEN",
         "",
         "out.pvx",
         HEADER + "t\x07o\x07p\x07" + repeat(" \x07", 1997)},
        {"132 columns: the writer's rows are runs of 80 cells",
         wide,
         {wide_top_row, "second"},
         "SCREEN",
         "",
         "out.txt",
         "@07@" + repeat("a", 80) + "\r\n" + repeat("b", 52) + "second\r\n" +
             repeat("\r\n", 23)},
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
