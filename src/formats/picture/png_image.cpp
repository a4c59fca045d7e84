// PNG images of a picture: a palette image of the sixteen PC colours (or an
// RGB image of cells with colours of 24 bits), its pixel rows packed by
// tables (pixel_rows.h) and written by the PNG writer (png_writer.h).
#include "formats/picture/png_image.h"

#include "formats/picture/pixel_rows.h"

#include <cstring>

namespace {

constexpr uint8_t FILTER_NONE = 0;
constexpr uint8_t FILTER_UP = 2;

// Ends an image that could not be made: no bytes.
bool fail_png(std::string& png) {
    png.clear();
    return false;
}

} // namespace

bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png, const GlyphFont& font, const PictureFace& face,
                PngCompression compression, size_t most_whole_bytes) {
    png.clear();
    PixelRows pixels;
    if (!begin_pixel_rows(pixels, picture, rows, colours, font, face)) return false;
    PngWriter writer;
    const PngForm form{pixels.width_pixels, pixels.height_pixels, pixels.rgb,
                       colours.palette.data()};
    if (!begin_png(writer, png, form, compression, most_whole_bytes)) return false;
    for (size_t row = 0; row < pixels.rows; ++row) {
        for (size_t glyph_row = 0; glyph_row < pixels.cell_height; ++glyph_row) {
            size_t copies = count_row_copies(pixels, row, glyph_row);
            if (copies == 0) continue;
            uint8_t* line = take_png_line(writer);
            line[0] = FILTER_NONE;
            pack_pixel_row(pixels, row, glyph_row, line + 1);
            if (!add_png_line(writer)) return fail_png(png);
            // The rows that the scale and the aspect show again, filtered Up: zeros.
            for (size_t copy = 1; copy < copies; ++copy) {
                line = take_png_line(writer);
                line[0] = FILTER_UP;
                std::memset(line + 1, 0, writer.line_bytes - 1);
                if (!add_png_line(writer)) return fail_png(png);
            }
        }
    }
    return end_png(writer);
}
