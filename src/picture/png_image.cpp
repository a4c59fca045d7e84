// PNG images of a picture through libpng: a palette image of the sixteen PC
// colours, encoded row by row into memory.
#include "picture/png_image.h"

#include "pc/pc_text.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

constexpr int BITS_PER_PIXEL = 4;
constexpr int BITS_PER_RGB_LEVEL = 8;
constexpr size_t RGB_BYTES = 3;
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

// One pixel row of a cell's glyph, the leftmost pixel in bit 15: the face's
// ROM font, or the picture's own font (of which a 512-glyph font's second
// half is chosen by bit 3 of the attribute).
uint16_t take_glyph_row(const CellPixels& cells, uint8_t character, uint8_t attribute,
                        size_t glyph_row) {
    if (cells.own_font.height_pixels == 0)
        return fit_glyph_row(
            cells.rom_font.rows[character * cells.rom_font.height_pixels + glyph_row],
            cells.rom_font.width_pixels, cells.face, character);
    size_t glyph = character;
    if (cells.own_font.glyphs > FONT_HALF_GLYPHS && (attribute & BRIGHT_BIT) != 0)
        glyph += FONT_HALF_GLYPHS;
    auto bits = static_cast<uint16_t>(
        cells.own_font.rows[glyph * cells.own_font.height_pixels + glyph_row] << 8);
    return fit_glyph_row(bits, 8, cells.face, character);
}

// The palette indexes of one pixel row of a row of cells, a byte a pixel.
void index_pixel_row(const uint8_t* row_cells, size_t columns, size_t glyph_row,
                     const CellPixels& cells, uint8_t* out) {
    for (size_t column = 0; column < columns; ++column) {
        uint8_t character = row_cells[2 * column];
        uint8_t attribute = choose_shown_attribute(row_cells[2 * column + 1], cells.colours);
        uint8_t foreground = attribute & FOREGROUND_MASK;
        // With iCE colours the blink bit is the background's bright bit.
        auto background = static_cast<uint8_t>(
            cells.colours.ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4);
        uint16_t bits = take_glyph_row(cells, character, row_cells[2 * column + 1], glyph_row);
        for (size_t pixel = 0; pixel < cells.width; ++pixel)
            *out++ = (bits & (0x8000 >> pixel)) != 0 ? foreground : background;
    }
}

// One pixel row of a row of cells that have colours of 24 bits, as red,
// green and blue bytes, each pixel `scale` times; `first_cell` is the index
// of the row's first cell in the picture.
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

// Packs a pixel row of indexes, each pixel `scale` times, two indexes a
// byte, the left pixel in the high four bits.
void pack_pixel_row(const uint8_t* indexes, size_t pixels, size_t scale, uint8_t* out) {
    if (scale == 1) {
        for (size_t pixel = 0; pixel + 1 < pixels; pixel += 2)
            *out++ = static_cast<uint8_t>(indexes[pixel] << 4 | indexes[pixel + 1]);
        if (pixels % 2 != 0) *out = static_cast<uint8_t>(indexes[pixels - 1] << 4);
        return;
    }
    size_t at = 0;
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        for (size_t copy = 0; copy < scale; ++copy, ++at) {
            if (at % 2 == 0)
                out[at / 2] = static_cast<uint8_t>(indexes[pixel] << 4);
            else
                out[at / 2] = static_cast<uint8_t>(out[at / 2] | indexes[pixel]);
        }
    }
}

} // namespace

bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png, const GlyphFont& font, const PictureFace& face) {
    png.clear();
    rows = std::min(rows, picture.rows);
    if (rows == 0 || picture.columns == 0) return false;
    if (font.height_pixels != 0 && !is_whole_font(font)) return false;
    if (face.scale < 1 || face.scale > MOST_FACE_SCALE) return false;
    const RomFont& rom_font = choose_rom_font(face);
    const CellPixels cells{colours,
                           face,
                           font,
                           rom_font,
                           face_cell_width(face),
                           font.height_pixels != 0 ? font.height_pixels : rom_font.height_pixels};
    const RowStretch stretch = choose_row_stretch(face);
    const size_t pixels = picture.columns * cells.width; // of a row, before the scale
    const size_t width = pixels * face.scale;
    const size_t height = stretch_rows(rows * cells.height, stretch) * face.scale;
    if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return false;
    // Cells with colours of 24 bits make an RGB image, three bytes a pixel;
    // else a palette of sixteen, two pixels a byte.
    const bool rgb = colours.true_colours != nullptr && colours.colour_flag;
    std::vector<uint8_t> indexes(pixels);
    std::vector<uint8_t> pixel_row(rgb ? RGB_BYTES * width : (width + 1) / 2);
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
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 rgb ? BITS_PER_RGB_LEVEL : BITS_PER_PIXEL,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (size_t i = 0; i < 16; ++i)
        palette[i] =
            png_color{colours.palette[i].red, colours.palette[i].green, colours.palette[i].blue};
    if (!rgb) png_set_PLTE(writer, info, palette, 16);
    png_write_info(writer, info);
    size_t pixel_rows = 0; // of the picture, before the aspect and the scale
    for (size_t row = 0; row < rows; ++row) {
        for (size_t glyph_row = 0; glyph_row < cells.height; ++glyph_row, ++pixel_rows) {
            const uint8_t* row_cells = picture.cells + 2 * picture.columns * row;
            if (rgb) {
                colour_pixel_row(row_cells, picture.columns, picture.columns * row, glyph_row,
                                 cells, pixel_row.data());
            } else {
                index_pixel_row(row_cells, picture.columns, glyph_row, cells, indexes.data());
                pack_pixel_row(indexes.data(), pixels, face.scale, pixel_row.data());
            }
            // The DOS aspect shows some pixel rows twice; the scale each of them N times.
            size_t shown =
                stretch_rows(pixel_rows + 1, stretch) - stretch_rows(pixel_rows, stretch);
            for (size_t copy = 0; copy < shown * face.scale; ++copy)
                png_write_row(writer, pixel_row.data());
        }
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

bool has_png_signature(const uint8_t* bytes, size_t n) {
    constexpr size_t SIGNATURE_BYTES = 8;
    return n >= SIGNATURE_BYTES && png_sig_cmp(bytes, 0, SIGNATURE_BYTES) == 0;
}
