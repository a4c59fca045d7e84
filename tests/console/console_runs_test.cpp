// The console takes runs of glyphs and whole sequences at once: a write
// split anywhere draws what the whole write draws, and runs that reach the
// last column or the bottom row wrap and scroll as single glyphs do.
#include "console/console.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A fresh machine (its console draws on the screen).
void prepare_console(const MachineSetup& setup = MachineSetup{}) {
    prepare_test_machine(setup);
}

// Writes console output in pieces of the given sizes (the rest in one piece).
void write_in_pieces(const std::string& bytes, const std::vector<size_t>& sizes) {
    size_t at = 0;
    for (size_t size : sizes) {
        if (at >= bytes.size()) break;
        size_t n = std::min(size, bytes.size() - at);
        write_console(bytes.data() + at, n);
        at += n;
    }
    if (at < bytes.size()) write_console(bytes.data() + at, bytes.size() - at);
}

// The whole screen and cursor, to compare two runs.
struct ScreenState {
    std::vector<uint8_t> cells;
    int cursor_column;
    int cursor_row;
    size_t events;
    bool ice_colours;
    bool operator==(const ScreenState&) const = default;
};

ScreenState screen_state() {
    return ScreenState{std::vector<uint8_t>(screen_buffer(), screen_buffer() + 2 * screen_cells()),
                       machine.cursor_column, machine.cursor_row, test_run.events.size(),
                       console_ice_colours()};
}

// Output that takes every path of the console: glyph runs that wrap and
// scroll, sequences with and without parameters, sequences ended unused by a
// control byte or an ESC, more parameters than a sequence read in one go
// holds, quoted strings, TAB, BEL, BS, wrapping off and on, iCE colours.
std::string mixed_output() {
    std::string out = "\x1b[2J\x1b[1;33;44mHello\tworld\x1b[s\x1b[10;70H";
    out += std::string(100, 'x');                   // past the last column
    out += "\x1b[0m\x1b[u\x1b[3Cab\bc\a\x1b[7l";    // wrapping off
    out += std::string(90, 'y') + "\x1b[7h\r\n";    // wrapping on again
    out += "\x1b[1;\r2;3\x1b[5;40Hz\x1b[?7;=1m";    // a CR ends a sequence, so does an ESC
    out += "\x1b[25;1H" + std::string(250, 'w');    // the bottom row: three scrolls
    out += "\x1bX\x1b\x1b[A\x1b[2;2H\x1b[12Z\x1b["; // ESC without [, ESC ESC, an unknown final byte
    for (int row = 0; row < 30; ++row)
        out += "line " + std::to_string(row) + "\x1b[" + std::to_string(30 + row % 8) + "m\n";
    // 17 parameters, a value kept modulo 256 (286 is 30), then 70 parameters;
    // iCE colours, a key reassignment whose quoted string holds a ';', a CR
    // and an ESC, a cursor report, and a sequence that an ESC ends.
    out += "\x1b[0;1;2;3;4;5;6;9;10;11;12;13;14;15;16;3;7mq\x1b[286mr\x1b[K";
    for (int parameter = 0; parameter < 70; ++parameter)
        out += (parameter == 0 ? "\x1b[" : ";") + std::to_string(30 + parameter % 18);
    out += "ms\x1b[?33h\x1b[0;68;\"d;i\rr\x1b[m\";13pt\x1b[6n\x1b[1\x1b[u";
    return out;
}

} // namespace

TEST(ConsoleRuns, AWriteSplitAnywhereDrawsWhatTheWholeWriteDraws) {
    std::string out = mixed_output();
    prepare_console();
    write_in_pieces(out, {});
    ScreenState whole = screen_state();
    EXPECT_EQ(test_run.events.size(), 3U) << "one bell: a tone, its wait and its end";

    prepare_console();
    write_in_pieces(out, std::vector<size_t>(out.size(), 1)); // byte by byte
    EXPECT_EQ(screen_state(), whole) << "byte by byte";

    std::mt19937 random(14);
    for (int round = 0; round < 20; ++round) {
        std::vector<size_t> sizes;
        for (size_t total = 0; total < out.size(); total += sizes.back())
            sizes.push_back(1 + random() % 12);
        prepare_console();
        write_in_pieces(out, sizes);
        ASSERT_EQ(screen_state(), whole) << "round " << round;
    }
}

TEST(ConsoleRuns, ARunOfGlyphsWrapsAndScrollsAsSingleGlyphsDo) {
    MachineSetup setup;
    setup.rows = 3;
    setup.columns = 10;
    setup.cursor_column = 8;
    setup.cursor_row = 2;
    prepare_console(setup);
    write_console("abcdefghijklmnop", 16); // 3 cells on row 2, then row 3, then a scroll
    EXPECT_SCREEN({.characters = {"       abc", "defghijklm", "nop"}});
    EXPECT_EQ(machine.cursor_column, 4);
    EXPECT_EQ(machine.cursor_row, 3);

    write_console("\x1b[7lQRSTUVWXYZ", 14); // wrapping off: the last column is overwritten
    EXPECT_SCREEN({.characters = {"       abc", "defghijklm", "nopQRSTUVZ"}});
    EXPECT_EQ(machine.cursor_column, 10);
    EXPECT_EQ(machine.cursor_row, 3);
}

TEST(ConsoleRuns, TheCursorMovesOnlyWhenTheWriteMovesIt) {
    // A write that draws nothing and moves nothing leaves the cursor alone,
    // even where it stands off the screen.
    MachineSetup setup;
    setup.cursor_column = 81;
    setup.cursor_row = 26;
    prepare_console(setup);
    write_console("\x1b[m\x1b[s", 6);
    EXPECT_EQ(machine.cursor_column, 81);
    EXPECT_EQ(machine.cursor_row, 26);
    write_console("\x1b[3;4H", 6);
    EXPECT_EQ(machine.cursor_column, 4);
    EXPECT_EQ(machine.cursor_row, 3);
}

// A console is a value that draws on the screen it is given: two consoles
// draw two pictures at once, each keeping its own pen, wrap and sequence
// begun, and neither touches the machine.
TEST(ConsoleRuns, TwoConsolesDrawTwoPicturesOnScreensOfTheirOwn) {
    prepare_console();
    std::vector<uint8_t> machine_before(screen_buffer(), screen_buffer() + 2 * screen_cells());
    std::vector<uint8_t> wide(2 * 3 * 120, 0);
    std::vector<uint8_t> small(2 * 2 * 4, 0);
    KeptRows kept;
    TrueColourCells colours;
    TextScreen wide_screen{ScreenView{wide.data(), 3, 120, nullptr}, 1, 1, &colours, nullptr};
    TextScreen small_screen{ScreenView{small.data(), 2, 4, nullptr}, 1, 1, nullptr, &kept};
    DosConsole first;
    DosConsole second;
    auto write = [](DosConsole& console, TextScreen& screen, const std::string& bytes) {
        write_dos_console(console, screen, bytes.data(), bytes.size());
    };
    write(first, wide_screen, "\x1b[1;31m\x1b[2;100H\x1b[38;2;1;2;");
    write(second, small_screen, "\x1b[44mabcdefghij");
    write(first, wide_screen, "3mW");
    write(second, small_screen, "k\x1b[1");
    write(first, wide_screen, "X");
    write(second, small_screen, "mZ");
    EXPECT_EQ(wide[2 * (120 + 99)], 'W');
    EXPECT_EQ(wide[2 * (120 + 99) + 1], 0x00); // 010203: nearest to black
    EXPECT_EQ(wide[2 * (120 + 100) + 1], 0x00);
    EXPECT_TRUE(colours[120 + 99].has_foreground);
    EXPECT_FALSE(colours[120 + 99].has_background);
    EXPECT_EQ(wide_screen.cursor_column, 102);
    // abcd and efgh scrolled off the top; Z in the last column wrapped.
    EXPECT_EQ(std::string(small.begin(), small.end()), "i\x17j\x17k\x17Z\x1F \x1F \x1F \x1F \x1F");
    EXPECT_EQ(std::string(kept.cells.begin(), kept.cells.end()), "a\x17"
                                                                 "b\x17"
                                                                 "c\x17"
                                                                 "d\x17"
                                                                 "e\x17"
                                                                 "f\x17"
                                                                 "g\x17"
                                                                 "h\x17");
    EXPECT_EQ(std::vector<uint8_t>(screen_buffer(), screen_buffer() + 2 * screen_cells()),
              machine_before);
    EXPECT_FALSE(console_asks_ice_colours(first));
}

// A parameter is read modulo 256 on a screen whose columns and rows fit in 8
// bits, as the PC's driver read it, and whole on a larger one, so that its
// every column and row can be reached.
TEST(ConsoleRuns, ParametersReachEveryCellOfAScreenLargerThan255) {
    const struct {
        const char* what;
        size_t columns;
        size_t rows;
        std::string bytes;
        int column;
        int row;
    } cases[] = {
        {"255 columns: 300 is 44", 255, 2, "\x1b[1;300H", 44, 1},
        {"255 columns: 300 forward is 44", 255, 2, "\x1b[300C", 45, 1},
        {"256 columns: 300 is past the last column", 256, 2, "\x1b[1;300H", 256, 1},
        {"300 columns: column 290", 300, 2, "\x1b[2;290H", 290, 2},
        {"300 columns: 280 forward, then 258 back", 300, 2, "\x1b[280C\x1b[258D", 23, 1},
        {"300 rows: row 280, split across writes", 40, 300, "\x1b[28|0;5H", 5, 280},
        {"300 rows: 290 down from row 1, then 270 up", 40, 300, "\x1b[290B\x1b[270A", 1, 21},
        {"300 rows: a row past the bottom ignores the sequence", 40, 300, "\x1b[301;5H", 1, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> cells(2 * c.columns * c.rows, 0);
        TextScreen screen{ScreenView{cells.data(), c.rows, c.columns, nullptr}, 1, 1, nullptr,
                          nullptr};
        DosConsole console;
        size_t split = c.bytes.find('|');
        std::string first = c.bytes.substr(0, split);
        std::string rest = split == std::string::npos ? "" : c.bytes.substr(split + 1);
        write_dos_console(console, screen, first.data(), first.size());
        write_dos_console(console, screen, rest.data(), rest.size());
        EXPECT_EQ(screen.cursor_column, c.column) << c.what;
        EXPECT_EQ(screen.cursor_row, c.row) << c.what;
    }
    // PabloDraw's colour on a wide screen: a level above 255 is 255.
    std::vector<uint8_t> cells(2 * 300, 0);
    TrueColourCells colours;
    TextScreen screen{ScreenView{cells.data(), 1, 300, nullptr}, 1, 1, &colours, nullptr};
    DosConsole console;
    const std::string bytes = "\x1b[1;300;128;0tX";
    write_dos_console(console, screen, bytes.data(), bytes.size());
    ASSERT_TRUE(colours[0].has_foreground);
    EXPECT_EQ(colours[0].foreground.red, 255);
    EXPECT_EQ(colours[0].foreground.green, 128);
    EXPECT_EQ(colours[0].foreground.blue, 0);
}

// The look for today's colour codes in a text, before it is drawn: each
// ESC [ sequence read as the pen reads it, the bytes between sequences and a
// sequence cut short or overlong passed over.
TEST(TodaysColourCodes, AreFoundWhereverTheyStand) {
    const struct {
        const char* what;
        std::string text;
        bool found;
    } cases[] = {
        {"the PC's colours alone", "\x1b[0;1;31;44mA\x1b[5;37m\x1b[K", false},
        {"a colour of 256", "art \x1b[38;5;202mA", true},
        {"a background of 24 bits", "\x1b[48;2;1;2;3mA", true},
        {"a bright foreground", "\x1b[1;93mA", true},
        {"a bright background", "\x1b[107mA", true},
        {"PabloDraw's colour", "\x1b[1;255;0;0tA", true},
        {"38 without a colour after it", "\x1b[38mA", false},
        {"a number that wraps to 38 (294)", "\x1b[294;5;202mA", true},
        {"not an SGR", "\x1b[93H", false},
        {"a sequence cut short by the next", "\x1b[1\x1b[91mA", true},
        {"a sequence with too many numbers, then one of today's",
         "\x1b[" + std::string(40, '1').insert(1, ";1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1") +
             "m\x1b[92m",
         true},
        {"today's code at the very end, with no final byte", "A\x1b[38;5;1", false},
        {"ESC [ at the very end", "A\x1b[", false},
        {"an ESC without [ before one of today's", "\x1b\x1b[91m", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holds_todays_colour_codes(reinterpret_cast<const uint8_t*>(c.text.data()),
                                            c.text.size()),
                  c.found)
            << c.what;
}
