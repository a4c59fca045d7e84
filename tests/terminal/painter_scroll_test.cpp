// The painter lets the terminal scroll when the screen's rows moved up (or
// down): the model terminal fed with its bytes must show the screen after
// each scroll, whether the picture fills the terminal, the terminal shows
// only some of its rows, the picture starts lower down, or the terminal is
// wider; a status row below stays, and iCE colours show as bright
// backgrounds.
#include "pc/pc_text.h"
#include "pc/sgr_pen.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"
#include "terminal/painter.h"
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The machine's screen as the painter sees it, the cursor hidden.
PaintScreen machine_screen() {
    return PaintScreen{screen_buffer(), machine.rows, machine.columns, 1, 1, false};
}

// "line N" for each N from first to last.
std::vector<std::string> numbered_lines(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n)
        lines.push_back("line " + std::to_string(n));
    return lines;
}

// Moves the screen's rows up by `count`, as the console does, and writes the
// rows that come in at the bottom.
void scroll_screen(int count, const std::vector<std::string>& new_rows, uint8_t attribute) {
    size_t row_bytes = 2 * static_cast<size_t>(machine.columns);
    copy_bytes(screen_buffer(), screen_buffer() + count * row_bytes,
               (machine.rows - static_cast<size_t>(count)) * row_bytes);
    for (size_t i = 0; i < new_rows.size(); ++i) {
        size_t row = machine.rows - new_rows.size() + i;
        for (size_t c = 0; c < machine.columns; ++c) {
            char ch = c < new_rows[i].size() ? new_rows[i][c] : ' ';
            store_cell(row * machine.columns + c, static_cast<uint8_t>(ch), attribute);
        }
    }
}

// The differences between what the model terminal shows at a place and the
// screen's top rows: glyph, colours and blink, a blank only by its background
// (with iCE colours the blink bit is the background's bright bit).
std::vector<std::string> differences(TerminalModel& model, int first_terminal_row, int rows,
                                     int columns, bool ice_colours = false) {
    std::vector<std::string> found;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            uint8_t character = cell_character(static_cast<size_t>(r), static_cast<size_t>(c));
            uint8_t attribute = cell_attribute(static_cast<size_t>(r), static_cast<size_t>(c));
            const ModelCell& got = model.at(first_terminal_row + r, c);
            bool blink_bit = (attribute & 0x80) != 0;
            int background = ansi_colour((attribute >> 4) & 7) + (ice_colours && blink_bit ? 8 : 0);
            bool same = cp437_is_blank(character)
                            ? got.glyph == U' ' && got.background == background
                            : got.glyph == cp437_code_point(character) &&
                                  got.foreground == ansi_colour(attribute & 7) + (attribute & 8) &&
                                  got.background == background &&
                                  got.blink == (blink_bit && !ice_colours);
            if (!same) found.push_back("row " + std::to_string(r) + " column " + std::to_string(c));
        }
    return found;
}

// A painter and a model terminal of a given size, the picture at a row of it.
struct ScrollingTerminal {
    PaintState state;
    TerminalModel model;
    ScrollingTerminal(int rows, int columns, int row_offset) : model(rows, columns) {
        state.terminal_rows = rows;
        state.terminal_columns = columns;
        state.row_offset = row_offset;
        model.on_alternate = true;
    }
    // One update, fed to the model; gives the bytes sent.
    std::string update() {
        std::string out;
        append_screen_update(out, state, machine_screen());
        model.feed(out);
        return out;
    }
};

struct PainterScroll : ::testing::Test {
    void SetUp() override { prepare_test_machine(); }
};

} // namespace

TEST_F(PainterScroll, APictureThatFillsTheTerminalScrollsByLineFeedsOnTheBottomRow) {
    ScrollingTerminal terminal(25, 80, 0);
    draw_rows(numbered_lines(1, 25), 0x1E);
    std::string first = terminal.update();

    scroll_screen(1, {"line 26"}, 0x1E);
    std::string one = terminal.update();
    EXPECT_EQ(terminal.model.text_rows(0, 25, true), numbered_lines(2, 26));
    EXPECT_EQ(one.find('\n'), 0U) << "a line feed on the bottom row, where the cursor stood";
    EXPECT_EQ(one.find('r'), std::string::npos) << "no scroll region";
    EXPECT_LT(one.size(), 20U);

    scroll_screen(3, {"line 27", "line 28", "line 29"}, 0x1E);
    std::string three = terminal.update();
    EXPECT_EQ(terminal.model.text_rows(0, 25, true), numbered_lines(5, 29));
    EXPECT_NE(three.find("\n\n\n"), std::string::npos);
    EXPECT_LT(three.size(), first.size() / 4);
    EXPECT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
    EXPECT_EQ(differences(terminal.model, 0, 25, 80), std::vector<std::string>{});
}

TEST_F(PainterScroll, ScrollsOnlyTheRowsOfThePictureWhereverItStands) {
    // The terminal shows only the top rows of the picture, or the picture
    // stands lower down on a taller terminal: a scroll region of the
    // picture's rows, and the terminal's other rows as they were.
    struct Case {
        const char* what;
        int terminal_rows;
        int terminal_columns;
        int row_offset;
        const char* region;
    };
    const Case cases[] = {
        {"a terminal of 10 rows shows the top 10, filling it", 10, 80, 0, ""},
        {"a terminal of 40 rows, the picture at the top", 40, 80, 0, "\x1b[1;25r"},
        {"a terminal of 40 rows, the picture from row 6", 40, 80, 5, "\x1b[6;30r"},
        {"the picture on the bottom rows of a taller terminal", 30, 80, 5, "\x1b[6;30r"},
        {"a wider terminal", 25, 100, 0, ""},
        {"a narrower terminal shows the left columns", 25, 60, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare_test_machine();
        ScrollingTerminal terminal(c.terminal_rows, c.terminal_columns, c.row_offset);
        // Marks on the terminal's rows above and below the picture and beside it.
        std::string marks = "\x1b[1;1Habove\x1b[" + std::to_string(c.terminal_rows) + ";1Hbelow";
        terminal.model.feed(marks);
        draw_rows(numbered_lines(1, 25), 0x4F); // white on red: a pen with a background
        terminal.update();
        int shown_rows = std::min(25, c.terminal_rows - c.row_offset);
        std::vector<std::string> before = terminal.model.text_rows(0, c.terminal_rows, true);

        scroll_screen(2, {"line 26", "line 27"}, 0x4F);
        std::string sent = terminal.update();
        EXPECT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
        if (c.terminal_columns >= 80) { // the rows whole
            EXPECT_EQ(terminal.model.text_rows(c.row_offset, shown_rows, true),
                      numbered_lines(3, 2 + shown_rows));
        }
        EXPECT_EQ(
            differences(terminal.model, c.row_offset, shown_rows, std::min(80, c.terminal_columns)),
            std::vector<std::string>{});
        if (*c.region != '\0') {
            EXPECT_NE(sent.find(c.region), std::string::npos);
            EXPECT_NE(sent.find("\x1b[r"), std::string::npos) << "the region ends";
            EXPECT_EQ(terminal.model.bottom_margin, c.terminal_rows - 1);
        }
        for (int r = 0; r < c.terminal_rows; ++r) {
            bool in_picture = r >= c.row_offset && r < c.row_offset + shown_rows;
            if (in_picture) continue;
            EXPECT_EQ(terminal.model.text_row(r, true), before[static_cast<size_t>(r)])
                << "terminal row " << r;
        }
        // Beside the picture the terminal keeps its own colours.
        for (int r = 0; r < c.terminal_rows; ++r)
            for (int col = 80; col < c.terminal_columns; ++col)
                ASSERT_EQ(terminal.model.at(r, col), ModelCell{}) << r << " " << col;
    }
}

TEST_F(PainterScroll, AChangeThatIsNoScrollIsPaintedInPlace) {
    // Rows that equal the rows below them are no reason to scroll: a blank
    // screen that gets one line has nothing to move.
    ScrollingTerminal terminal(25, 80, 0);
    terminal.update();
    draw_rows({"", "", "", "", "", "", "", "", "", "", "a line"}, 0x07);
    std::string sent = terminal.update();
    EXPECT_EQ(sent.find('\n'), std::string::npos) << sent;
    EXPECT_EQ(terminal.model.text_rows(10, 1, true)[0], "a line");
}

TEST_F(PainterScroll, RandomScrollsAndChangesAlwaysLeaveTheTerminalShowingTheScreen) {
    struct Geometry {
        int terminal_rows;
        int terminal_columns;
        int row_offset;
    };
    const Geometry geometries[] = {{25, 80, 0}, {12, 80, 0}, {40, 90, 7}, {30, 80, 5}};
    std::mt19937 random(1414);
    for (const Geometry& g : geometries) {
        prepare_test_machine();
        ScrollingTerminal terminal(g.terminal_rows, g.terminal_columns, g.row_offset);
        int shown_rows = std::min(25, g.terminal_rows - g.row_offset);
        for (int round = 0; round < 80; ++round) {
            int count = 1 + static_cast<int>(random() % 6);
            std::vector<std::string> new_rows;
            for (int i = 0; i < count; ++i)
                new_rows.push_back("round " + std::to_string(round) + " row " + std::to_string(i) +
                                   std::string(random() % 60, '*'));
            scroll_screen(count, new_rows, static_cast<uint8_t>(random()));
            for (int i = static_cast<int>(random() % 4); i > 0; --i)
                store_cell(random() % 2000, static_cast<uint8_t>(random()),
                           static_cast<uint8_t>(random()));
            terminal.update();
            ASSERT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
            ASSERT_EQ(differences(terminal.model, g.row_offset, shown_rows, 80),
                      std::vector<std::string>{})
                << "terminal " << g.terminal_rows << " rows, picture from row " << g.row_offset
                << ", round " << round;
        }
    }
}

// Writes rows of text (padded with blanks) from a row of the screen on.
void draw_rows_from(size_t first_row, const std::vector<std::string>& rows, uint8_t attribute) {
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t c = 0; c < machine.columns; ++c) {
            char ch = c < rows[i].size() ? rows[i][c] : ' ';
            store_cell((first_row + i) * machine.columns + c, static_cast<uint8_t>(ch), attribute);
        }
}

TEST_F(PainterScroll, RowsThatMovedDownScrollByReverseLineFeedsOnTheTopRow) {
    struct Case {
        const char* what;
        int terminal_rows;
        const char* region;
    };
    const Case cases[] = {{"the picture fills the terminal", 25, ""},
                          {"a taller terminal", 40, "\x1b[1;25r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare_test_machine();
        ScrollingTerminal terminal(c.terminal_rows, 80, 0);
        draw_rows(numbered_lines(10, 34), 0x1E);
        std::string first = terminal.update();
        draw_rows(numbered_lines(8, 32), 0x1E); // the window two rows further up
        std::string back = terminal.update();
        EXPECT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
        EXPECT_EQ(terminal.model.text_rows(0, 25, true), numbered_lines(8, 32));
        EXPECT_NE(back.find("\x1bM\x1bM"), std::string::npos) << "two reverse line feeds";
        if (*c.region != '\0') {
            EXPECT_NE(back.find(c.region), std::string::npos);
        }
        EXPECT_LT(back.size(), first.size() / 4);
        EXPECT_EQ(differences(terminal.model, 0, 25, 80), std::vector<std::string>{});
    }
}

TEST_F(PainterScroll, AStillBottomRowStaysWhileTheRowsAboveItScroll) {
    // A window onto a taller picture with a status row below it: the rows of
    // the window scroll inside a region of their own, the status row is only
    // painted where it changed, both ways.
    ScrollingTerminal terminal(25, 80, 0);
    terminal.state.still_bottom_rows = 1;
    auto show_window = [&](int top) {
        draw_rows_from(0, numbered_lines(top, top + 23), 0x1E);
        draw_rows_from(
            24,
            {" pic.ans  rows " + std::to_string(top) + "-" + std::to_string(top + 23) + " of 89"},
            0x70);
        return terminal.update();
    };
    std::string first = show_window(1);
    for (int top : {2, 5, 4, 1, 30}) {
        SCOPED_TRACE("window from row " + std::to_string(top));
        std::string sent = show_window(top);
        ASSERT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
        EXPECT_EQ(differences(terminal.model, 0, 25, 80), std::vector<std::string>{});
        if (top != 30) {
            EXPECT_NE(sent.find("\x1b[1;24r"), std::string::npos)
                << "a region above the status row";
            EXPECT_LT(sent.size(), first.size() / 4);
        }
    }
}

TEST_F(PainterScroll, IceColoursShowTheBlinkBitAsABrightBackground) {
    ScrollingTerminal terminal(25, 80, 0);
    terminal.state.ice_colours = true;
    draw_rows({"bright red background", "", "blank cells of two backgrounds"}, 0xC7);
    store_cell(80, BLANK, 0xC7); // a blank with the blink bit ...
    store_cell(81, BLANK, 0x47); // ... and one without: they show unlike
    std::string sent = terminal.update();
    EXPECT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
    EXPECT_EQ(sent.find("\x1b[5m"), std::string::npos) << "nothing blinks";
    EXPECT_NE(sent.find("101"), std::string::npos) << sent;
    EXPECT_EQ(terminal.model.at(1, 0).background, 9);
    EXPECT_EQ(terminal.model.at(1, 1).background, 1);
    EXPECT_EQ(differences(terminal.model, 0, 25, 80, true), std::vector<std::string>{});
}

TEST_F(PainterScroll, WindowsMovedAtRandomAlwaysLeaveTheTerminalShowingThem) {
    // A tall picture seen through a window of 24 rows and a status row, moved
    // up and down by random steps, with and without iCE colours, on a
    // terminal of the window's size and on a taller, wider one.
    struct Geometry {
        int terminal_rows;
        int terminal_columns;
        bool ice_colours;
    };
    const Geometry geometries[] = {{25, 80, false}, {25, 80, true}, {40, 100, true}};
    std::mt19937 random(2323);
    std::vector<std::string> tall;
    std::vector<uint8_t> attributes;
    for (int r = 0; r < 200; ++r) {
        tall.push_back("row " + std::to_string(r) + std::string(random() % 70, '#'));
        attributes.push_back(static_cast<uint8_t>(random()));
    }
    for (const Geometry& g : geometries) {
        prepare_test_machine();
        ScrollingTerminal terminal(g.terminal_rows, g.terminal_columns, 0);
        terminal.state.still_bottom_rows = 1;
        terminal.state.ice_colours = g.ice_colours;
        int top = 0;
        for (int round = 0; round < 120; ++round) {
            int step = static_cast<int>(random() % 9) - 4;
            top = std::clamp(top + step * (random() % 5 == 0 ? 6 : 1), 0, 200 - 24);
            for (int r = 0; r < 24; ++r)
                draw_rows_from(static_cast<size_t>(r), {tall[static_cast<size_t>(top + r)]},
                               attributes[static_cast<size_t>(top + r)]);
            draw_rows_from(24, {"status " + std::to_string(top)}, 0x70);
            terminal.update();
            ASSERT_TRUE(terminal.model.faults.empty()) << terminal.model.faults[0];
            ASSERT_EQ(differences(terminal.model, 0, 25, 80, g.ice_colours),
                      std::vector<std::string>{})
                << "round " << round << ", window from row " << top;
        }
    }
}
