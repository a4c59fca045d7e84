// A text screen that a console draws on: a view of its cells, its cursor,
// the 24-bit colours that today's colour codes give cells, and the rows that
// scroll off its top. The machine's screen is one (get_text_screen); a
// drawing of its own size (art wider or taller than the text mode) another.
#pragma once

#include "pc/pc_colours.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A cell given no colour of 24 bits: it shows its attribute's.
constexpr CellColours NO_TRUE_COLOURS{{0, 0, 0}, {0, 0, 0}, false, false};

// The 24-bit colours of a run of cells, one entry a cell (NO_TRUE_COLOURS
// where none was given); empty, and costing nothing, while no cell has one.
using TrueColourCells = std::vector<CellColours>;

// The rows that scrolled off the top of a screen, in order, each of the
// screen's width (two bytes a cell), and their 24-bit colours; at most
// `most_rows` of them, those that scroll off later let go and counted.
struct KeptRows {
    std::vector<uint8_t> cells;
    TrueColourCells true_colours;
    size_t most_rows = SIZE_MAX;
    size_t rows_let_go = 0;
    // After a cursor home: the bytes of the rows kept before it, which the
    // next glyph drawn lets go of.
    bool home_before_glyph = false;
    size_t bytes_at_home = 0;
};

struct TextScreen {
    ScreenView view;
    int cursor_column = 1; // from 1
    int cursor_row = 1;    // from 1
    // The cells' 24-bit colours; null: the screen keeps none.
    TrueColourCells* true_colours = nullptr;
    // Where the rows that scroll off the top go; null: they are lost.
    KeptRows* kept_rows = nullptr;
};

// Stores a run of `count` cells (two bytes each) from a cell index on, each
// in the colours given (NO_TRUE_COLOURS: its attribute's alone); cells
// beyond the screen are dropped.
void store_screen_cells(const TextScreen& screen, size_t first_cell, const uint8_t* cells,
                        size_t count, const CellColours& colours);
// Moves every row of the screen up by one, with its colours; the bottom row
// is left as it was. The top row is kept first where the screen keeps rows.
void scroll_text_screen_up(const TextScreen& screen);
// Drops every 24-bit colour of the screen: its cells show their attributes.
void forget_true_colours(const TextScreen& screen);
// The drawing starts over, so that the rows kept are those of its last
// frame: a clear of the whole screen lets go of the rows kept so far; a
// cursor home lets go of those kept before it once a glyph is drawn after it
// (a home with nothing drawn after it, which parks the cursor, keeps them).
void drop_kept_rows_on_clear(const TextScreen& screen);
void note_cursor_home(const TextScreen& screen);
void note_glyph_drawn(const TextScreen& screen);
