// PNG images of a picture through libpng: a palette image of the sixteen PC
// colours, encoded row by row into memory.
#include "picture/png_image.h"

#include "pc/pc_text.h"
#include "picture/cp437_glyphs.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

constexpr size_t CELL_WIDTH_PIXELS = 8;
constexpr size_t CELL_HEIGHT_PIXELS = 16;
constexpr int BITS_PER_PIXEL = 4;
constexpr size_t MOST_FONT_HEIGHT_PIXELS = 32;
constexpr size_t FONT_HALF_GLYPHS = 256;

// libpng's error handler: back to the setjmp of encode_screen_png, quietly.
[[noreturn]] void leave_on_error(png_structp writer, png_const_charp /*message*/) {
    png_longjmp(writer, 1);
}

// libpng's warning handler: warnings are not shown.
void ignore_warning(png_structp /*writer*/, png_const_charp /*message*/) {}

// libpng's output: appended to the memory block given as its io pointer.
void append_png_bytes(png_structp writer, png_bytep bytes, size_t n) {
    auto* block = static_cast<std::string*>(png_get_io_ptr(writer));
    block->append(reinterpret_cast<const char*>(bytes), n);
}

// libpng's flush: nothing to flush in memory.
void flush_nothing(png_structp /*writer*/) {}

// Whether a font of the picture's own can draw every cell: 1 to 32 pixel
// rows high, 256 or 512 glyphs, and all their rows there.
bool is_whole_font(const GlyphFont& font) {
    return font.height_pixels >= 1 && font.height_pixels <= MOST_FONT_HEIGHT_PIXELS &&
           (font.glyphs == FONT_HALF_GLYPHS || font.glyphs == 2 * FONT_HALF_GLYPHS) &&
           font.rows.size() >= font.glyphs * font.height_pixels;
}

// The pixel rows of a glyph: the font's, or the program's own 16.
size_t glyph_height(const GlyphFont& font) {
    return font.height_pixels != 0 ? font.height_pixels : CELL_HEIGHT_PIXELS;
}

// One pixel row of a cell's glyph: the program's own, or the picture's font's
// (of which a 512-glyph font's second half is chosen by bit 3 of the
// attribute).
uint8_t take_glyph_row(uint8_t character, uint8_t attribute, size_t glyph_row,
                       const GlyphFont& font) {
    if (font.height_pixels == 0) return CP437_GLYPHS[character][glyph_row];
    size_t glyph = character;
    if (font.glyphs > FONT_HALF_GLYPHS && (attribute & BRIGHT_BIT) != 0) glyph += FONT_HALF_GLYPHS;
    return font.rows[glyph * font.height_pixels + glyph_row];
}

// Packs one pixel row of a row of cells: two palette indexes a byte, the
// left pixel in the high four bits.
void pack_pixel_row(const uint8_t* row_cells, size_t columns, size_t glyph_row,
                    const PictureColours& colours, const GlyphFont& font, uint8_t* out) {
    for (size_t column = 0; column < columns; ++column) {
        uint8_t character = row_cells[2 * column];
        uint8_t attribute = choose_shown_attribute(row_cells[2 * column + 1], colours);
        uint8_t foreground = attribute & FOREGROUND_MASK;
        // With iCE colours the blink bit is the background's bright bit.
        auto background = static_cast<uint8_t>(
            colours.ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4);
        uint8_t bits = take_glyph_row(character, row_cells[2 * column + 1], glyph_row, font);
        for (size_t pixel = 0; pixel < CELL_WIDTH_PIXELS; pixel += 2) {
            uint8_t left = (bits & (0x80 >> pixel)) != 0 ? foreground : background;
            uint8_t right = (bits & (0x40 >> pixel)) != 0 ? foreground : background;
            out[column * CELL_WIDTH_PIXELS / 2 + pixel / 2] =
                static_cast<uint8_t>(left << 4 | right);
        }
    }
}

} // namespace

bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png, const GlyphFont& font) {
    png.clear();
    rows = std::min(rows, picture.rows);
    if (rows == 0 || picture.columns == 0) return false;
    if (font.height_pixels != 0 && !is_whole_font(font)) return false;
    std::vector<uint8_t> pixel_row(picture.columns * CELL_WIDTH_PIXELS / 2); // two pixels a byte
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_on_error, ignore_warning);
    if (writer == nullptr) return false;
    png_infop info = png_create_info_struct(writer);
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        return false;
    }
    // libpng reports errors by a jump back here; from here on this function
    // makes no object that would need a destructor.
    if (setjmp(png_jmpbuf(writer)) != 0) { // NOLINT(cert-err52-cpp)
        png_destroy_write_struct(&writer, &info);
        png.clear();
        return false;
    }
    png_set_write_fn(writer, &png, append_png_bytes, flush_nothing);
    // A whole drawing may be taller than libpng's own limit of a million
    // pixel rows; the format takes 2^31 - 1.
    png_set_user_limits(writer, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(picture.columns * CELL_WIDTH_PIXELS),
                 static_cast<png_uint_32>(rows * glyph_height(font)), BITS_PER_PIXEL,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (size_t i = 0; i < 16; ++i)
        palette[i] =
            png_color{colours.palette[i].red, colours.palette[i].green, colours.palette[i].blue};
    png_set_PLTE(writer, info, palette, 16);
    png_write_info(writer, info);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t glyph_row = 0; glyph_row < glyph_height(font); ++glyph_row) {
            pack_pixel_row(picture.cells + 2 * picture.columns * row, picture.columns, glyph_row,
                           colours, font, pixel_row.data());
            png_write_row(writer, pixel_row.data());
        }
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}
