// Painting the emulated screen: colours, and updates checked against a model
// terminal that shows what the bytes would show.
#include "pc/pc_text.h"
#include "pc/sgr_pen.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"
#include "terminal/painter.h"
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The model cell that a screen cell should show.
ModelCell expected_cell(uint8_t character, uint8_t attribute) {
    ModelCell cell;
    cell.glyph = cp437_code_point(character);
    cell.foreground = ansi_colour(attribute & 7) + (attribute & 8);
    cell.background = ansi_colour((attribute >> 4) & 7);
    cell.blink = (attribute & 0x80) != 0;
    return cell;
}

// The cells where the model's screen differs from the machine's top rows; a
// blank needs only its glyph and background right.
std::vector<std::string> differences(TerminalModel& model, int rows, bool alternate) {
    std::vector<std::string> found;
    const auto& cells = alternate ? model.alternate : model.normal;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 80; ++c) {
            ModelCell want = expected_cell(cell_character(r, c), cell_attribute(r, c));
            ModelCell got = cells[static_cast<size_t>(r * model.columns + c)];
            bool same = cp437_is_blank(cell_character(r, c))
                            ? got.glyph == U' ' && got.background == want.background
                            : got == want;
            if (!same) found.push_back("row " + std::to_string(r) + " column " + std::to_string(c));
        }
    return found;
}

PaintScreen machine_screen() {
    return PaintScreen{screen_buffer(),       machine.rows,       machine.columns,
                       machine.cursor_column, machine.cursor_row, machine.cursor_shape != 0};
}

struct Painter : ::testing::Test {
    void SetUp() override { prepare_test_machine(); }
    PaintState state;
    TerminalModel model{25, 80};
    // One update, fed to the model; gives the bytes sent.
    std::string update() {
        std::string out;
        append_screen_update(out, state, machine_screen());
        model.feed(out);
        return out;
    }
};

} // namespace

TEST(TerminalColours, PcPaletteOrderOnAnsiColours) {
    // PC: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue magenta
    // cyan white.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc)
        EXPECT_EQ(ansi_colour(pc), ansi[pc]) << pc;
}

TEST(TerminalColours, PenChangesSendOnlyWhatChanges) {
    struct Case {
        int from;
        uint8_t to;
        const char* bytes;
    };
    const Case cases[] = {
        {-1, 0x07, "\x1b[0;37;40m"},   // unknown pen: a full setting from a reset
        {-1, 0x9E, "\x1b[0;93;44;5m"}, // yellow on blue, blinking
        {0x07, 0x07, ""},              // no change, no bytes
        {0x07, 0x0F, "\x1b[97m"},      // bright foreground
        {0x07, 0x01, "\x1b[34m"},      // colour 1 is blue
        {0x07, 0x47, "\x1b[41m"},      // background 4 is red
        {0x07, 0x87, "\x1b[5m"},       // blink on
        {0x87, 0x07, "\x1b[25m"},      // blink off
        {0x1F, 0xE6, "\x1b[33;43;5m"}, // brown on brown, blinking
    };
    for (const Case& c : cases) {
        std::string out;
        append_pen_change(out, c.from, c.to);
        EXPECT_EQ(out, c.bytes) << "from " << c.from << " to " << int{c.to};
    }
}

TEST(TerminalColours, PenChangesInThePcsOwnColoursAre24BitSgr) {
    struct Case {
        int from;
        uint8_t to;
        bool ice_colours;
        const char* bytes;
    };
    const Case cases[] = {
        {-1, 0x07, false, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
        {-1, 0x9E, false, "\x1b[0;38;2;255;255;85;48;2;0;0;170;5m"},
        {0x07, 0x07, false, ""},
        {0x07, 0x06, false, "\x1b[38;2;170;85;0m"}, // brown, whatever the theme's yellow
        {0x07, 0x47, false, "\x1b[48;2;170;0;0m"},
        {0x07, 0x87, false, "\x1b[5m"},
        {0x07, 0xF0, true, "\x1b[38;2;0;0;0;48;2;255;255;255m"}, // iCE: a bright background
    };
    for (const Case& c : cases) {
        std::string out;
        append_pen_change(out, c.from, c.to, c.ice_colours, PC_PALETTE);
        EXPECT_EQ(out, c.bytes) << "from " << c.from << " to " << int{c.to};
    }
}

TEST_F(Painter, ThePcsOwnColoursPaintEveryCellIn24BitColour) {
    draw_rows({"Hello", "\xDB\xB0"}, 0x1E);
    store_cell(81, 0xB0, 0x4C);
    machine.cursor_shape = 0;
    state.pc_colours = true;
    std::string out;
    append_screen_update(out, state, machine_screen());
    EXPECT_NE(out.find("\x1b[0;38;2;255;255;85;48;2;0;0;170mHello"), std::string::npos) << out;
    EXPECT_NE(out.find("38;2;255;85;85;48;2;170;0;0m\xe2\x96\x91"), std::string::npos) << out;
    for (const char* sixteen : {"[93", ";93", "[44", ";44", "[31", ";41m"})
        EXPECT_EQ(out.find(sixteen), std::string::npos) << sixteen;
}

TEST_F(Painter, FirstUpdatePaintsTheWholeScreenAndHidesTheCursor) {
    draw_rows({"\x01 Hello", "", "  \xC9\xCD\xBB", "  \xC8\xCD\xBC"}, 0x1E);
    store_cell(79, 0xDB, 0x8C);
    machine.cursor_shape = 0;
    update();
    EXPECT_TRUE(model.faults.empty());
    EXPECT_EQ(
        model.text_rows(0, 4, false),
        (std::vector<std::string>{"☺ Hello" + std::string(72, ' ') + "█", "", "  ╔═╗", "  ╚═╝"}));
    EXPECT_TRUE(differences(model, 25, false).empty());
    EXPECT_FALSE(model.cursor_visible);
}

TEST_F(Painter, UnchangedScreenSendsNothingAndOneCellSendsAFewBytes) {
    draw_rows({"row one", "row two"}, 0x07);
    machine.cursor_shape = 0;
    update();
    EXPECT_EQ(update(), "");
    store_cell(12 * 80 + 40, 'X', 0x07);
    std::string one_cell = update();
    EXPECT_EQ(one_cell, "\x1b[13;41HX");
    store_cell(12 * 80 + 43, 'Y', 0x07); // three cells on: rewriting the gap is shorter than a move
    EXPECT_EQ(update(), "  Y");
    EXPECT_EQ(model.text_rows(12, 1, false),
              (std::vector<std::string>{std::string(40, ' ') + "X  Y"}));
}

TEST_F(Painter, CursorShownWhereTheEmulatedCursorStands) {
    machine.cursor_shape = 2;
    machine.cursor_column = 5;
    machine.cursor_row = 12;
    update();
    EXPECT_TRUE(model.cursor_visible);
    EXPECT_EQ(model.row, 11);
    EXPECT_EQ(model.column, 4);
    machine.cursor_column = 6;
    EXPECT_EQ(update(), "\x1b[C");
}

TEST_F(Painter, ShorterTerminalShowsTheTopRows) {
    TerminalModel short_model(10, 80);
    state.terminal_rows = 10;
    draw_rows({"top", "", "", "", "", "", "", "", "", "tenth", "eleventh"}, 0x07);
    machine.cursor_shape = 2;
    machine.cursor_row = 20; // below what the terminal shows: hidden
    std::string out;
    append_screen_update(out, state, machine_screen());
    short_model.feed(out);
    EXPECT_TRUE(short_model.faults.empty());
    EXPECT_EQ(short_model.text_rows(0, 10, false),
              (std::vector<std::string>{"top", "", "", "", "", "", "", "", "", "tenth"}));
    EXPECT_FALSE(short_model.cursor_visible);
}

TEST_F(Painter, RandomChangesAlwaysLeaveTheTerminalShowingTheScreen) {
    // Many updates of random cells: the cursor bookkeeping (wraps at the last
    // column, moves, rewritten gaps, pens) must never drift from the model.
    std::mt19937 random(437);
    machine.cursor_shape = 0;
    for (int round = 0; round < 60; ++round) {
        int changes = round % 3 == 0 ? 2000 : static_cast<int>(random() % 40);
        for (int i = 0; i < changes; ++i) {
            size_t cell = random() % 2000;
            uint8_t attribute = round % 2 ? static_cast<uint8_t>(random()) : 0x07;
            store_cell(cell, static_cast<uint8_t>(random()), attribute);
        }
        if (round % 5 == 0) forget_shown(state); // as after a resize or a stop
        update();
        ASSERT_TRUE(model.faults.empty()) << model.faults[0];
        ASSERT_EQ(differences(model, 25, false), std::vector<std::string>{}) << "round " << round;
    }
}
