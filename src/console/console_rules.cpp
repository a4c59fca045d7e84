// The console rules of the ANSI driver: controls, glyphs with the immediate
// wrap of the PC's console, cursor moves, erasing, graphic rendition and
// modes. The screen is changed only through the machine's primitives: cells
// through store_cell and the block copy, the cursor through its setter.
#include "console/console_rules.h"

#include "pc/pc.h"
#include "pc/pc_text.h"

#include <algorithm>

namespace {

constexpr uint8_t START_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr uint8_t TEXT_MODE_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int LARGEST_PARAMETER = 255;
constexpr int WRAP_MODE = 7;

struct ConsoleRules {
    uint8_t attribute = START_ATTRIBUTE;
    bool wrap = true;
    int saved_column = 1;
    int saved_row = 1;
    bool bell_rung = false; // a BEL was carried out and not yet asked for
};

ConsoleRules rules{};

// The cursor and the size of the screen.
ScreenGeometry screen() {
    return get_screen_geometry();
}

// The cell index of a position (column and row from 1).
size_t cell_index(const ScreenGeometry& at, int column, int row) {
    return static_cast<size_t>(row - 1) * at.columns + static_cast<size_t>(column - 1);
}

// Stores blanks in one attribute from a position to the end of its row.
void blank_to_end_of_row(int column, int row, uint8_t attribute) {
    ScreenGeometry at = screen();
    for (int c = column; c <= at.columns; ++c)
        store_cell(cell_index(at, c, row), BLANK, attribute);
}

// Fills the screen with blanks in one attribute and homes the cursor.
void clear_cells(uint8_t attribute) {
    for (int row = 1; row <= screen().rows; ++row)
        blank_to_end_of_row(1, row, attribute);
    set_cursor_position(1, 1);
}

// Moves every row up by one; the new bottom row is blanks in the attribute.
void scroll_screen_up(uint8_t attribute) {
    ScreenGeometry at = screen();
    size_t row_bytes = static_cast<size_t>(at.columns) * 2;
    uint8_t* cells = screen_buffer();
    copy_bytes(cells, cells + row_bytes, (at.rows - 1U) * row_bytes);
    blank_to_end_of_row(1, at.rows, attribute);
}

// Moves the cursor down one row, keeping its column; scrolls at the bottom.
void feed_line() {
    ScreenGeometry at = screen();
    if (at.cursor_row >= at.rows)
        scroll_screen_up(rules.attribute);
    else
        set_cursor_position(at.cursor_column, at.cursor_row + 1);
}

// Draws one glyph at the cursor and advances it, wrapping at once after the
// last column unless wrapping is off.
void draw_glyph(uint8_t character) {
    ScreenGeometry at = screen();
    store_cell(cell_index(at, at.cursor_column, at.cursor_row), character, rules.attribute);
    if (at.cursor_column < at.columns) {
        set_cursor_position(at.cursor_column + 1, at.cursor_row);
    } else if (rules.wrap) {
        set_cursor_position(1, at.cursor_row);
        feed_line();
    }
}

// Changes the attribute by one graphic rendition number.
void apply_rendition(int number) {
    uint8_t& a = rules.attribute;
    if (number == 0) {
        a = START_ATTRIBUTE;
    } else if (number == 1) {
        a = static_cast<uint8_t>(a | BRIGHT_BIT);
    } else if (number == 4) {
        a = static_cast<uint8_t>((a & 0xF8) | 0x01);
    } else if (number == 5) {
        a = static_cast<uint8_t>(a | BLINK_BIT);
    } else if (number == 7) {
        a = static_cast<uint8_t>((a & 0xF8) | 0x70);
    } else if (number == 8) {
        a = static_cast<uint8_t>(a & 0x88);
    } else if (number >= 30 && number <= 37) {
        a = static_cast<uint8_t>((a & 0xF8) | ANSI_OF_PC_COLOUR[number - 30]);
    } else if (number >= 40 && number <= 47) {
        a = static_cast<uint8_t>((a & 0x8F) | (ANSI_OF_PC_COLOUR[number - 40] << 4));
    }
}

// ESC [ ... m: every parameter in turn; an empty list counts as 0.
void set_rendition(const ControlSequence& sequence) {
    if (sequence.count == 0) apply_rendition(0);
    for (size_t i = 0; i < sequence.count; ++i)
        apply_rendition(read_parameter(sequence, i, 0, LARGEST_PARAMETER));
}

// ESC [ ... h and l: wrapping on or off, or a text mode being set.
void set_mode(const ControlSequence& sequence, bool on) {
    int mode = read_parameter(sequence, 0, 0, LARGEST_PARAMETER);
    if (mode == WRAP_MODE)
        rules.wrap = on;
    else if (mode <= 6 || (mode >= 13 && mode <= 19))
        clear_cells(TEXT_MODE_ATTRIBUTE);
}

// ESC [ row ; column H (or f): a row below the screen ignores the sequence.
void move_cursor_to(const ControlSequence& sequence) {
    ScreenGeometry at = screen();
    int row = read_parameter(sequence, 0, 1, LARGEST_PARAMETER);
    int column = read_parameter(sequence, 1, 1, at.columns);
    if (row > at.rows) return;
    set_cursor_position(column, row);
}

} // namespace

int read_parameter(const ControlSequence& sequence, size_t index, int fallback, int maximum) {
    int value = index < sequence.count ? sequence.parameters[index] : 0;
    if (value == 0) return fallback;
    return std::min(value, maximum);
}

void carry_out_byte(uint8_t c) {
    ScreenGeometry at = screen();
    switch (c) {
    case CARRIAGE_RETURN:
        set_cursor_position(1, at.cursor_row);
        break;
    case LINE_FEED:
        feed_line();
        break;
    case BACKSPACE:
        if (at.cursor_column > 1) set_cursor_position(at.cursor_column - 1, at.cursor_row);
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
    ScreenGeometry at = screen();
    int steps = read_parameter(sequence, 0, 1, LARGEST_PARAMETER);
    switch (sequence.final_byte) {
    case 'A':
        set_cursor_position(at.cursor_column, std::max(1, at.cursor_row - steps));
        break;
    case 'B':
        set_cursor_position(at.cursor_column, std::min<int>(at.rows, at.cursor_row + steps));
        break;
    case 'C':
        set_cursor_position(std::min<int>(at.columns, at.cursor_column + steps), at.cursor_row);
        break;
    case 'D':
        set_cursor_position(std::max(1, at.cursor_column - steps), at.cursor_row);
        break;
    case 'H':
    case 'f':
        move_cursor_to(sequence);
        break;
    case 'J':
        clear_cells(rules.attribute);
        break;
    case 'K':
        blank_to_end_of_row(at.cursor_column, at.cursor_row, rules.attribute);
        break;
    case 's':
        rules.saved_column = at.cursor_column;
        rules.saved_row = at.cursor_row;
        break;
    case 'u':
        set_cursor_position(rules.saved_column, rules.saved_row);
        break;
    case 'm':
        set_rendition(sequence);
        break;
    case 'h':
    case 'l':
        set_mode(sequence, sequence.final_byte == 'h');
        break;
    default:
        draw_glyph(sequence.final_byte);
        break;
    }
}

bool take_bell() {
    bool rung = rules.bell_rung;
    rules.bell_rung = false;
    return rung;
}

void reset_console_rules() {
    rules = ConsoleRules{};
}
