// The screen as lines of UTF-8 text with SGR colour codes.
#include "formats/picture/print_text.h"

#include "formats/picture/picture_face.h"

#include "pc/pc_text.h"
#include "pc/sgr_pen.h"
#include "text/cp437.h"

#include <algorithm>

std::string encode_print_text(const ScreenView& picture, size_t rows, const PictureColours& colours,
                              const CodePage* code_page) {
    std::string text;
    rows = std::min(rows, picture.rows);
    const RgbColour* palette = colours.true_colour ? colours.palette.data() : nullptr;
    for (size_t row = 0; row < rows; ++row) {
        size_t kept = count_kept_cells(picture, row, colours);
        CellPen pen;
        for (size_t column = 0; column < kept; ++column) {
            size_t cell = row * picture.columns + column;
            uint8_t character = load_view_cell(picture, cell).character;
            CellPen next = find_cell_pen(picture, cell, colours);
            bool blank_fits = pen.attribute != NO_PEN && cp437_is_blank(character) &&
                              same_background(pen, next, colours.ice_colours);
            if (!same_cell_pen(pen, next) && !blank_fits) {
                // The whole pen, as the painter writes one from an unknown
                // pen: reset, foreground (90-97 when bright), background,
                // blink; a cell's own colours as 38;2 and 48;2.
                auto attribute = static_cast<uint8_t>(next.attribute);
                if (next.own != nullptr)
                    append_whole_pen(text, attribute, colours.ice_colours, palette, *next.own);
                else
                    append_pen_change(text, NO_PEN, attribute, colours.ice_colours, palette);
                pen = next;
            }
            append_shown_utf8(text, character, code_page);
        }
        text += "\x1b[0m\n";
    }
    return text;
}
