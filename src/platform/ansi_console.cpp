// The console's ANSI driver. Console output passes three stages, in order,
// as it did on the PC:
//   1. the C runtime's text mode, which writes every LF as CR LF;
//   2. the DOS console write, which stops at the first 0x1A of a write and
//      turns TAB into spaces up to the next tab stop;
//   3. the ANSI driver: a parser that collects ESC [ sequences and their
//      parameters, the console rules that apply them, and the screen buffer
//      (cells stored only through store_cell, the cursor in the machine).
#include "platform/ansi_console.h"

#include "platform/machine.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t BLANK = 0x20;
constexpr uint8_t START_ATTRIBUTE = 0x07;
constexpr uint8_t TEXT_MODE_ATTRIBUTE = 0x07;
constexpr uint8_t END_OF_FILE = 0x1A;
constexpr uint8_t ESCAPE = 0x1B;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t BELL = 0x07;
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t LINE_FEED = 0x0A;
constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr int TAB_STOP_COLUMNS = 8;
constexpr size_t MAX_PARAMETERS = 16;
constexpr int LARGEST_PARAMETER = 255;
constexpr int WRAP_MODE = 7;
constexpr unsigned BELL_HZ = 896; // the PC's console beep: 896 Hz for 31/64 s
constexpr unsigned BELL_MS = 484;

// ANSI colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan,
// white) as the PC's colour numbers.
constexpr uint8_t PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class ParseState {
    TEXT,        // bytes are characters and controls
    ESCAPE_SEEN, // an ESC was seen
    SEQUENCE,    // ESC [ was seen: collecting parameters up to the final byte
};

struct AnsiConsole {
    uint8_t attribute = START_ATTRIBUTE;
    bool wrap = true;
    int saved_column = 1;
    int saved_row = 1;
    ParseState state = ParseState::TEXT;
    uint8_t parameters[MAX_PARAMETERS] = {};
    size_t parameter_index = 0;  // the parameter that digits go into
    bool parameter_open = false; // a digit or ';' was seen in this sequence
};

AnsiConsole console{};

// ---- Screen buffer -----------------------------------------------------------

// The cell index of a position (column and row from 1).
size_t cell_index(int column, int row) {
    return static_cast<size_t>(row - 1) * machine.columns + static_cast<size_t>(column - 1);
}

// Stores blanks in one attribute from a position to the end of its row.
void blank_to_end_of_row(int column, int row, uint8_t attribute) {
    for (int c = column; c <= machine.columns; ++c)
        store_cell(cell_index(c, row), BLANK, attribute);
}

// Fills the screen with blanks in one attribute and homes the cursor.
void clear_cells(uint8_t attribute) {
    for (int row = 1; row <= machine.rows; ++row)
        blank_to_end_of_row(1, row, attribute);
    machine.cursor_column = 1;
    machine.cursor_row = 1;
}

// Moves every row up by one; the new bottom row is blanks in the attribute.
void scroll_screen_up(uint8_t attribute) {
    const uint8_t* screen = screen_buffer();
    size_t last_row_start = screen_cells() - machine.columns;
    for (size_t cell = 0; cell < last_row_start; ++cell) {
        size_t from = cell + machine.columns;
        store_cell(cell, screen[2 * from], screen[2 * from + 1]);
    }
    blank_to_end_of_row(1, machine.rows, attribute);
}

// ---- Console rules -----------------------------------------------------------

// Moves the cursor down one row, keeping its column; scrolls at the bottom.
void feed_line() {
    if (machine.cursor_row >= machine.rows)
        scroll_screen_up(console.attribute);
    else
        ++machine.cursor_row;
}

// Draws one glyph at the cursor and advances it, wrapping at once after the
// last column unless wrapping is off.
void draw_glyph(uint8_t character) {
    store_cell(cell_index(machine.cursor_column, machine.cursor_row), character, console.attribute);
    if (machine.cursor_column < machine.columns) {
        ++machine.cursor_column;
    } else if (console.wrap) {
        machine.cursor_column = 1;
        feed_line();
    }
}

// Sounds the console's bell.
void ring_bell() {
    tone_on(BELL_HZ);
    delay_ms(BELL_MS);
    tone_off();
}

// Carries out a byte outside an escape sequence: a control or a glyph.
void carry_out_byte(uint8_t c) {
    switch (c) {
    case CARRIAGE_RETURN:
        machine.cursor_column = 1;
        break;
    case LINE_FEED:
        feed_line();
        break;
    case BACKSPACE:
        if (machine.cursor_column > 1) --machine.cursor_column;
        break;
    case BELL:
        ring_bell();
        break;
    case ESCAPE:
        console.state = ParseState::ESCAPE_SEEN;
        break;
    default:
        draw_glyph(c);
        break;
    }
}

// The number of parameters the sequence holds (at most 16 are kept).
size_t count_parameters() {
    return std::min(console.parameter_index + (console.parameter_open ? 1 : 0), MAX_PARAMETERS);
}

// Parameter `index` of the sequence: missing or 0 gives `fallback`, and a
// value above `maximum` gives `maximum`.
int read_parameter(size_t index, int fallback, int maximum) {
    int value = index < count_parameters() ? console.parameters[index] : 0;
    if (value == 0) return fallback;
    return std::min(value, maximum);
}

// Changes the attribute by one graphic rendition number.
void apply_rendition(uint8_t number) {
    uint8_t& a = console.attribute;
    if (number == 0) {
        a = START_ATTRIBUTE;
    } else if (number == 1) {
        a = static_cast<uint8_t>(a | 0x08);
    } else if (number == 4) {
        a = static_cast<uint8_t>((a & 0xF8) | 0x01);
    } else if (number == 5) {
        a = static_cast<uint8_t>(a | 0x80);
    } else if (number == 7) {
        a = static_cast<uint8_t>((a & 0xF8) | 0x70);
    } else if (number == 8) {
        a = static_cast<uint8_t>(a & 0x88);
    } else if (number >= 30 && number <= 37) {
        a = static_cast<uint8_t>((a & 0xF8) | PC_COLOUR[number - 30]);
    } else if (number >= 40 && number <= 47) {
        a = static_cast<uint8_t>((a & 0x8F) | (PC_COLOUR[number - 40] << 4));
    }
}

// ESC [ ... m: every parameter in turn; an empty list counts as 0.
void set_rendition() {
    size_t count = count_parameters();
    if (count == 0) apply_rendition(0);
    for (size_t i = 0; i < count; ++i)
        apply_rendition(console.parameters[i]);
}

// ESC [ ... h and l: wrapping on or off, or a text mode being set.
void set_mode(bool on) {
    uint8_t mode = console.parameters[0];
    if (mode == WRAP_MODE)
        console.wrap = on;
    else if (mode <= 6 || (mode >= 13 && mode <= 19))
        clear_cells(TEXT_MODE_ATTRIBUTE);
}

// ESC [ row ; column H (or f): a row below the screen ignores the sequence.
void move_cursor_to() {
    int row = read_parameter(0, 1, LARGEST_PARAMETER);
    int column = read_parameter(1, 1, machine.columns);
    if (row > machine.rows) return;
    machine.cursor_row = row;
    machine.cursor_column = column;
}

// Carries out a complete sequence by its final byte; an unknown final byte
// is drawn as a character.
void apply_sequence(uint8_t final_byte) {
    int steps = read_parameter(0, 1, LARGEST_PARAMETER);
    switch (final_byte) {
    case 'A':
        machine.cursor_row = std::max(1, machine.cursor_row - steps);
        break;
    case 'B':
        machine.cursor_row = std::min<int>(machine.rows, machine.cursor_row + steps);
        break;
    case 'C':
        machine.cursor_column = std::min<int>(machine.columns, machine.cursor_column + steps);
        break;
    case 'D':
        machine.cursor_column = std::max(1, machine.cursor_column - steps);
        break;
    case 'H':
    case 'f':
        move_cursor_to();
        break;
    case 'J':
        clear_cells(console.attribute);
        break;
    case 'K':
        blank_to_end_of_row(machine.cursor_column, machine.cursor_row, console.attribute);
        break;
    case 's':
        console.saved_column = machine.cursor_column;
        console.saved_row = machine.cursor_row;
        break;
    case 'u':
        machine.cursor_column = console.saved_column;
        machine.cursor_row = console.saved_row;
        break;
    case 'm':
        set_rendition();
        break;
    case 'h':
    case 'l':
        set_mode(final_byte == 'h');
        break;
    default:
        draw_glyph(final_byte);
        break;
    }
}

// ---- Parser ------------------------------------------------------------------

// Starts collecting the parameters of a new ESC [ sequence.
void begin_sequence() {
    console.state = ParseState::SEQUENCE;
    std::fill(std::begin(console.parameters), std::end(console.parameters), uint8_t{0});
    console.parameter_index = 0;
    console.parameter_open = false;
}

// Takes one byte of an ESC [ sequence.
void take_sequence_byte(uint8_t c) {
    if (c >= '0' && c <= '9') {
        if (console.parameter_index < MAX_PARAMETERS) {
            uint8_t& value = console.parameters[console.parameter_index];
            value = static_cast<uint8_t>(value * 10 + (c - '0')); // kept modulo 256
        }
        console.parameter_open = true;
    } else if (c == ';') {
        if (console.parameter_index < MAX_PARAMETERS) ++console.parameter_index;
        console.parameter_open = true;
    } else if (c == '?' || c == '=') {
        // ignored
    } else if (c < 0x20) {
        carry_out_byte(c); // a control byte is carried out; ESC starts anew
    } else {
        console.state = ParseState::TEXT;
        apply_sequence(c);
    }
}

// The ANSI driver's handling of one byte.
void take_ansi_byte(uint8_t c) {
    switch (console.state) {
    case ParseState::TEXT:
        carry_out_byte(c);
        break;
    case ParseState::ESCAPE_SEEN:
        console.state = ParseState::TEXT;
        if (c == '[')
            begin_sequence();
        else
            carry_out_byte(c); // the ESC is dropped
        break;
    case ParseState::SEQUENCE:
        take_sequence_byte(c);
        break;
    }
}

// The DOS console write of one byte; false at 0x1A, which ends the write.
bool take_dos_byte(uint8_t c) {
    if (c == END_OF_FILE) return false;
    if (c != TAB) {
        take_ansi_byte(c);
        return true;
    }
    int spaces = TAB_STOP_COLUMNS - (machine.cursor_column - 1) % TAB_STOP_COLUMNS;
    for (int i = 0; i < spaces; ++i)
        take_ansi_byte(BLANK);
    return true;
}

} // namespace

// Starts the driver afresh, as at program start.
void reset_ansi_console() {
    console = AnsiConsole{};
}

// Passes console output through the text mode, the DOS console write and the
// ANSI driver, drawing it into the screen buffer before returning.
void write_ansi_console(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        if (c == LINE_FEED && !take_dos_byte(CARRIAGE_RETURN)) return; // text mode: CR LF
        if (!take_dos_byte(c)) return;
    }
}
