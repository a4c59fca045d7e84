// A text screen that a console draws on: a view of its cells, its cursor,
// the 24-bit colours that today's colour codes give cells, and the rows that
// scroll off its top. The machine's screen is one (get_text_screen); a
// drawing of its own size (art wider or taller than the text mode) another.
#pragma once

#include "pc/pc_text.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The colours of 24 bits that one cell is shown in, where a source gives them.
struct CellColours {
    RgbColour foreground;
    RgbColour background;
};

// Which of a cell's colours a source gave in 24 bits (none: its attribute's).
constexpr uint8_t GIVEN_FOREGROUND = 1;
constexpr uint8_t GIVEN_BACKGROUND = 2;

// The 24-bit colours of a run of cells, one entry a cell: its colours and
// which of them were given. Empty, and costing nothing, while no cell has one.
struct TrueColourCells {
    std::vector<CellColours> colours;
    std::vector<uint8_t> given;
};

// The rows that scrolled off the top of a screen, in order, each of the
// screen's width (two bytes a cell), and their 24-bit colours; at most
// `most_rows` of them, those that scroll off later let go and counted.
struct KeptRows {
    std::vector<uint8_t> cells;
    TrueColourCells true_colours;
    size_t most_rows = SIZE_MAX;
    size_t rows_let_go = 0;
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
// in the colours given (`given` 0: its attribute's alone); cells beyond the
// screen are dropped.
void store_screen_cells(const TextScreen& screen, size_t first_cell, const uint8_t* cells,
                        size_t count, const CellColours& colours, uint8_t given);
// Moves every row of the screen up by one, with its colours; the bottom row
// is left as it was. The top row is kept first where the screen keeps rows.
void scroll_text_screen_up(const TextScreen& screen);
// Drops every 24-bit colour of the screen: its cells show their attributes.
void forget_true_colours(const TextScreen& screen);
