// The pixel rows of a PNG image of a picture: its cells' pixels
// (cell_pixels.h) as palette indexes of four bits, two a byte, the left pixel
// in the high four bits; or, where the cells have colours of 24 bits, as
// red, green and blue bytes. A row of cells is looked up once (its colours
// and glyph rows), then each of its pixel rows is packed by a table of the
// glyph row's bits.
#pragma once

#include "formats/picture/cell_pixels.h"
#include "formats/picture/glyph_font.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture in the making of its pixel rows.
struct PixelRows {
    ScreenView picture;
    PictureColours colours;
    PictureFace face;
    const GlyphFont* font = nullptr; // the picture's own (height 0: the face's ROM font)
    const RomFont* rom_font = nullptr;
    RowStretch stretch;       // the DOS aspect's, or none
    size_t rows = 0;          // rows of cells drawn
    size_t cell_width = 0;    // in pixels, before the scale: 8, or 9 in 9-dot cells
    size_t cell_height = 0;   // in pixels, before the aspect and the scale
    size_t width_pixels = 0;  // of the image: columns x cell width x scale
    size_t height_pixels = 0; // of the image: the rows of cells, stretched and scaled
    bool rgb = false;         // red, green and blue bytes, not palette indexes
    size_t row_bytes = 0;     // of a packed pixel row: two pixels a byte, or three bytes a pixel
    // The row of cells looked up last (its number + 1, 0 for none), and of
    // each of its cells the colours, as a byte of two pixels, and the glyph
    // rows (glyph row after glyph row, a cell's bits with the left pixel in
    // bit 15).
    size_t looked_up = 0;
    std::vector<uint8_t> foregrounds;
    std::vector<uint8_t> backgrounds;
    std::vector<uint16_t> glyph_bits;
    // By a cell's glyph row (the top 8 or 9 bits), the bytes of its pixels as
    // masks: a four-bit 0xF for each lit pixel. Empty where a cell is not a
    // whole number of bytes (9-dot cells at an odd scale) and in an RGB image.
    std::vector<uint8_t> masks;
    size_t cell_bytes = 0; // bytes of a cell's pixels in `masks`
};

// Prepares the pixel rows of the top rows of a picture (at most all of
// them) in a face, with the picture's own font when it has one (height 0 for
// none), which must outlive the rows; false when there is no row, the font is not whole or the
// scale is not 1 to 4.
bool begin_pixel_rows(PixelRows& pixels, const ScreenView& picture, size_t rows,
                      const PictureColours& colours, const GlyphFont& font,
                      const PictureFace& face);
// Packs pixel row `glyph_row` of row of cells `row` (before the aspect and
// the scale repeat it) into `out`, row_bytes bytes.
void pack_pixel_row(PixelRows& pixels, size_t row, size_t glyph_row, uint8_t* out);
// How many times the image shows pixel row `glyph_row` of row of cells
// `row`: the DOS aspect's copies, each scale times.
size_t count_row_copies(const PixelRows& pixels, size_t row, size_t glyph_row);
