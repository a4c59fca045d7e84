// The screen as lines of UTF-8 text with SGR colour codes.
#include "picture/print_text.h"

#include "pc/cp437.h"
#include "pc/pc_text.h"
#include "pc/sgr_pen.h"

#include <algorithm>

namespace {

constexpr int NO_PEN = -1;

// The background of an attribute: bits 4-6, and bit 7 too with iCE colours.
int background_of(int attribute, bool ice_colours) {
    return (attribute & (ice_colours ? BACKGROUND_MASK | BLINK_BIT : BACKGROUND_MASK)) >> 4;
}

// How many cells of a row come before the blanks on black that end it.
size_t count_kept_cells(const uint8_t* row_cells, size_t columns, const PictureColours& colours) {
    size_t kept = columns;
    while (kept > 0) {
        const uint8_t* cell = row_cells + 2 * (kept - 1);
        if (!cp437_is_blank(cell[0]) ||
            background_of(choose_shown_attribute(cell[1], colours), colours.ice_colours) != 0)
            break;
        --kept;
    }
    return kept;
}

} // namespace

std::string encode_print_text(const ScreenView& picture, size_t rows,
                              const PictureColours& colours) {
    std::string text;
    rows = std::min(rows, picture.rows);
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* row_cells = picture.cells + 2 * picture.columns * row;
        size_t kept = count_kept_cells(row_cells, picture.columns, colours);
        int pen = NO_PEN;
        for (size_t column = 0; column < kept; ++column) {
            uint8_t character = row_cells[2 * column];
            uint8_t attribute = choose_shown_attribute(row_cells[2 * column + 1], colours);
            bool blank_fits = pen != NO_PEN && cp437_is_blank(character) &&
                              background_of(pen, colours.ice_colours) ==
                                  background_of(attribute, colours.ice_colours);
            if (pen != attribute && !blank_fits) {
                // The whole pen, as the painter writes one from an unknown
                // pen: reset, foreground (90-97 when bright), background, blink.
                append_pen_change(text, NO_PEN, attribute, colours.ice_colours,
                                  colours.true_colour ? colours.palette.data() : nullptr);
                pen = attribute;
            }
            append_cp437_utf8(text, character);
        }
        text += "\x1b[0m\n";
    }
    return text;
}
