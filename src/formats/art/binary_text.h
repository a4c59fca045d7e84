// Binary text (.BIN): a raw copy of video memory, pairs of (character,
// attribute) row after row, with no header. The width is not in the file: a
// SAUCE record of binary text gives it (twice its file type), else it is 160
// columns, the width that the art scene's tools assume.
#pragma once

#include "formats/art/sauce.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t BINARY_TEXT_COLUMNS = 160;
// What the cells that a binary text does not reach hold.
constexpr uint8_t MISSING_CELL_CHARACTER = 0x20;
constexpr uint8_t MISSING_CELL_ATTRIBUTE = 0x00;

// The size of a picture in cells.
struct ArtSize {
    size_t columns = 0;
    size_t rows = 0;
};

// The width of a binary text whose SAUCE record is this one: the width given
// (--columns) when it is not 0; else twice the file type of a binary-text
// record (data type 5); else 160 columns.
size_t choose_binary_text_columns(const SauceRecord& sauce, size_t given_columns = 0);
// The size of a binary text of n bytes (the file without its SAUCE record
// and comments): its width as above, its whole rows, and a last partial row,
// unless that row only pads whole rows above it with black (each of its
// cells a blank, or a glyph in black, on black without the blink bit). Half
// a cell at the end (the end-of-file byte before a SAUCE record) is no cell.
// False, with a reason, when the file holds no whole cell.
bool measure_binary_text(const uint8_t* bytes, size_t n, const SauceRecord& sauce, ArtSize& size,
                         std::string& reason);
// The same for cells of a given width (an ArtWorx image's 80 columns).
bool measure_binary_cells(const uint8_t* bytes, size_t n, size_t columns, ArtSize& size,
                          std::string& reason);
// Fills a view with a binary text of n bytes, cell after cell from its
// top-left corner; the cells it does not reach are blanks in attribute 0.
// Reads no byte past n and stores no cell past the view.
void decode_binary_text(const uint8_t* bytes, size_t n, const ScreenView& view);
