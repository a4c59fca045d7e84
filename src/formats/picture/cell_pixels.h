// The pixels of a picture's cells as images draw them: each cell a glyph
// (the face's ROM font, or the picture's own) in its foreground colour on its
// background, as palette indexes. The PNG image and the thumbnail share them.
#pragma once

#include "formats/picture/cp437_glyphs.h"
#include "formats/picture/glyph_font.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"

#include <cstddef>
#include <cstdint>

// How the cells of one picture become pixel rows: the face, the glyphs it
// draws with, and the sizes that follow.
struct CellPixels {
    const PictureColours& colours;
    const PictureFace& face;
    const GlyphFont& own_font; // height 0: the face's ROM font
    const RomFont& rom_font;
    size_t width; // of a cell, before the scale
    size_t height;
};

// Whether a font of the picture's own can draw every cell: 1 to 32 pixel
// rows high, 256 or 512 glyphs, and all their rows there.
bool is_whole_font(const GlyphFont& font);
// The cells' pixels of a picture's colours, face and font (its own when it
// has one: height_pixels not 0).
CellPixels choose_cell_pixels(const PictureColours& colours, const PictureFace& face,
                              const GlyphFont& font);
// One pixel row of a cell's glyph, the leftmost pixel in bit 15: the face's
// ROM font, or the picture's own font (of which a 512-glyph font's second
// half is chosen by bit 3 of the attribute).
uint16_t take_glyph_row(const CellPixels& cells, uint8_t character, uint8_t attribute,
                        size_t glyph_row);
// The palette indexes of one pixel row of a row of cells, a byte a pixel.
void index_pixel_row(const uint8_t* row_cells, size_t columns, size_t glyph_row,
                     const CellPixels& cells, uint8_t* out);

// One pixel row of a row of cells that have colours of 24 bits, as red,
// green and blue bytes, each pixel `scale` times; `first_cell` is the index
// of the row's first cell in the picture.
void colour_pixel_row(const uint8_t* row_cells, size_t columns, size_t first_cell, size_t glyph_row,
                      const CellPixels& cells, uint8_t* out);
