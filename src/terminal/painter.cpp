// Painting the emulated text screen on a terminal with as few bytes as it can.
#include "terminal/painter.h"

#include "pc/cp437.h"
#include "pc/pc_text.h"

#include <algorithm>

namespace {

// Appends a decimal number.
void append_number(std::string& out, int value) {
    out += std::to_string(value);
}

// Appends a control sequence: ESC [ number final, the number left out when it is 1.
void append_sequence(std::string& out, int number, char final_byte) {
    out += "\x1b[";
    if (number != 1) append_number(out, number);
    out.push_back(final_byte);
}

// The absolute cursor move to a terminal position (from 0).
std::string absolute_move(int row, int column) {
    std::string move = "\x1b[";
    if (row != 0 || column != 0) append_number(move, row + 1);
    if (column != 0) {
        move.push_back(';');
        append_number(move, column + 1);
    }
    move.push_back('H');
    return move;
}

// The shortest move along the row the cursor stands on, to another column.
std::string move_along_row(int from_column, int column) {
    if (column == from_column) return "";
    if (column == 0) return "\r";
    std::string best;
    append_sequence(best, column + 1, 'G');
    if (column > from_column) {
        std::string forward;
        append_sequence(forward, column - from_column, 'C');
        if (forward.size() < best.size()) best = forward;
    }
    return best;
}

// Whether the pen need not change to paint a cell.
bool pen_fits(int pen, uint8_t character, uint8_t attribute) {
    if (pen < 0) return false;
    if (cp437_is_blank(character)) return (pen & BACKGROUND_MASK) == (attribute & BACKGROUND_MASK);
    return pen == attribute;
}

// The cheapest way to move the cursor: rewriting the unchanged cells between
// the cursor and the target in the current pen, when that is shorter than a move.
bool rewrite_gap(std::string& out, const PaintState& state, const PaintScreen& screen, int row,
                 int column, size_t move_bytes) {
    if (state.cursor_row != row || state.cursor_column > column || state.cursor_column < 0)
        return false;
    int screen_row = row - state.row_offset;
    size_t bytes = 0;
    for (int c = state.cursor_column; c < column; ++c) {
        size_t cell = static_cast<size_t>(screen_row) * static_cast<size_t>(screen.columns) +
                      static_cast<size_t>(c);
        uint8_t character = screen.cells[2 * cell];
        if (!pen_fits(state.pen, character, screen.cells[2 * cell + 1])) return false;
        bytes += cp437_utf8_length(character);
        if (bytes >= move_bytes) return false;
    }
    for (int c = state.cursor_column; c < column; ++c) {
        size_t cell = static_cast<size_t>(screen_row) * static_cast<size_t>(screen.columns) +
                      static_cast<size_t>(c);
        append_cp437_utf8(out, screen.cells[2 * cell]);
    }
    return true;
}

// Moves the cursor to a terminal position before a cell is painted there.
void move_to_cell(std::string& out, PaintState& state, const PaintScreen& screen, int row,
                  int column) {
    if (state.cursor_row == row && state.cursor_column == column) return;
    std::string move;
    if (state.cursor_row >= 0 && state.cursor_column >= 0) {
        // the next row by a line feed: the target row lies inside the terminal, so it never scrolls
        if (state.cursor_row == row)
            move = move_along_row(state.cursor_column, column);
        else if (state.cursor_row + 1 == row)
            move.append(1, '\n').append(move_along_row(state.cursor_column, column));
    }
    std::string absolute = absolute_move(row, column);
    if (move.empty() || absolute.size() < move.size()) move = absolute;
    if (rewrite_gap(out, state, screen, row, column, move.size())) {
        state.cursor_column = column;
        return;
    }
    out += move;
    state.cursor_row = row;
    state.cursor_column = column;
}

// Sets the cursor's visibility when it is not yet as wanted.
void set_cursor_visible(std::string& out, PaintState& state, bool visible) {
    if (state.cursor_visible == (visible ? 1 : 0)) return;
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    state.cursor_visible = visible ? 1 : 0;
}

// Where the rest of a row is blanks of one background and enough of them
// changed, erases to the end of the line in the pen's background (3 bytes)
// instead of writing them. The cursor stays.
bool erase_blank_row_end(std::string& out, PaintState& state, const PaintScreen& screen, int row,
                         int column, int columns) {
    constexpr int ERASE_BYTES = 3;
    size_t first = static_cast<size_t>(row) * static_cast<size_t>(screen.columns);
    uint16_t key = shown_cell_key(screen.cells[2 * (first + static_cast<size_t>(column))],
                                  screen.cells[2 * (first + static_cast<size_t>(column)) + 1]);
    if ((key & 0xFF) != 0x20) return false;
    int changed = 0;
    for (int c = column; c < columns; ++c) {
        size_t cell = first + static_cast<size_t>(c);
        if (shown_cell_key(screen.cells[2 * cell], screen.cells[2 * cell + 1]) != key) return false;
        if (!state.cells_known || state.shown[cell] != key) ++changed;
    }
    if (changed <= ERASE_BYTES) return false;
    out += "\x1b[K";
    for (int c = column; c < columns; ++c)
        state.shown[first + static_cast<size_t>(c)] = key;
    return true;
}

} // namespace

int ansi_colour(int pc_colour) {
    return ANSI_OF_PC_COLOUR[pc_colour & 7];
}

void append_pen_change(std::string& out, int from, uint8_t to) {
    std::string parameters;
    auto add = [&parameters](int value) {
        if (!parameters.empty()) parameters.push_back(';');
        append_number(parameters, value);
    };
    bool known = from >= 0;
    if (!known) add(0); // a known start: the user's own modes are off
    int foreground = to & 0x0F;
    if (!known || (from & 0x0F) != foreground)
        add((foreground & BRIGHT_BIT ? 90 : 30) + ansi_colour(foreground));
    int background = (to & BACKGROUND_MASK) >> 4;
    if (!known || (from & BACKGROUND_MASK) >> 4 != background) add(40 + ansi_colour(background));
    bool blink = (to & BLINK_BIT) != 0;
    if (blink && (!known || (from & BLINK_BIT) == 0)) add(5);
    if (!blink && known && (from & BLINK_BIT) != 0) add(25);
    if (parameters.empty()) return;
    out += "\x1b[";
    out += parameters;
    out.push_back('m');
}

uint16_t shown_cell_key(uint8_t character, uint8_t attribute) {
    if (cp437_is_blank(character))
        return static_cast<uint16_t>(0x20 | (attribute & BACKGROUND_MASK) << 8);
    return static_cast<uint16_t>(character | attribute << 8);
}

void forget_shown(PaintState& state) {
    state.cells_known = false;
    state.pen = -1;
    state.cursor_row = -1;
    state.cursor_column = -1;
    state.cursor_visible = -1;
}

void append_cursor_move(std::string& out, PaintState& state, int row, int column) {
    if (state.cursor_row == row && state.cursor_column == column) return;
    std::string move = absolute_move(row, column);
    if (state.cursor_row == row && state.cursor_column >= 0) {
        std::string along = move_along_row(state.cursor_column, column);
        if (along.size() < move.size()) move = along;
    }
    out += move;
    state.cursor_row = row;
    state.cursor_column = column;
}

void append_screen_update(std::string& out, PaintState& state, const PaintScreen& screen) {
    int rows =
        std::clamp(std::min(screen.rows, state.terminal_rows - state.row_offset), 0, screen.rows);
    int columns = std::clamp(std::min(screen.columns, state.terminal_columns), 0, screen.columns);
    size_t cells = static_cast<size_t>(screen.rows) * static_cast<size_t>(screen.columns);
    if (state.shown.size() != cells) {
        state.shown.assign(cells, 0);
        state.cells_known = false;
    }
    bool cursor_inside = screen.cursor_row >= 1 && screen.cursor_row <= rows &&
                         screen.cursor_column >= 1 && screen.cursor_column <= columns;
    bool visible = screen.cursor_visible && cursor_inside;
    // Hidden first, so that the cursor does not run across the picture.
    if (!visible || state.cursor_visible != 1) set_cursor_visible(out, state, false);

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            size_t cell = static_cast<size_t>(row) * static_cast<size_t>(screen.columns) +
                          static_cast<size_t>(column);
            uint8_t character = screen.cells[2 * cell];
            uint8_t attribute = screen.cells[2 * cell + 1];
            uint16_t key = shown_cell_key(character, attribute);
            if (state.cells_known && state.shown[cell] == key) continue;
            move_to_cell(out, state, screen, row + state.row_offset, column);
            if (!pen_fits(state.pen, character, attribute)) {
                append_pen_change(out, state.pen, attribute);
                state.pen = attribute;
            }
            if (erase_blank_row_end(out, state, screen, row, column, columns)) break;
            append_cp437_utf8(out, character);
            state.shown[cell] = key;
            // At the terminal's last column the cursor waits to wrap: its place is unsure.
            if (++state.cursor_column >= state.terminal_columns) state.cursor_column = -1;
        }
    }
    state.cells_known = true;

    if (visible) {
        append_cursor_move(out, state, screen.cursor_row - 1 + state.row_offset,
                           screen.cursor_column - 1);
        set_cursor_visible(out, state, true);
    }
}
