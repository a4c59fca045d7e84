// The console rules of the ANSI driver: controls, glyphs with the immediate
// wrap of the PC's console, and the sequences by their standard names (cursor
// moves, erasing, graphic rendition, modes). The screen is changed only
// through the machine's primitives: cells through store_cell and the block
// copy, the cursor through its setter. During one console write the rules keep
// the cursor themselves and hand it to the setter when the write ends.
#include "console/console_rules.h"

#include "console/console.h"

#include "pc/pc.h"
#include "pc/pc_text.h"
#include "pc/rendition.h"

#include <algorithm>

namespace {

constexpr uint8_t START_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr uint8_t TEXT_MODE_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int LARGEST_PARAMETER = 255;
constexpr int WRAP_MODE = 7;
constexpr size_t LARGEST_ROW_CELLS = 255; // the widest text mode the machine has
constexpr int ICE_COLOURS_MODE = 33;      // the blink bit asked for as a bright background

struct ConsoleRules {
    uint8_t attribute = START_ATTRIBUTE;
    bool wrap = true;
    int saved_column = 1;
    int saved_row = 1;
    bool bell_rung = false;    // a BEL was carried out and not yet asked for
    ScreenGeometry at{};       // during a write: the screen's size and the cursor as moved
    bool cursor_moved = false; // the cursor moved since the write began
    bool ice_colours = false;  // ESC [ ? 33 h was the last word on mode 33
};

ConsoleRules rules{};

// The cell index of a position (column and row from 1).
size_t cell_index(const ScreenGeometry& at, int column, int row) {
    return static_cast<size_t>(row - 1) * at.columns + static_cast<size_t>(column - 1);
}

// Moves the rules' cursor (from 1); a position off the screen is ignored, as
// the machine's cursor setter ignores it.
void move_cursor(int column, int row) {
    const ScreenGeometry& at = rules.at;
    if (column < 1 || row < 1 || column > at.columns || row > at.rows) return;
    rules.at.cursor_column = column;
    rules.at.cursor_row = row;
    rules.cursor_moved = true;
}

// Stores `count` blanks in one attribute from a cell index on; cells beyond
// the screen are dropped. Inside the screen they go in by the block copy.
void store_blanks(size_t first_cell, size_t count, uint8_t attribute) {
    size_t cells = screen_cells();
    if (first_cell >= cells || count > cells - first_cell) {
        for (size_t k = 0; k < count; ++k)
            store_cell(first_cell + k, BLANK, attribute);
        return;
    }
    uint8_t blanks[2 * LARGEST_ROW_CELLS];
    size_t chunk = std::min(count, LARGEST_ROW_CELLS);
    for (size_t k = 0; k < chunk; ++k) {
        blanks[2 * k] = BLANK;
        blanks[2 * k + 1] = attribute;
    }
    uint8_t* screen = screen_buffer();
    for (size_t done = 0; done < count; done += chunk) {
        size_t n = std::min(chunk, count - done);
        copy_bytes(screen + 2 * (first_cell + done), blanks, 2 * n);
    }
}

// Stores blanks in one attribute from a position to the end of its row.
void blank_to_end_of_row(int column, int row, uint8_t attribute) {
    const ScreenGeometry& at = rules.at;
    if (column > at.columns) return;
    store_blanks(cell_index(at, column, row), static_cast<size_t>(at.columns - column + 1),
                 attribute);
}

// Fills the screen with blanks in one attribute and homes the cursor; the
// drawing starts over.
void clear_cells(uint8_t attribute) {
    for (int row = 1; row <= rules.at.rows; ++row)
        blank_to_end_of_row(1, row, attribute);
    move_cursor(1, 1);
    drop_scrolled_rows_on_clear();
}

// Moves every row up by one; the new bottom row is blanks in the attribute.
void scroll_screen_up(uint8_t attribute) {
    scroll_screen_up_one_row();
    blank_to_end_of_row(1, rules.at.rows, attribute);
}

// Moves the cursor down one row, keeping its column; scrolls at the bottom.
void feed_line() {
    const ScreenGeometry& at = rules.at;
    if (at.cursor_row >= at.rows)
        scroll_screen_up(rules.attribute);
    else
        move_cursor(at.cursor_column, at.cursor_row + 1);
}

// Draws one glyph at the cursor and advances it, wrapping at once after the
// last column unless wrapping is off.
void draw_glyph(uint8_t character) {
    const ScreenGeometry& at = rules.at;
    note_glyph_drawn();
    store_cell(cell_index(at, at.cursor_column, at.cursor_row), character, rules.attribute);
    if (at.cursor_column < at.columns) {
        move_cursor(at.cursor_column + 1, at.cursor_row);
    } else if (rules.wrap) {
        move_cursor(1, at.cursor_row);
        feed_line();
    }
}

// ESC [ ... m: every parameter in turn; an empty list counts as 0.
void set_rendition(const ControlSequence& sequence) {
    if (sequence.count == 0) rules.attribute = attribute_after_rendition(rules.attribute, 0);
    for (size_t i = 0; i < sequence.count; ++i)
        rules.attribute = attribute_after_rendition(
            rules.attribute, read_parameter(sequence, i, 0, LARGEST_PARAMETER));
}

// ESC [ ... h and l: wrapping on or off, iCE colours asked for or not, or a
// text mode being set.
void set_mode(const ControlSequence& sequence, bool on) {
    int mode = read_parameter(sequence, 0, 0, LARGEST_PARAMETER);
    if (mode == WRAP_MODE)
        rules.wrap = on;
    else if (mode == ICE_COLOURS_MODE)
        rules.ice_colours = on;
    else if (mode <= 6 || (mode >= 13 && mode <= 19))
        clear_cells(TEXT_MODE_ATTRIBUTE);
}

// ESC [ row ; column H (or f): a row below the screen ignores the sequence.
// The top-left cell is the home, from which an animation draws a frame over
// the last one.
void move_cursor_to(const ControlSequence& sequence) {
    const ScreenGeometry& at = rules.at;
    int row = read_parameter(sequence, 0, 1, LARGEST_PARAMETER);
    int column = read_parameter(sequence, 1, 1, at.columns);
    if (row > at.rows) return;
    move_cursor(column, row);
    if (row == 1 && column == 1) note_cursor_home();
}

} // namespace

int read_parameter(const ControlSequence& sequence, size_t index, int fallback, int maximum) {
    int value = index < sequence.count ? sequence.parameters[index] : 0;
    if (value == 0) return fallback;
    return std::min(value, maximum);
}

void carry_out_byte(uint8_t c) {
    const ScreenGeometry& at = rules.at;
    switch (c) {
    case CARRIAGE_RETURN:
        move_cursor(1, at.cursor_row);
        break;
    case LINE_FEED:
        feed_line();
        break;
    case BACKSPACE:
        if (at.cursor_column > 1) move_cursor(at.cursor_column - 1, at.cursor_row);
        break;
    case BELL:
        rules.bell_rung = true; // sounded by whoever writes to the console
        break;
    default:
        draw_glyph(c);
        break;
    }
}

void carry_out_sequence(const ControlSequence& sequence) {
    const ScreenGeometry& at = rules.at;
    auto steps = [&sequence] { return read_parameter(sequence, 0, 1, LARGEST_PARAMETER); };
    switch (sequence.final_byte) {
    case FinalByte::CUU:
        move_cursor(at.cursor_column, std::max(1, at.cursor_row - steps()));
        break;
    case FinalByte::CUD:
        move_cursor(at.cursor_column, std::min<int>(at.rows, at.cursor_row + steps()));
        break;
    case FinalByte::CUF:
        move_cursor(std::min<int>(at.columns, at.cursor_column + steps()), at.cursor_row);
        break;
    case FinalByte::CUB:
        move_cursor(std::max(1, at.cursor_column - steps()), at.cursor_row);
        break;
    case FinalByte::CUP:
    case FinalByte::HVP:
        move_cursor_to(sequence);
        break;
    case FinalByte::ED: // any parameter: the whole screen
        clear_cells(rules.attribute);
        break;
    case FinalByte::EL: // any parameter: to the end of the row
        blank_to_end_of_row(at.cursor_column, at.cursor_row, rules.attribute);
        break;
    case FinalByte::SGR:
        set_rendition(sequence);
        break;
    case FinalByte::SM:
    case FinalByte::RM:
        set_mode(sequence, sequence.final_byte == FinalByte::SM);
        break;
    case FinalByte::SCP:
        rules.saved_column = at.cursor_column;
        rules.saved_row = at.cursor_row;
        break;
    case FinalByte::RCP:
        move_cursor(rules.saved_column, rules.saved_row);
        break;
    case FinalByte::DSR:              // the report would go to the keyboard, which drops it
    case FinalByte::CPR:              // a terminal's answer, not the console's to draw
    case FinalByte::DECLL:            // there are no LEDs to light
    case FinalByte::KEY_REASSIGNMENT: // the keyboard is not reassigned
        break;
    }
}

void draw_glyphs(const uint8_t* glyphs, size_t n) {
    ScreenGeometry& at = rules.at;
    const uint8_t attribute = rules.attribute;
    if (n > 0) note_glyph_drawn();
    size_t i = 0;
    while (i < n) {
        if (at.cursor_row < 1 || at.cursor_row > at.rows || at.cursor_column < 1 ||
            at.cursor_column >= at.columns) {
            draw_glyph(glyphs[i++]); // the last column wraps; a cursor off the screen stays
            continue;
        }
        // The glyphs that land before the row's last column go in as one
        // block of cells; the cursor moves once.
        size_t take = std::min(static_cast<size_t>(at.columns - at.cursor_column), n - i);
        uint8_t cells[2 * LARGEST_ROW_CELLS];
        for (size_t k = 0; k < take; ++k) {
            cells[2 * k] = glyphs[i + k];
            cells[2 * k + 1] = attribute;
        }
        copy_bytes(screen_buffer() + 2 * cell_index(at, at.cursor_column, at.cursor_row), cells,
                   2 * take);
        at.cursor_column += static_cast<int>(take);
        rules.cursor_moved = true;
        i += take;
    }
}

void begin_console_write() {
    rules.at = get_screen_geometry();
    rules.cursor_moved = false;
}

void end_console_write() {
    if (rules.cursor_moved) set_cursor_position(rules.at.cursor_column, rules.at.cursor_row);
    rules.cursor_moved = false;
}

int get_console_cursor_column() {
    return rules.at.cursor_column;
}

bool take_bell() {
    bool rung = rules.bell_rung;
    rules.bell_rung = false;
    return rung;
}

bool get_console_ice_colours() {
    return rules.ice_colours;
}

void reset_console_rules() {
    rules = ConsoleRules{};
}
