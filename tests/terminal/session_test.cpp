// The terminal layer on a terminal held in memory: when it takes the terminal
// over, what it gives back, where messages land and what a picture leaves.
#include "support/memory_terminal.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

namespace {

constexpr char ENTER_SCREEN[] = "\x1b[?1049h";

// The user's screen before the program runs: a few lines and the cursor on the
// row below them, as a shell leaves it.
const std::vector<std::string> USER_ROWS = {"$ ls", "notes.txt  pic.pvx", "$ vortanex"};

struct TerminalLayer : ::testing::Test {
    MemoryTerminal& memory = memory_terminal;
    TerminalModel model{25, 80};
    TempFolder folder;

    // Opens the memory terminal with the user's rows shown and the cursor below
    // them; with console_columns, a Linux console in a text mode that wide.
    void open(int rows = 25, int columns = 80, int cursor_row = 4, int console_columns = 0) {
        prepare_test_machine();
        machine.stand_ins.read_key = nullptr; // keys come from the terminal
        MemoryTerminal terminal;
        terminal.rows = rows;
        terminal.columns = columns;
        terminal.cursor_row = cursor_row;
        terminal.cursor_column = 1;
        terminal.keys = "x";
        if (console_columns > 0) {
            terminal.has_console_screen = true;
            terminal.console_screen.rows = rows;
            terminal.console_screen.columns = console_columns;
            terminal.console_screen.cursor_row = cursor_row - 1;
            terminal.console_screen.cells.assign(static_cast<size_t>(2 * rows * console_columns),
                                                 0x07);
            for (size_t cell = 0; cell < terminal.console_screen.cells.size(); cell += 2)
                terminal.console_screen.cells[cell] = ' ';
        }
        model = TerminalModel(rows, columns);
        std::string shown;
        for (const std::string& row : USER_ROWS)
            shown += row + "\r\n";
        model.feed(shown);
        model.row = cursor_row - 1;
        open_memory_terminal(terminal);
    }
    void TearDown() override { prepare_test_machine(); } // lets go of the memory terminal
    std::vector<std::string> normal_rows(int count) { return model.text_rows(0, count, false); }
};

} // namespace

TEST_F(TerminalLayer, HelpModeTakesTheTerminalOverAndGivesTheUserScreenBack) {
    open();
    EXPECT_EQ(run_program({}), 1);
    model.feed(memory.output);
    EXPECT_TRUE(model.faults.empty()) << model.faults[0];
    EXPECT_EQ(memory.output.rfind(ENTER_SCREEN, 0), 0u); // taken over before anything else
    EXPECT_FALSE(model.on_alternate);
    EXPECT_TRUE(model.cursor_visible);
    EXPECT_EQ(normal_rows(5),
              (std::vector<std::string>{"$ ls", "notes.txt  pic.pvx", "$ vortanex", "", ""}));
    // The cursor is back where it stood at start, for the shell's next prompt.
    EXPECT_EQ(model.row, 3);
    EXPECT_EQ(model.column, 0);
    EXPECT_TRUE(memory.keys.empty()); // the key came from the terminal
}

TEST_F(TerminalLayer, RefusalsBeforeAnythingIsShownStayOnTheNormalScreen) {
    struct Case {
        int console_columns; // 0: not a Linux console
        std::vector<std::string> arguments;
        int exit_code;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {40, {}, 0, {"$ vortanex", "", "VORTANEX refuses to run in 40 column", "mode!", ""}},
        {0,
         {"pic.pvx", "PIC.PVX"},
         1,
         {"$ vortanex", "", "VORTANEX refuses to overwrite your original file!", "", ""}},
        {0,
         {"GAME.EXE"},
         1,
         {"$ vortanex", "", "VORTANEX refuses to use, create, or mess with \"GAME.EXE\"!", "", ""}},
    };
    for (const Case& c : cases) {
        open(25, 80, 4, c.console_columns);
        EXPECT_EQ(run_program(c.arguments), c.exit_code);
        EXPECT_EQ(memory.output.find('\x1b'), std::string::npos)
            << memory.output; // no sequence at all
        model.feed(memory.output);
        EXPECT_EQ(model.text_rows(2, 5, false), c.rows);
    }
}

TEST_F(TerminalLayer, MessagesAfterTheGiveBackStartOnTheRowOfTheStartCursor) {
    open(25, 80, 12);
    write_bytes("empty.txt", "");
    EXPECT_EQ(run_program({"empty.txt", "/c"}), 1);
    model.feed(memory.output);
    EXPECT_TRUE(model.faults.empty());
    EXPECT_FALSE(model.on_alternate);
    EXPECT_EQ(
        model.text_rows(0, 13, false),
        (std::vector<std::string>{"$ ls", "notes.txt  pic.pvx", "$ vortanex", "", "", "", "", "",
                                  "", "", "", "VORTANEX reports error allocating memory!", ""}));
}

TEST_F(TerminalLayer, AnsiTextIsDrawnOnTheAlternateScreenOnly) {
    open();
    write_bytes("art.ans", "\x1b[2JArt on the screen\r\nsecond line\r\n!");
    EXPECT_EQ(run_program({"art.ans", "OUT.TXT"}), 0);
    model.feed(memory.output);
    EXPECT_TRUE(model.faults.empty()) << model.faults[0];
    EXPECT_NE(memory.output.find(ENTER_SCREEN), std::string::npos);
    EXPECT_EQ(memory.output.find("\x1b[2J"),
              std::string::npos); // the file's own sequences never pass
    EXPECT_EQ(normal_rows(4),
              (std::vector<std::string>{"$ ls", "notes.txt  pic.pvx", "$ vortanex", ""}));
    EXPECT_EQ(model.row, 3);
}

TEST_F(TerminalLayer, APictureNeverGivenBackStaysOnTheNormalScreen) {
    struct Case {
        int terminal_rows;
        int cursor_row;
        bool painted_first;
        int picture_top; // terminal row of the picture's first row
    };
    const Case cases[] = {{25, 4, false, 0}, {25, 4, true, 0}, {40, 33, true, 8}};
    for (const Case& c : cases) {
        open(c.terminal_rows, 80, c.cursor_row);
        machine.cursor_shape = CURSOR_HIDDEN;
        draw_rows({"PICTURE TOP", "", "picture bottom"}, 0x1E);
        if (c.painted_first) paint_terminal();
        machine.cursor_shape = CURSOR_NORMAL;
        set_cursor_position(1, 4); // where the drawing left the cursor
        print_format("\n\nERROR opening outputfile %s...\n", "X:\\OUT.TXT");
        print_line("\nVORTANEX terminated.\n");
        close_terminal();
        model.feed(memory.output);
        EXPECT_TRUE(model.faults.empty()) << model.faults[0];
        EXPECT_FALSE(model.on_alternate);
        EXPECT_TRUE(model.cursor_visible);
        EXPECT_EQ(model.text_rows(c.picture_top, 9, false),
                  (std::vector<std::string>{"PICTURE TOP", "", "picture bottom", "", "",
                                            "ERROR opening outputfile X:\\OUT.TXT...", "",
                                            "VORTANEX terminated.", ""}))
            << "terminal rows " << c.terminal_rows;
        EXPECT_EQ(model.normal[static_cast<size_t>(c.picture_top * 80)].background, 4); // blue
        EXPECT_EQ(model.row, c.picture_top + 9);
        EXPECT_EQ(model.pen, ModelCell{}); // the pen is left normal
    }
}

TEST_F(TerminalLayer, BellIsTheTerminalBell) {
    open();
    tone_on(250);
    tone_off();
    model.feed(memory.output);
    EXPECT_EQ(model.bells, 1);
}
