// PNG images of a picture through libpng: a palette image of the sixteen PC
// colours, encoded row by row into memory.
#include "picture/png_image.h"

#include "pc/pc_text.h"
#include "picture/cell_pixels.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

constexpr int BITS_PER_PIXEL = 4;
constexpr int BITS_PER_RGB_LEVEL = 8;
constexpr size_t RGB_BYTES = 3;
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
    const CellPixels cells = choose_cell_pixels(colours, face, font);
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
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_png_on_error,
                                                 ignore_png_warning);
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
    png_set_write_fn(writer, &png, append_png_bytes, flush_no_png_bytes);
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
