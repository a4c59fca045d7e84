// The pixels of a picture's cells.
#include "formats/picture/cell_pixels.h"

#include "pc/pc_text.h"

namespace {

// Turns one pixel row of a row of cells, stored as character and attribute byte pairs, into
// palette indexes or RGB bytes. The font and cell size are settled once in a CellPixels, which
// both row writers then pass to one glyph lookup. That lookup indexes the font's rows unchecked,
// so a picture's own font has to be whole and the glyph row below the chosen height.
constexpr size_t MOST_FONT_HEIGHT_PIXELS = 32;
constexpr size_t FONT_HALF_GLYPHS = 256;

} // namespace

bool is_whole_font(const GlyphFont& font) {
    // A 256-glyph font 16 pixels high needs 256 * 16 = 4096 bytes of rows; bytes beyond that are
    // accepted.
    return font.height_pixels >= 1 && font.height_pixels <= MOST_FONT_HEIGHT_PIXELS &&
           (font.glyphs == FONT_HALF_GLYPHS || font.glyphs == 2 * FONT_HALF_GLYPHS) &&
           font.rows.size() >= font.glyphs * font.height_pixels;
}

CellPixels choose_cell_pixels(const PictureColours& colours, const PictureFace& face,
                              const GlyphFont& font) {
    // The ROM font is looked up even when the picture has its own; an own font of height 0 means
    // there is none.
    const RomFont& rom_font = choose_glyph_font(face);
    return CellPixels{colours,
                      face,
                      font,
                      rom_font,
                      face_cell_width(face),
                      font.height_pixels != 0 ? font.height_pixels : rom_font.height_pixels};
}

uint16_t take_glyph_row(const CellPixels& cells, uint8_t character, uint8_t attribute,
                        size_t glyph_row) {
    if (cells.own_font.height_pixels == 0)
        return fit_glyph_row(find_glyph_rows(cells.rom_font, character)[glyph_row],
                             cells.rom_font.width_pixels, cells.face, character);
    size_t glyph = character;
    // In a 512-glyph font the bright bit picks the upper half: character 0x41 becomes glyph 0x141.
    if (cells.own_font.glyphs > FONT_HALF_GLYPHS && (attribute & BRIGHT_BIT) != 0)
        glyph += FONT_HALF_GLYPHS;
    // One byte holds a row of 8 pixels; the shift puts its leftmost pixel at 0x8000, where the row
    // writers start testing.
    auto bits = static_cast<uint16_t>(
        cells.own_font.rows[glyph * cells.own_font.height_pixels + glyph_row] << 8);
    return fit_glyph_row(bits, 8, cells.face, character);
}

// Writes one byte per pixel, columns * width in all, without applying the face's scale.
void index_pixel_row(const uint8_t* row_cells, size_t columns, size_t glyph_row,
                     const CellPixels& cells, uint8_t* out) {
    for (size_t column = 0; column < columns; ++column) {
        uint8_t character = row_cells[2 * column];
        uint8_t attribute = choose_shown_attribute(row_cells[2 * column + 1], cells.colours);
        uint8_t foreground = attribute & FOREGROUND_MASK;
        // With iCE colours the blink bit is the background's bright bit.
        auto background = static_cast<uint8_t>(
            cells.colours.ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4);
        // Takes the stored attribute, not the shown one, so that a colour changed for showing
        // cannot switch the font half.
        uint16_t bits = take_glyph_row(cells, character, row_cells[2 * column + 1], glyph_row);
        for (size_t pixel = 0; pixel < cells.width; ++pixel)
            *out++ = (bits & (0x8000 >> pixel)) != 0 ? foreground : background;
    }
}

// Writes columns * width * scale * 3 bytes: 80 columns of 8 pixels at scale 2 take 3840. The scale
// widens pixels only; repeating the row downwards is left to the caller.
void colour_pixel_row(const uint8_t* row_cells, size_t columns, size_t first_cell, size_t glyph_row,
                      const CellPixels& cells, uint8_t* out) {
    for (size_t column = 0; column < columns; ++column) {
        uint8_t character = row_cells[2 * column];
        uint8_t attribute = row_cells[2 * column + 1];
        CellColours shown = choose_shown_colours(
            attribute, find_cell_colours(cells.colours, first_cell + column), cells.colours);
        uint16_t bits = take_glyph_row(cells, character, attribute, glyph_row);
        for (size_t pixel = 0; pixel < cells.width; ++pixel) {
            const RgbColour& rgb =
                (bits & (0x8000 >> pixel)) != 0 ? shown.foreground : shown.background;
            for (size_t copy = 0; copy < cells.face.scale; ++copy) {
                *out++ = rgb.red;
                *out++ = rgb.green;
                *out++ = rgb.blue;
            }
        }
    }
}
