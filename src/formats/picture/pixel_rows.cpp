// The pixel rows of a picture's image, packed by tables of glyph rows.
#include "formats/picture/pixel_rows.h"

#include "pc/pc_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t GLYPH_ROW_BITS = 16;

// Looks up a row of cells: each cell's colours and glyph rows.
void look_up_row(PixelRows& pixels, size_t row) {
    const size_t columns = pixels.picture.columns;
    const size_t height = pixels.cell_height;
    const uint8_t* cells = pixels.picture.cells + 2 * columns * row;
    const CellPixels glyphs = choose_cell_pixels(pixels.colours, pixels.face, *pixels.font);
    // The ROM's glyph rows stand as they are unless a 9-dot cell widens an
    // 8-dot glyph.
    const bool direct = pixels.font->height_pixels == 0 &&
                        (!pixels.face.nine_dots || pixels.rom_font->width_pixels >= 9);
    for (size_t column = 0; column < columns; ++column) {
        uint8_t character = cells[2 * column];
        uint8_t attribute = cells[2 * column + 1];
        uint8_t shown = choose_shown_attribute(attribute, pixels.colours);
        int background = background_index(shown, pixels.colours.ice_colours);
        pixels.foregrounds[column] = static_cast<uint8_t>((shown & FOREGROUND_MASK) * 0x11);
        pixels.backgrounds[column] = static_cast<uint8_t>(background * 0x11);
        uint16_t* bits = &pixels.glyph_bits[column];
        if (direct) {
            // The packing reads only the top cell-width bits, which are the ROM's own.
            const uint16_t* rows = find_glyph_rows(*pixels.rom_font, character);
            for (size_t glyph_row = 0; glyph_row < height; ++glyph_row)
                bits[glyph_row * columns] = rows[glyph_row];
            continue;
        }
        for (size_t glyph_row = 0; glyph_row < height; ++glyph_row)
            bits[glyph_row * columns] = take_glyph_row(glyphs, character, attribute, glyph_row);
    }
    pixels.looked_up = row + 1;
}

// The masks of every glyph row of a cell: for each pattern of its top
// cell-width bits, the cell's bytes with 0xF where a pixel is lit.
void make_masks(PixelRows& pixels) {
    const size_t width = pixels.cell_width;
    const size_t scale = pixels.face.scale;
    pixels.cell_bytes = width * scale / 2;
    pixels.masks.assign((size_t{1} << width) * pixels.cell_bytes, 0);
    for (size_t pattern = 0; pattern < (size_t{1} << width); ++pattern) {
        uint8_t* mask = &pixels.masks[pattern * pixels.cell_bytes];
        for (size_t pixel = 0; pixel < width * scale; ++pixel)
            if (((pattern >> (width - 1 - pixel / scale)) & 1U) != 0)
                mask[pixel / 2] |= pixel % 2 == 0 ? 0xF0 : 0x0F;
    }
}

// Packs a pixel row of cells of four bytes (eight pixels), by the masks: the
// same bitwise work on each byte of a word.
void pack_by_masks_of_four(const PixelRows& pixels, const uint16_t* bits, uint8_t* out) {
    // Locals, so that the stores through `out` do not make them be read again.
    const size_t columns = pixels.picture.columns;
    const uint8_t* masks = pixels.masks.data();
    const uint8_t* foregrounds = pixels.foregrounds.data();
    const uint8_t* backgrounds = pixels.backgrounds.data();
    for (size_t column = 0; column < columns; ++column, out += 4) {
        uint32_t lit = 0;
        std::memcpy(&lit, masks + 4 * (bits[column] >> 8), 4);
        uint32_t background = backgrounds[column] * 0x01010101U;
        uint32_t differ = (foregrounds[column] * 0x01010101U) ^ background;
        uint32_t packed = background ^ (differ & lit);
        std::memcpy(out, &packed, 4);
    }
}

// Packs a pixel row of cells that are a whole number of bytes, by the masks.
void pack_by_masks(const PixelRows& pixels, const uint16_t* bits, uint8_t* out) {
    const size_t columns = pixels.picture.columns;
    const size_t shift = GLYPH_ROW_BITS - pixels.cell_width;
    const size_t cell_bytes = pixels.cell_bytes;
    for (size_t column = 0; column < columns; ++column, out += cell_bytes) {
        const uint8_t* mask = &pixels.masks[(bits[column] >> shift) * cell_bytes];
        uint8_t background = pixels.backgrounds[column];
        auto differ = static_cast<uint8_t>(pixels.foregrounds[column] ^ background);
        for (size_t at = 0; at < cell_bytes; ++at)
            out[at] = static_cast<uint8_t>(background ^ (differ & mask[at]));
    }
}

// Packs a pixel row a pixel at a time: cells that end inside a byte.
void pack_by_pixels(const PixelRows& pixels, const uint16_t* bits, uint8_t* out) {
    const size_t columns = pixels.picture.columns;
    const size_t scale = pixels.face.scale;
    size_t at = 0; // in pixels
    for (size_t column = 0; column < columns; ++column) {
        auto foreground = static_cast<uint8_t>(pixels.foregrounds[column] & 0x0F);
        auto background = static_cast<uint8_t>(pixels.backgrounds[column] & 0x0F);
        for (size_t pixel = 0; pixel < pixels.cell_width; ++pixel) {
            uint8_t index = (bits[column] & (0x8000U >> pixel)) != 0 ? foreground : background;
            for (size_t copy = 0; copy < scale; ++copy, ++at) {
                if (at % 2 == 0)
                    out[at / 2] = static_cast<uint8_t>(index << 4);
                else
                    out[at / 2] = static_cast<uint8_t>(out[at / 2] | index);
            }
        }
    }
}

} // namespace

bool begin_pixel_rows(PixelRows& pixels, const ScreenView& picture, size_t rows,
                      const PictureColours& colours, const GlyphFont& font,
                      const PictureFace& face) {
    rows = std::min(rows, picture.rows);
    if (rows == 0 || picture.columns == 0) return false;
    if (font.height_pixels != 0 && !is_whole_font(font)) return false;
    if (face.scale < 1 || face.scale > MOST_FACE_SCALE) return false;
    pixels.picture = picture;
    pixels.colours = colours;
    pixels.face = face;
    pixels.font = &font;
    pixels.rom_font = &choose_glyph_font(face);
    pixels.stretch = choose_row_stretch(face);
    pixels.rows = rows;
    pixels.cell_width = face_cell_width(face);
    pixels.cell_height =
        font.height_pixels != 0 ? font.height_pixels : pixels.rom_font->height_pixels;
    pixels.width_pixels = picture.columns * pixels.cell_width * face.scale;
    pixels.height_pixels = stretch_rows(rows * pixels.cell_height, pixels.stretch) * face.scale;
    // Cells with colours of 24 bits make an RGB image; else a palette of sixteen.
    pixels.rgb = colours.true_colours != nullptr && colours.colour_flag;
    pixels.row_bytes = pixels.rgb ? 3 * pixels.width_pixels : (pixels.width_pixels + 1) / 2;
    pixels.looked_up = 0;
    pixels.foregrounds.assign(picture.columns, 0);
    pixels.backgrounds.assign(picture.columns, 0);
    pixels.glyph_bits.assign(picture.columns * pixels.cell_height, 0);
    pixels.masks.clear();
    pixels.cell_bytes = 0;
    if (!pixels.rgb && pixels.cell_width * face.scale % 2 == 0) make_masks(pixels);
    return true;
}

void pack_pixel_row(PixelRows& pixels, size_t row, size_t glyph_row, uint8_t* out) {
    const size_t columns = pixels.picture.columns;
    if (pixels.rgb) {
        // Rows of colours of 24 bits: three bytes a pixel, no table.
        const CellPixels glyphs = choose_cell_pixels(pixels.colours, pixels.face, *pixels.font);
        colour_pixel_row(pixels.picture.cells + 2 * columns * row, columns, columns * row,
                         glyph_row, glyphs, out);
        return;
    }
    if (pixels.looked_up != row + 1) look_up_row(pixels, row);
    const uint16_t* bits = &pixels.glyph_bits[glyph_row * pixels.picture.columns];
    if (pixels.cell_bytes == 4)
        pack_by_masks_of_four(pixels, bits, out);
    else if (!pixels.masks.empty())
        pack_by_masks(pixels, bits, out);
    else
        pack_by_pixels(pixels, bits, out);
}

size_t count_row_copies(const PixelRows& pixels, size_t row, size_t glyph_row) {
    size_t pixel_row = row * pixels.cell_height + glyph_row;
    return (stretch_rows(pixel_row + 1, pixels.stretch) - stretch_rows(pixel_row, pixels.stretch)) *
           pixels.face.scale;
}
