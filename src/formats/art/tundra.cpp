// TundraDraw: its stream walked command by command, once to measure and
// check it, once to draw.
#include "formats/art/tundra.h"

#include <algorithm>
#include <cstring>

namespace {

// The escape \x18 ends at the T, which is no hexadecimal digit, so the literal is nine characters
// and a closing zero that is not compared.
constexpr char TUNDRA_ID[] = "\x18TUNDRA24";
constexpr uint8_t MOVE = 1;
constexpr uint8_t FOREGROUND = 2;
constexpr uint8_t BACKGROUND = 4;
constexpr uint8_t BOTH = 6;
constexpr size_t COLOUR_BYTES = 4;
constexpr size_t MOVE_BYTES = 8;
constexpr RgbColour START_FOREGROUND{0xAA, 0xAA, 0xAA};
constexpr RgbColour START_BACKGROUND{0x00, 0x00, 0x00};

// A big-endian number of four bytes.
uint64_t take_long(const uint8_t* bytes) {
    // Widened before the shift: a plain byte becomes an int, whose sign bit a first byte of 0x80
    // or more would reach.
    return static_cast<uint64_t>(bytes[0]) << 24 | static_cast<uint64_t>(bytes[1]) << 16 |
           static_cast<uint64_t>(bytes[2]) << 8 | bytes[3];
}

// A colour of 24 bits of four bytes: 0, red, green, blue.
RgbColour take_colour(const uint8_t* bytes) {
    return RgbColour{bytes[1], bytes[2], bytes[3]};
}

// The names of the commands, for the reasons.
const char* command_name(uint8_t command) {
    switch (command) {
    case MOVE:
        return "move";
    case FOREGROUND:
        return "foreground";
    case BACKGROUND:
        return "background";
    // Only BOTH gets here: a plain character needs no further bytes, so it cannot be cut off.
    default:
        return "colours";
    }
}

// Walks the stream, handing each drawn cell (its row, its column, its
// character and colours) to `draw`; false, with a reason, when a command is
// cut off or a move leaves the canvas's columns.
template <typename Draw>
bool walk_tundra(const uint8_t* bytes, size_t n, std::string& reason, Draw draw) {
    // 64 bits, so that row + 1 does not wrap even after a move to the largest four-byte row.
    uint64_t row = 0;
    uint64_t column = 0;
    RgbColour foreground = START_FOREGROUND;
    RgbColour background = START_BACKGROUND;
    for (size_t at = TUNDRA_HEADER_BYTES; at < n;) {
        uint8_t command = bytes[at];
        // The bytes that follow the command byte: 8 for a move, 9 for both colours, 5 for one
        // colour, none for a plain character.
        size_t needed = command == MOVE         ? MOVE_BYTES
                        : command == BOTH       ? 1 + 2 * COLOUR_BYTES
                        : command == FOREGROUND ? 1 + COLOUR_BYTES
                        : command == BACKGROUND ? 1 + COLOUR_BYTES
                                                : 0;
        // The loop keeps at below n, so n - at - 1 cannot wrap.
        if (needed > n - at - 1) {
            reason = std::string("truncated: the ") + command_name(command) + " command at byte " +
                     std::to_string(at) + " needs " + std::to_string(needed) + " bytes, and " +
                     std::to_string(n - at - 1) + " follow";
            return false;
        }
        // Kept for the move's reason, as the position is advanced before the command is carried
        // out.
        const size_t start = at;
        const uint8_t* after = bytes + at + 1;
        at += 1 + needed;
        if (command == MOVE) {
            // The row is taken as it comes; only the column can make a move fail.
            row = take_long(after);
            column = take_long(after + 4);
            if (column >= TUNDRA_COLUMNS) {
                reason = "a move to column " + std::to_string(column) + ", row " +
                         std::to_string(row) + " at byte " + std::to_string(start) +
                         ": the canvas has columns 0 to 79";
                return false;
            }
            // A move draws nothing, so measure_tundra does not count a row that is only moved to.
            continue;
        }
        // A byte that is no command is its own character. The characters 1, 2, 4 and 6 can be
        // drawn only as the character byte of a colour command.
        uint8_t character = command;
        if (command == FOREGROUND || command == BOTH) {
            character = after[0];
            foreground = take_colour(after + 1);
        }
        if (command == BACKGROUND) {
            character = after[0];
            background = take_colour(after + 1);
        }
        // After the character come four bytes of foreground, then the background, at after + 5.
        if (command == BOTH) background = take_colour(after + 1 + COLOUR_BYTES);
        draw(row, column, character, foreground, background);
        // Wraps after drawing: 80 characters leave the cursor at row 1, column 0, yet the measured
        // height stays 1 until something is drawn there.
        if (++column == TUNDRA_COLUMNS) {
            column = 0;
            ++row;
        }
    }
    return true;
}

} // namespace

bool holds_tundra_id(const uint8_t* bytes, size_t n) {
    return n >= TUNDRA_HEADER_BYTES && std::memcmp(bytes, TUNDRA_ID, TUNDRA_HEADER_BYTES) == 0;
}

bool measure_tundra(const uint8_t* bytes, size_t n, ArtSize& size, std::string& reason) {
    if (!holds_tundra_id(bytes, n)) {
        reason = "not a TundraDraw file: it does not begin with 18 and TUNDRA24";
        return false;
    }
    // Begins at 1 for a stream that draws nothing. The maximum is needed because a move can go
    // back up; a cell drawn in row 24 makes 25 rows.
    uint64_t rows = 1;
    if (!walk_tundra(bytes, n, reason,
                     [&](uint64_t row, uint64_t, uint8_t, const RgbColour&, const RgbColour&) {
                         rows = std::max(rows, row + 1);
                     }))
        return false;
    size = ArtSize{TUNDRA_COLUMNS, static_cast<size_t>(rows)};
    return true;
}

void decode_tundra(const uint8_t* bytes, size_t n, const ScreenView& view, CellColours* colours) {
    // Every cell is filled first, as moves can skip cells. The array of colours must have
    // view_cells(view) entries.
    for (size_t cell = 0; cell < view_cells(view); ++cell) {
        store_view_cell(view, cell, MISSING_CELL_CHARACTER, MISSING_CELL_ATTRIBUTE);
        colours[cell] = CellColours{START_BACKGROUND, START_BACKGROUND};
    }
    std::string reason;
    // The result is not used: measure_tundra reports the reasons from the same walk. If the walk
    // stops early, the cells drawn until then stay.
    walk_tundra(bytes, n, reason,
                [&](uint64_t row, uint64_t column, uint8_t character, const RgbColour& foreground,
                    const RgbColour& background) {
                    // Tested while the row still has 64 bits, before the cast and the
                    // multiplication.
                    if (row >= view.rows || column >= view.columns) return;
                    size_t cell = static_cast<size_t>(row) * view.columns + column;
                    store_view_cell(view, cell, character,
                                    find_nearest_pc_attribute(foreground, background));
                    colours[cell] = CellColours{foreground, background};
                });
}
