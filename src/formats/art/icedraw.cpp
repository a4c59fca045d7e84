// iCE Draw: the header's corners and the tail's parts checked against the
// file, the image walked pair by pair and run by run.
#include "formats/art/icedraw.h"

#include "formats/art/vga_palette.h"

#include <cstring>

namespace {

constexpr size_t ID_BYTES = 4;
constexpr size_t X1_AT = 4;
constexpr size_t Y1_AT = 6;
constexpr size_t X2_AT = 8;
constexpr size_t Y2_AT = 10;
constexpr size_t CELL_BYTES = 2;
constexpr size_t RUN_BYTES = 6; // 01 00, the count, the pair
constexpr uint8_t RUN_CHARACTER = 0x01;
constexpr uint8_t RUN_ATTRIBUTE = 0x00;

// A little-endian number of two bytes.
size_t take_word(const uint8_t* bytes, size_t at) {
    // The bytes widen to int before the shift, so the high byte is kept: 4F 00 gives 79, 00 01
    // gives 256.
    return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8);
}

// Walks the image from the header to `end`, handing each run of cells (its
// first cell's index, its count, the pair) to `store`; gives the cells, or
// false with a reason when a pair or a run is cut off by the font.
template <typename Store>
bool walk_image(const uint8_t* bytes, size_t end, size_t& cells, std::string& reason, Store store) {
    cells = 0;
    for (size_t at = ICEDRAW_HEADER_BYTES; at < end;) {
        // The loop condition leaves at least one byte here, so the subtraction cannot wrap and
        // only a single leftover byte fails.
        if (end - at < CELL_BYTES) {
            reason = "truncated: the image ends in half a cell at byte " + std::to_string(at) +
                     ", before the font";
            return false;
        }
        size_t count = 1;
        const uint8_t* pair = bytes + at;
        // A plain cell of character 01 in attribute 00 cannot stand as a pair; it takes a run,
        // such as 01 00 01 00 01 00 for one cell.
        if (pair[0] == RUN_CHARACTER && pair[1] == RUN_ATTRIBUTE) {
            if (end - at < RUN_BYTES) {
                reason =
                    "truncated: the run at byte " + std::to_string(at) + " is cut off by the font";
                return false;
            }
            // A count of 0 is accepted: the walk moves on six bytes and adds no cell.
            count = take_word(bytes, at + 2);
            pair = bytes + at + 4;
            at += RUN_BYTES;
        } else {
            at += CELL_BYTES;
        }
        // `store` gets the index before the count is added to it; when it stops the walk, it must
        // have set the reason itself.
        if (!store(cells, count, pair[0], pair[1])) return false;
        cells += count;
    }
    return true;
}

} // namespace

bool holds_icedraw_id(const uint8_t* bytes, size_t n) {
    // The length is tested first so that memcmp stays within the bytes. The literals are split
    // because \x would otherwise take the 1 as another hexadecimal digit.
    return n >= ID_BYTES && (std::memcmp(bytes,
                                         "\x04"
                                         "1.4",
                                         ID_BYTES) == 0 ||
                             std::memcmp(bytes,
                                         "\x04"
                                         "1.3",
                                         ID_BYTES) == 0);
}

bool read_icedraw_file(const uint8_t* bytes, size_t n, IceDrawFile& file, std::string& reason) {
    file = IceDrawFile{};
    // This keeps the subtraction that finds the font from wrapping; a file of exactly 4,156 bytes
    // passes and is refused later for having no cell.
    if (n < ICEDRAW_HEADER_BYTES + ICEDRAW_TAIL_BYTES) {
        reason = "truncated: " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                 ", too few for the iCE Draw header of 12 bytes, its font of 256 glyphs of "
                 "8 x 16 and its palette (4,156 bytes)";
        return false;
    }
    if (!holds_icedraw_id(bytes, n)) {
        reason = "not an iCE Draw file: it does not begin with 04 and 1.4 or 1.3";
        return false;
    }
    size_t x1 = take_word(bytes, X1_AT);
    size_t y1 = take_word(bytes, Y1_AT);
    size_t x2 = take_word(bytes, X2_AT);
    size_t y2 = take_word(bytes, Y2_AT);
    if (x1 > x2 || y1 > y2) {
        reason = "the header's corners cross: from column " + std::to_string(x1) + ", row " +
                 std::to_string(y1) + " to column " + std::to_string(x2) + ", row " +
                 std::to_string(y2);
        return false;
    }
    // The tail is found from the end: with n = 5000 the font begins at 856 and the palette at
    // 4952. Both pointers lead into the caller's bytes, which must outlive `file`.
    file.image_end = n - ICEDRAW_TAIL_BYTES;
    file.font = bytes + file.image_end;
    file.palette = file.font + ICEDRAW_FONT_GLYPHS * ICEDRAW_FONT_HEIGHT;
    if (!check_vga_levels(file.palette, 16, reason)) return false;
    // The width counts from column 0, whatever x1 is: x1 and y1 serve only the check above.
    size_t columns = x2 + 1;
    size_t most_cells = columns * (y2 + 1);
    size_t cells = 0;
    bool walked = walk_image(
        bytes, file.image_end, cells, reason, [&](size_t first, size_t count, uint8_t, uint8_t) {
            // Testing the count first keeps the subtraction from wrapping. With 2000 cells allowed
            // and first = 1990, a count of 10 passes and 11 fails.
            if (count <= most_cells && first <= most_cells - count) return true;
            reason = "the image holds more cells than the header's " + std::to_string(columns) +
                     " x " + std::to_string(y2 + 1) + " (x2 " + std::to_string(x2) + ", y2 " +
                     std::to_string(y2) + ")";
            return false;
        });
    if (!walked) return false;
    if (cells == 0) {
        reason = "no picture: the image before the font holds no cell";
        return false;
    }
    file.cells = cells;
    // Rows are rounded up from the cells, not taken from y2: 161 cells in 80 columns give 3 rows.
    file.size = ArtSize{columns, (cells + columns - 1) / columns};
    return true;
}

void read_icedraw_palette(const IceDrawFile& file, RgbColour palette[16]) {
    for (size_t colour = 0; colour < 16; ++colour)
        palette[colour] = widen_vga_colour(file.palette + VGA_COLOUR_BYTES * colour);
}

// `file` must come from a successful read of these same bytes; the walk's result is ignored
// because that read has already walked them whole.
void decode_icedraw_image(const uint8_t* bytes, const IceDrawFile& file, const ScreenView& view) {
    size_t cells = 0;
    std::string reason;
    walk_image(bytes, file.image_end, cells, reason,
               [&](size_t first, size_t count, uint8_t character, uint8_t attribute) {
                   // A run that goes past the view is cut at its last cell.
                   for (size_t i = 0; i < count && first + i < view_cells(view); ++i)
                       store_view_cell(view, first + i, character, attribute);
                   return true;
               });
    // `cells` is now the walk's total, so this blanks what is left of a partial last row: 79 cells
    // after 161 in 80 columns.
    for (size_t cell = cells; cell < view_cells(view); ++cell)
        store_view_cell(view, cell, MISSING_CELL_CHARACTER, MISSING_CELL_ATTRIBUTE);
}
