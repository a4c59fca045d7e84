// Binary text: the width from SAUCE or the convention, the height from the
// length, and the cells copied as they are.
#include "formats/art/binary_text.h"

#include "pc/pc_text.h"
#include "text/cp437.h"

namespace {

constexpr size_t CELL_BYTES = 2;

// Whether a cell shows nothing but black: a blank, or a glyph drawn in black,
// on a black background, without the blink bit (which may stand for a bright
// background).
bool shows_only_black(uint8_t character, uint8_t attribute) {
    if ((attribute & (BACKGROUND_MASK | BLINK_BIT)) != 0) return false;
    return cp437_is_blank(character) || (attribute & FOREGROUND_MASK) == 0;
}

} // namespace

size_t choose_binary_text_columns(const SauceRecord& sauce, size_t given_columns) {
    if (given_columns != 0) return given_columns;
    if (sauce.present && sauce.data_type == SAUCE_BINARY_TEXT_DATA && sauce.file_type != 0)
        return 2 * static_cast<size_t>(sauce.file_type);
    return BINARY_TEXT_COLUMNS;
}

bool measure_binary_text(const uint8_t* bytes, size_t n, const SauceRecord& sauce, ArtSize& size,
                         std::string& reason) {
    return measure_binary_cells(bytes, n, choose_binary_text_columns(sauce), size, reason);
}

bool measure_binary_cells(const uint8_t* bytes, size_t n, size_t columns, ArtSize& size,
                          std::string& reason) {
    size.columns = columns;
    size_t cells = n / CELL_BYTES;
    size.rows = cells / size.columns;
    size_t partial = cells % size.columns;
    if (cells == 0) {
        reason = "no picture: " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                 ", not one character and its attribute";
        return false;
    }
    if (partial == 0) return true;
    bool padding = size.rows > 0;
    for (size_t cell = cells - partial; cell < cells && padding; ++cell)
        padding = shows_only_black(bytes[CELL_BYTES * cell], bytes[CELL_BYTES * cell + 1]);
    if (!padding) ++size.rows;
    return true;
}

void decode_binary_text(const uint8_t* bytes, size_t n, const ScreenView& view) {
    size_t cells = n / CELL_BYTES;
    for (size_t cell = 0; cell < view_cells(view); ++cell) {
        if (cell < cells)
            store_view_cell(view, cell, bytes[CELL_BYTES * cell], bytes[CELL_BYTES * cell + 1]);
        else
            store_view_cell(view, cell, MISSING_CELL_CHARACTER, MISSING_CELL_ATTRIBUTE);
    }
}
