// Thumbnails: the image's pixel rows made one at a time, each spread over the
// thumbnail's pixels by the area it covers, and written by libpng as RGB.
#include "picture/thumbnail.h"

#include "pc/pc_text.h"
#include "picture/cp437_glyphs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <png.h>
#include <vector>

namespace {

constexpr size_t MOST_FONT_HEIGHT_PIXELS = 32;
constexpr size_t FONT_HALF_GLYPHS = 256;
constexpr size_t CHANNELS = 3;

// libpng's error handler: back to the setjmp, quietly.
[[noreturn]] void leave_on_error(png_structp writer, png_const_charp /*message*/) {
    png_longjmp(writer, 1);
}

// libpng's warning handler: warnings are not shown.
void ignore_warning(png_structp /*writer*/, png_const_charp /*message*/) {}

// libpng's output: appended to the text given as its io pointer.
void append_png_bytes(png_structp writer, png_bytep bytes, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(writer))
        ->append(reinterpret_cast<const char*>(bytes), n);
}

// libpng's flush: nothing to flush in memory.
void flush_nothing(png_structp /*writer*/) {}

// How the cells become pixels: the colours, the face and the glyphs.
struct CellPixels {
    const PictureColours& colours;
    const PictureFace& face;
    const GlyphFont& own_font; // height 0: the face's ROM font
    const RomFont& rom_font;
    size_t width;
    size_t height;
};

// One pixel row of a cell's glyph, the leftmost pixel in bit 15.
uint16_t take_glyph_bits(const CellPixels& cells, uint8_t character, uint8_t attribute,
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

// The colours of one pixel row of a row of cells, a palette index a pixel.
void colour_pixel_row(const uint8_t* row_cells, size_t columns, size_t glyph_row,
                      const CellPixels& cells, uint8_t* out) {
    for (size_t column = 0; column < columns; ++column) {
        uint8_t attribute = choose_shown_attribute(row_cells[2 * column + 1], cells.colours);
        uint8_t foreground = attribute & FOREGROUND_MASK;
        auto background = static_cast<uint8_t>(
            cells.colours.ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4);
        uint16_t bits =
            take_glyph_bits(cells, row_cells[2 * column], row_cells[2 * column + 1], glyph_row);
        for (size_t pixel = 0; pixel < cells.width; ++pixel)
            *out++ = (bits & (0x8000 >> pixel)) != 0 ? foreground : background;
    }
}

// Calls `add(x, part)` for each pixel x of a line of `to` pixels that pixel
// i of a line of `from` pixels covers, with the part of it covered, in units
// of which a pixel of the first line has `to` and one of the second `from`.
template <typename Add> void spread_pixel(size_t i, size_t from, size_t to, Add add) {
    size_t start = i * to;
    size_t end = start + to;
    for (size_t x = start / from; x * from < end; ++x) {
        size_t covered = std::min(end, (x + 1) * from) - std::max(start, x * from);
        if (covered > 0) add(x, static_cast<uint64_t>(covered));
    }
}

// The sums of the thumbnail's row being made, and the bytes of a finished one.
struct ThumbnailRows {
    size_t width = 0;
    size_t height = 0;
    std::vector<uint64_t> spread; // a pixel row spread over the width, each channel
    std::vector<uint64_t> sums;   // the row being made, each channel
    uint64_t area = 0;            // what a thumbnail pixel covers, in the units
    std::vector<std::vector<uint8_t>> done;
};

// Adds a pixel row of the image (row j of `image_height`) to the thumbnail:
// spread over its width, then into each of its rows that it covers, a
// row finished when the image rows that cover it are all in.
void add_image_row(ThumbnailRows& rows, const uint8_t* indexes, size_t pixels, size_t j,
                   size_t image_height, const PictureColours& colours) {
    std::fill(rows.spread.begin(), rows.spread.end(), 0);
    for (size_t i = 0; i < pixels; ++i) {
        const RgbColour& colour = colours.palette[indexes[i]];
        spread_pixel(i, pixels, rows.width, [&](size_t x, uint64_t part) {
            rows.spread[CHANNELS * x] += colour.red * part;
            rows.spread[CHANNELS * x + 1] += colour.green * part;
            rows.spread[CHANNELS * x + 2] += colour.blue * part;
        });
    }
    spread_pixel(j, image_height, rows.height, [&](size_t y, uint64_t part) {
        for (size_t at = 0; at < rows.sums.size(); ++at)
            rows.sums[at] += rows.spread[at] * part;
        // Row y is whole once the image row that reaches its end is in.
        if ((j + 1) * rows.height < (y + 1) * image_height) return;
        std::vector<uint8_t> row(rows.sums.size());
        for (size_t at = 0; at < row.size(); ++at)
            row[at] = static_cast<uint8_t>((rows.sums[at] + rows.area / 2) / rows.area);
        rows.done.push_back(std::move(row));
        std::fill(rows.sums.begin(), rows.sums.end(), 0);
    });
}

// Writes finished rows as an RGB PNG; false when libpng fails. Nothing with a
// destructor is made between libpng's jump point and its calls.
bool write_rgb_png(const ThumbnailRows& rows, std::string& png) {
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_on_error, ignore_warning);
    if (writer == nullptr) return false;
    png_infop info = png_create_info_struct(writer);
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(writer)) != 0) { // NOLINT(cert-err52-cpp)
        png_destroy_write_struct(&writer, &info);
        png.clear();
        return false;
    }
    png_set_write_fn(writer, &png, append_png_bytes, flush_nothing);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.done.size()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (const std::vector<uint8_t>& row : rows.done)
        png_write_row(writer, row.data());
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

} // namespace

bool encode_thumbnail_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                          size_t width, std::string& png, const GlyphFont& font,
                          const PictureFace& face) {
    png.clear();
    rows = std::min(rows, picture.rows);
    if (rows == 0 || picture.columns == 0 || width == 0 || width > MOST_THUMBNAIL_WIDTH)
        return false;
    bool whole_font = font.height_pixels >= 1 && font.height_pixels <= MOST_FONT_HEIGHT_PIXELS &&
                      (font.glyphs == FONT_HALF_GLYPHS || font.glyphs == 2 * FONT_HALF_GLYPHS) &&
                      font.rows.size() >= font.glyphs * font.height_pixels;
    if (font.height_pixels != 0 && !whole_font) return false;
    const RomFont& rom_font = choose_rom_font(face);
    const CellPixels cells{colours,
                           face,
                           font,
                           rom_font,
                           face_cell_width(face),
                           font.height_pixels != 0 ? font.height_pixels : rom_font.height_pixels};
    const RowStretch stretch = choose_row_stretch(face);
    const size_t pixels = picture.columns * cells.width;
    const size_t image_height = stretch_rows(rows * cells.height, stretch);
    ThumbnailRows thumbnail;
    thumbnail.width = width;
    thumbnail.height = std::max<size_t>((image_height * width + pixels / 2) / pixels, 1);
    thumbnail.spread.assign(CHANNELS * width, 0);
    thumbnail.sums.assign(CHANNELS * width, 0);
    thumbnail.area = static_cast<uint64_t>(pixels) * image_height;
    std::vector<uint8_t> indexes(pixels);
    size_t shown_rows = 0; // image rows so far, after the aspect
    for (size_t row = 0, pixel_rows = 0; row < rows; ++row) {
        for (size_t glyph_row = 0; glyph_row < cells.height; ++glyph_row, ++pixel_rows) {
            colour_pixel_row(picture.cells + 2 * picture.columns * row, picture.columns, glyph_row,
                             cells, indexes.data());
            // The DOS aspect shows some pixel rows twice.
            size_t shown =
                stretch_rows(pixel_rows + 1, stretch) - stretch_rows(pixel_rows, stretch);
            for (size_t copy = 0; copy < shown; ++copy)
                add_image_row(thumbnail, indexes.data(), pixels, shown_rows++, image_height,
                              colours);
        }
    }
    return write_rgb_png(thumbnail, png);
}
