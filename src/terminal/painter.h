// Painting the emulated text screen on a terminal: the bytes that bring what
// the terminal shows up to date with the screen buffer, with as few bytes as
// it can (unchanged cells skipped, colours set only where they change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the terminal shows, as far as the painter knows.
struct PaintState {
    int terminal_rows = 25; // size of the terminal
    int terminal_columns = 80;
    int row_offset = 0;          // terminal row (from 0) that shows screen row 0
    bool cells_known = false;    // false: every cell is painted on the next update
    std::vector<uint16_t> shown; // per cell: what it shows (see shown_cell_key)
    int pen = -1;                // attribute of the terminal's pen; -1 unknown
    int cursor_row = -1;         // terminal cursor (from 0); -1 unknown
    int cursor_column = -1;
    int cursor_visible = -1; // 0 hidden, 1 shown, -1 unknown
    // How the picture is shown: the blink bit as a bright background (iCE
    // colours; forget_shown when it changes), and the rows at the bottom of
    // the picture that stay where they are when the rows above them scroll
    // (a status row).
    bool ice_colours = false;
    int still_bottom_rows = 0;
    // Of the rows above those, how many columns are the picture's (0: every
    // column); the rest of those rows is not painted and keeps the
    // terminal's own colours (a status row wider than the picture above it).
    int window_columns = 0;
    // The PC's own colours as 24-bit SGR, not the terminal's sixteen
    // (forget_shown when it changes).
    bool pc_colours = false;
};

// The screen to paint: cells row by row, two bytes each, and the cursor.
struct PaintScreen {
    const uint8_t* cells;
    int rows;
    int columns;
    int cursor_column; // from 1
    int cursor_row;    // from 1
    bool cursor_visible;
};

// What a cell shows: a blank shows only its background (with iCE colours the
// blink bit is part of it).
uint16_t shown_cell_key(uint8_t character, uint8_t attribute, bool ice_colours = false);
// Forgets what the terminal shows, so that the next update paints everything.
void forget_shown(PaintState& state);
// Appends the bytes that bring the terminal up to date with the screen, and
// notes what the terminal then shows. Where the screen's rows moved up or
// down against what the terminal shows, the terminal scrolls them when that
// costs fewer bytes than painting them again.
void append_screen_update(std::string& out, PaintState& state, const PaintScreen& screen);
// Appends a cursor move to a terminal position (from 0), as short as it can.
void append_cursor_move(std::string& out, PaintState& state, int row, int column);
