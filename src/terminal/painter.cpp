// Painting the emulated text screen on a terminal with as few bytes as it can.
#include "terminal/painter.h"

#include "pc/pc_text.h"
#include "pc/sgr_pen.h"
#include "text/cp437.h"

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

// The bits of an attribute that a blank shows: its background, and with iCE
// colours the blink bit, which is then the background's bright bit.
uint8_t background_bits(bool ice_colours) {
    return ice_colours ? BACKGROUND_MASK | BLINK_BIT : BACKGROUND_MASK;
}

// Whether the pen need not change to paint a cell.
bool pen_fits(int pen, uint8_t character, uint8_t attribute, bool ice_colours) {
    if (pen < 0) return false;
    uint8_t shown = background_bits(ice_colours);
    if (cp437_is_blank(character)) return (pen & shown) == (attribute & shown);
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
        if (!pen_fits(state.pen, character, screen.cells[2 * cell + 1], state.ice_colours))
            return false;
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
// instead of writing them. The cursor stays. Not where the terminal is wider
// than the picture: the erase would colour the cells beside it.
bool erase_blank_row_end(std::string& out, PaintState& state, const PaintScreen& screen, int row,
                         int column, int columns) {
    constexpr int ERASE_BYTES = 3;
    if (state.terminal_columns > columns) return false;
    size_t first = static_cast<size_t>(row) * static_cast<size_t>(screen.columns);
    uint16_t key = shown_cell_key(screen.cells[2 * (first + static_cast<size_t>(column))],
                                  screen.cells[2 * (first + static_cast<size_t>(column)) + 1],
                                  state.ice_colours);
    if ((key & 0xFF) != 0x20) return false;
    int changed = 0;
    for (int c = column; c < columns; ++c) {
        size_t cell = first + static_cast<size_t>(c);
        if (shown_cell_key(screen.cells[2 * cell], screen.cells[2 * cell + 1], state.ice_colours) !=
            key)
            return false;
        if (!state.cells_known || state.shown[cell] != key) ++changed;
    }
    if (changed <= ERASE_BYTES) return false;
    out += "\x1b[K";
    for (int c = column; c < columns; ++c)
        state.shown[first + static_cast<size_t>(c)] = key;
    return true;
}

// A key that no cell has (0xFF shows as a blank, so its own key is that of
// a blank): a cell whose showing the painter does not know.
constexpr uint16_t UNKNOWN_CELL = 0x00FF;
// About what a scroll of the terminal costs, in bytes: a scroll region, a
// cursor move, the line feeds and the region's end.
constexpr size_t SCROLL_BYTES = 16;

// The rows of the picture that the terminal shows and how wide they are.
struct ShownArea {
    int rows;
    int columns;
};

// The keys of one screen row's shown cells.
void read_row_keys(const PaintScreen& screen, int row, int columns, bool ice_colours,
                   uint16_t* keys) {
    const uint8_t* cells =
        screen.cells + 2 * static_cast<size_t>(row) * static_cast<size_t>(screen.columns);
    for (int c = 0; c < columns; ++c)
        keys[c] = shown_cell_key(cells[2 * c], cells[2 * c + 1], ice_colours);
}

// About how many bytes painting a row whole costs: its cells that show
// more than a blank, and a move to it.
size_t estimate_row_bytes(const uint16_t* keys, int columns) {
    size_t bytes = 4;
    for (int c = 0; c < columns; ++c)
        if ((keys[c] & 0xFF) != 0x20) ++bytes;
    return bytes;
}

// The number of rows that the screen's rows moved up by (or, negative, down
// by) against what the terminal shows, when letting the terminal scroll by
// it and painting the rest costs fewer bytes than painting what changed in
// place; 0 otherwise.
int find_scroll(const PaintState& state, const PaintScreen& screen, ShownArea area) {
    if (area.rows < 2 || area.columns < 1) return 0;
    auto columns = static_cast<size_t>(area.columns);
    std::vector<uint16_t> keys(static_cast<size_t>(area.rows) * columns);
    std::vector<size_t> row_bytes(static_cast<size_t>(area.rows));
    auto screen_row = [&](int r) { return keys.data() + static_cast<size_t>(r) * columns; };
    auto shown_row = [&](int r) {
        return state.shown.data() + static_cast<size_t>(r) * static_cast<size_t>(screen.columns);
    };
    size_t in_place = 0; // painting every changed row without a scroll
    for (int r = 0; r < area.rows; ++r) {
        read_row_keys(screen, r, area.columns, state.ice_colours, screen_row(r));
        row_bytes[static_cast<size_t>(r)] = estimate_row_bytes(screen_row(r), area.columns);
        if (!std::equal(screen_row(r), screen_row(r) + columns, shown_row(r)))
            in_place += row_bytes[static_cast<size_t>(r)];
    }
    int best = 0;
    size_t best_bytes = in_place;
    // Up by k rows (k > 0), then down (k < 0), whose reverse line feeds take a
    // byte more each.
    for (int step : {1, -1}) {
        for (int k = step; k > -area.rows && k < area.rows && best_bytes > SCROLL_BYTES;
             k += step) {
            size_t bytes = SCROLL_BYTES + (k < 0 ? static_cast<size_t>(-k) : 0);
            for (int r = 0; r < area.rows && bytes < best_bytes; ++r) {
                int from = r + k;
                bool shown = from >= 0 && from < area.rows &&
                             std::equal(screen_row(r), screen_row(r) + columns, shown_row(from));
                if (!shown) bytes += row_bytes[static_cast<size_t>(r)];
            }
            if (bytes < best_bytes) {
                best = k;
                best_bytes = bytes;
            }
        }
    }
    return best;
}

// Lets the terminal move the rows of the picture up by `count` rows: line
// feeds on the picture's bottom row, inside a scroll region of the picture's
// rows unless the picture fills the terminal from its top row; a negative
// count moves them down, by reverse line feeds on its top row. The rows that
// moved are taken as shown in their new places, the rows that came in as
// unknown.
void append_terminal_scroll(std::string& out, PaintState& state, const PaintScreen& screen,
                            ShownArea area, int count) {
    int top = state.row_offset;
    int bottom = state.row_offset + area.rows - 1;
    bool whole_terminal = top == 0 && bottom == state.terminal_rows - 1;
    if (state.terminal_columns > area.columns && state.pen != -1) {
        // The rows that come in take the pen's background on many terminals:
        // beside the picture they must stay in the terminal's own colours.
        out += "\x1b[0m";
        state.pen = -1;
    }
    if (!whole_terminal) {
        out += "\x1b[";
        append_number(out, top + 1);
        out.push_back(';');
        append_number(out, bottom + 1);
        out.push_back('r');
        state.cursor_row = -1; // setting the region homes the cursor
        state.cursor_column = -1;
    }
    int edge = count > 0 ? bottom : top;
    append_cursor_move(out, state, edge,
                       state.cursor_row == edge && state.cursor_column >= 0 ? state.cursor_column
                                                                            : 0);
    if (count > 0)
        out.append(static_cast<size_t>(count), '\n');
    else
        for (int k = 0; k < -count; ++k)
            out += "\x1bM"; // RI, reverse index
    if (!whole_terminal) {
        out += "\x1b[r";
        state.cursor_row = -1;
        state.cursor_column = -1;
    }
    auto columns = static_cast<size_t>(area.columns);
    auto row_start = [&](int r) {
        return state.shown.begin() + static_cast<long>(r) * static_cast<long>(screen.columns);
    };
    // Up: each row from the one below it, top first; down: from the one
    // above, bottom first.
    for (int i = 0; i < area.rows; ++i) {
        int r = count > 0 ? i : area.rows - 1 - i;
        int from = r + count;
        if (from >= 0 && from < area.rows)
            std::copy(row_start(from), row_start(from) + static_cast<long>(columns), row_start(r));
        else
            std::fill(row_start(r), row_start(r) + static_cast<long>(columns), UNKNOWN_CELL);
    }
}

} // namespace

uint16_t shown_cell_key(uint8_t character, uint8_t attribute, bool ice_colours) {
    if (cp437_is_blank(character))
        return static_cast<uint16_t>(0x20 | (attribute & background_bits(ice_colours)) << 8);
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
    // The rows above the still ones, and how many of their columns are painted.
    int window_rows = screen.rows - std::max(state.still_bottom_rows, 0);
    int window_columns =
        state.window_columns > 0 ? std::min(columns, state.window_columns) : columns;
    if (state.cells_known && state.row_offset >= 0) {
        // The rows that scroll: those shown, above the rows that stay.
        ShownArea area{std::min(rows, window_rows), window_columns};
        if (int count = find_scroll(state, screen, area); count != 0)
            append_terminal_scroll(out, state, screen, area, count);
    }

    for (int row = 0; row < rows; ++row) {
        int row_columns = row < window_rows ? window_columns : columns;
        for (int column = 0; column < row_columns; ++column) {
            size_t cell = static_cast<size_t>(row) * static_cast<size_t>(screen.columns) +
                          static_cast<size_t>(column);
            uint8_t character = screen.cells[2 * cell];
            uint8_t attribute = screen.cells[2 * cell + 1];
            uint16_t key = shown_cell_key(character, attribute, state.ice_colours);
            if (state.cells_known && state.shown[cell] == key) continue;
            move_to_cell(out, state, screen, row + state.row_offset, column);
            if (!pen_fits(state.pen, character, attribute, state.ice_colours)) {
                append_pen_change(out, state.pen, attribute, state.ice_colours,
                                  state.pc_colours ? PC_PALETTE : nullptr);
                state.pen = attribute;
            }
            if (erase_blank_row_end(out, state, screen, row, column, row_columns)) break;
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
