// The tmux pane reader: the text and colours that tmux captures of a pane,
// turned into the cells that the machine starts with. Wide glyphs take two
// cells, combining marks and joiners none, as tmux lays the pane out.
#include "support/memory_terminal.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"
#include "terminal/pane_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pane of 80 x 25 that shows these lines, the cursor below them.
TmuxPane pane_of(const std::vector<std::string>& lines) {
    TmuxPane pane;
    pane.rows = 25;
    pane.columns = 80;
    // Rows count from 0 here, so the number of lines is the row just below the last one: two lines
    // put the cursor on row 2.
    pane.cursor_row = static_cast<int>(lines.size());
    pane.lines = lines;
    return pane;
}

// Starts the machine on a memory terminal that is this tmux pane.
void open_on_pane(const TmuxPane& pane) {
    // Tests call this repeatedly, so each opening first lets go of the terminal of the one before.
    prepare_test_machine();
    MemoryTerminal terminal;
    terminal.in_tmux = true;
    terminal.tmux_pane = pane;
    open_memory_terminal(terminal);
}

struct PaneCells : ::testing::Test {
    void TearDown() override { prepare_test_machine(); } // lets go of the memory terminal
};

} // namespace

TEST_F(PaneCells, EachGlyphTakesTheCellsThatTmuxGivesIt) {
    // Attribute 0x04 is red on black. 0x1E is what the sequence 1;33;44 must give: ANSI yellow is
    // PC colour 6, bold adds 8, and blue is background 1.
    const Legend legend = legend_with({{'r', 0x04}, {'y', 0x1E}});
    const struct {
        const char* what;
        // Many lines end in a bar because its column shows how many cells the glyphs before it
        // took: in "한Ａ|" two wide glyphs take four cells, so the bar is in the fifth.
        std::string line;
        std::string characters;
        std::string attributes;
    } cases[] = {
        {"colours", "\x1b[1;33;44mYELLOW\x1b[0m plain", "YELLOW plain", "yyyyyy......"},
        {"CJK: the second cell of each a blank", "中中中中|", "? ? ? ? |", "........."},
        {"a wide glyph in colour: its blank in its colours", "\x1b[31m中\x1b[0mx", "? x", "rr."},
        {"an emoji", "😀x|", "? x|", "...."},
        {"Hangul and a full-width letter", "한Ａ|", "? ? |", "....."},
        {"an emoji joined to another", "👨\u200d👩|", "? |", "..."},
        {"a skin tone: a glyph of its own", "👍🏽|", "? ? |", "....."},
        {"a combining accent that the code page has on its letter", "e\u0301t\u00e9|", "été|",
         "...."},
        {"a combining accent in colour", "\x1b[31me\u0301\x1b[0mx", "éx", "r."},
        {"a combining accent that the code page lacks on its letter", "q\u0301|", "q|", ".."},
        {"a combining accent on a wide glyph", "中\u0301|", "? |", "..."},
        {"a combining accent with no glyph before it", "\u0301x|", "x|", ".."},
        {"a variation selector", "♥\ufe0f|", "♥|", ".."},
        {"a wide glyph in the last column", std::string(79, 'x') + "中", std::string(79, 'x') + "?",
         ""},
    };
    for (const auto& c : cases) {
        // The second line catches cells that spill over. After 79 letters a wide glyph has one
        // cell left, so it shows only its question mark and "next row" must stay whole.
        open_on_pane(pane_of({c.line, "next row"}));
        EXPECT_SCREEN({.first_row = 1,
                       .characters = {c.characters, "next row"},
                       .attributes = {c.attributes},
                       .legend = legend})
            << c.what;
    }
}

TEST_F(PaneCells, APaneSmallerOrLargerThanTheScreenFillsWhatBothReach) {
    // The blue background is never reset, so it carries over to the second line, where c and d
    // also get 0x17. Cells that no line reaches still get 0x07.
    TmuxPane small = pane_of({"\x1b[44mab", "cd"});
    small.rows = 3;
    small.columns = 4;
    small.cursor_row = 1;
    small.cursor_column = 2;
    ScreenCells grid = decode_pane_cells(small);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.cursor_row, 1);
    EXPECT_EQ(grid.cursor_column, 2);
    // The lines' cells, then blanks in attribute 7 where no line reaches.
    const std::vector<uint8_t> cells = {'a', 0x17, 'b', 0x17, ' ', 0x07, ' ', 0x07,
                                        'c', 0x17, 'd', 0x17, ' ', 0x07, ' ', 0x07,
                                        ' ', 0x07, ' ', 0x07, ' ', 0x07, ' ', 0x07};
    // Comparing the whole vector also checks its size: 3 rows of 4 cells at 2 bytes each, 24
    // bytes.
    EXPECT_EQ(grid.cells, cells);

    TmuxPane wide = pane_of({std::string(100, 'w') + "|"});
    wide.rows = 300;
    wide.columns = 300;
    grid = decode_pane_cells(wide);
    EXPECT_EQ(grid.rows, 255) << "no more rows than a text mode has";
    EXPECT_EQ(grid.columns, 255);
    // A cell is its character byte, then its attribute byte, so the bar in column 100 of the first
    // row is at byte 200.
    EXPECT_EQ(grid.cells[2 * 100], '|');
    open_on_pane(wide);
    // The machine's row ends after 80 cells. The other 20 letters and the bar are cut off, not
    // wrapped, so the second row is empty.
    EXPECT_SCREEN({.characters = {std::string(80, 'w'), ""}});
}

TEST_F(PaneCells, EitherReaderGivesTheMachineTheSameCells) {
    // A Linux console's screen device and a tmux pane that show the same.
    MemoryTerminal console;
    console.has_console_screen = true;
    console.console_screen.rows = 25;
    console.console_screen.columns = 80;
    console.console_screen.cursor_row = 2;
    console.console_screen.cursor_column = 3;
    console.console_screen.cells.resize(2 * 25 * 80);
    // The resize leaves zero bytes, but the pane reader gives blanks in 0x07 where no line
    // reaches, so the console's cells must be filled alike before the two are compared.
    for (size_t cell = 0; cell < 25 * 80; ++cell) {
        console.console_screen.cells[2 * cell] = ' ';
        console.console_screen.cells[2 * cell + 1] = 0x07;
    }
    const std::string top = "YELLOW ON BLUE";
    for (size_t k = 0; k < top.size(); ++k) {
        console.console_screen.cells[2 * k] = static_cast<uint8_t>(top[k]);
        console.console_screen.cells[2 * k + 1] = 0x1E;
    }
    console.console_screen.cells[2 * 80] = 0x82; // é
    console.console_screen.cells[2 * 81] = '?';  // a wide glyph's two cells
    console.console_screen.cells[2 * 82] = ' ';
    // The letter and its combining accent must become the single code page character 0x82 that the
    // console's cells hold.
    TmuxPane pane = pane_of({"\x1b[1;33;44mYELLOW ON BLUE\x1b[0m", "e\u0301中"});
    pane.cursor_row = 2;
    pane.cursor_column = 3;

    prepare_test_machine();
    open_memory_terminal(console);
    // Copied now, because opening the pane below refills the same screen buffer.
    const std::vector<uint8_t> from_console(screen_buffer(), screen_buffer() + 2 * screen_cells());
    const ScreenGeometry console_geometry = get_screen_geometry();
    open_on_pane(pane);
    const std::vector<uint8_t> from_pane(screen_buffer(), screen_buffer() + 2 * screen_cells());
    const ScreenGeometry pane_geometry = get_screen_geometry();
    EXPECT_EQ(from_pane, from_console);
    EXPECT_EQ(pane_geometry.cursor_row, console_geometry.cursor_row);
    EXPECT_EQ(pane_geometry.cursor_column, console_geometry.cursor_column);
    EXPECT_TRUE(start_screen_known());

    // SCREEN is what the pane showed.
    TempFolder folder;
    EXPECT_EQ(run_program({"SCREEN", "shot.pvx"}), 0);
    const std::string shot = read_bytes("shot.pvx");
    // 10 bytes come before the cells, then 80 x 25 cells of 2 bytes: 4010. An assertion, since the
    // substr calls below need those bytes to be there.
    ASSERT_EQ(shot.size(), 4010u);
    // The literal is split because E is a hexadecimal digit and would be read as part of the
    // escape before it.
    EXPECT_EQ(shot.substr(10, 4), "Y\x1e"
                                  "E\x1e");
    EXPECT_EQ(shot.substr(10 + 2 * 80, 6), "\x82\x07?\x07 \x07");
}
