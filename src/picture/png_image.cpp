// PNG images of a picture: a palette image of the sixteen PC colours (or an
// RGB image of cells with colours of 24 bits), its pixel rows packed by
// tables (pixel_rows.h) and compressed as they come by the encoder of
// repeating pixel rows (row_deflate.h), into memory.
#include "picture/png_image.h"

#include "picture/pixel_rows.h"
#include "picture/row_deflate.h"

#include <cstring>
#include <libdeflate.h>
#include <vector>

namespace {

constexpr size_t MOST_IMAGE_SIDE = 0x7FFFFFFF; // pixels: the format's limit, 2^31 - 1
const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PNG_SIGNATURE_BYTES = 8;
constexpr uint8_t BITS_PER_PIXEL = 4;
constexpr uint8_t BITS_PER_RGB_LEVEL = 8;
constexpr uint8_t PALETTE_COLOUR_TYPE = 3;
constexpr uint8_t RGB_COLOUR_TYPE = 2;
constexpr size_t PALETTE_COLOURS = 16;
// An image's data is cut into IDAT chunks of about this many bytes.
constexpr size_t IDAT_CHUNK_BYTES = size_t{1} << 16;
constexpr uint8_t FILTER_NONE = 0;
constexpr uint8_t FILTER_UP = 2;

// Appends a number of four bytes, the most significant first.
void append_u32(std::string& png, size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Begins a chunk of a type (four letters); gives the place of its length,
// which end_chunk fills in.
size_t begin_chunk(std::string& png, const char* type) {
    size_t at = png.size();
    append_u32(png, 0);
    png.append(type, 4);
    return at;
}

// Ends the chunk begun at `at`: its length, and the CRC of its type and data.
void end_chunk(std::string& png, size_t at) {
    size_t length = png.size() - at - 8;
    for (size_t i = 0; i < 4; ++i)
        png[at + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
    append_u32(png, libdeflate_crc32(0, png.data() + at + 4, length + 4));
}

// The distances in the compressed stream (of rows of `row_bytes`, the filter
// byte among them) where a text-mode image repeats itself:
// the pixel row above (the aspect's and the scale's copies, and the many glyph
// rows that repeat the row above them), the glyph row above, two glyph rows
// up (the shades' patterns), the cell to the left (two, where a cell ends
// inside a byte), the row of cells above, and the pixel before (one colour).
void choose_distances(const PixelRows& pixels, size_t row_bytes,
                      size_t (&distances)[ROW_DEFLATE_DISTANCES]) {
    const size_t scale = pixels.face.scale;
    const size_t cell_pixels = pixels.cell_width * scale;
    size_t cell_left = pixels.rgb             ? 3 * cell_pixels
                       : cell_pixels % 2 == 0 ? cell_pixels / 2
                                              : cell_pixels;
    size_t cell_rows = stretch_rows(pixels.cell_height, pixels.stretch) * scale;
    size_t at = 0;
    distances[at++] = row_bytes;
    if (scale > 1) distances[at++] = scale * row_bytes;
    distances[at++] = 2 * scale * row_bytes;
    distances[at++] = cell_left;
    distances[at++] = cell_rows * row_bytes;
    distances[at++] = pixels.rgb ? 3 : 1; // the pixel before (two in a byte of a palette image)
    for (; at < ROW_DEFLATE_DISTANCES; ++at)
        distances[at] = 0;
}

} // namespace

bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png, const GlyphFont& font, const PictureFace& face) {
    png.clear();
    PixelRows pixels;
    if (!begin_pixel_rows(pixels, picture, rows, colours, font, face)) return false;
    if (pixels.width_pixels > MOST_IMAGE_SIDE || pixels.height_pixels > MOST_IMAGE_SIDE)
        return false;
    png.append(PNG_SIGNATURE, PNG_SIGNATURE_BYTES);
    size_t chunk = begin_chunk(png, "IHDR");
    append_u32(png, pixels.width_pixels);
    append_u32(png, pixels.height_pixels);
    // Four bits a pixel of a palette, or eight a level of RGB; deflate,
    // filters of one byte a row, no interlace.
    const char form[5] = {static_cast<char>(pixels.rgb ? BITS_PER_RGB_LEVEL : BITS_PER_PIXEL),
                          static_cast<char>(pixels.rgb ? RGB_COLOUR_TYPE : PALETTE_COLOUR_TYPE), 0,
                          0, 0};
    png.append(form, 5);
    end_chunk(png, chunk);
    if (!pixels.rgb) {
        chunk = begin_chunk(png, "PLTE");
        for (size_t i = 0; i < PALETTE_COLOURS; ++i) {
            png.push_back(static_cast<char>(colours.palette[i].red));
            png.push_back(static_cast<char>(colours.palette[i].green));
            png.push_back(static_cast<char>(colours.palette[i].blue));
        }
        end_chunk(png, chunk);
    }

    // Each pixel row as the stream holds it: its filter byte, then its pixels.
    std::vector<uint8_t> line(1 + pixels.row_bytes);
    line[0] = FILTER_NONE;
    // The row that the scale and the aspect show again, filtered Up: zeros.
    std::vector<uint8_t> copy_line(1 + pixels.row_bytes, 0);
    copy_line[0] = FILTER_UP;
    size_t distances[ROW_DEFLATE_DISTANCES];
    choose_distances(pixels, line.size(), distances);
    chunk = begin_chunk(png, "IDAT");
    RowDeflate stream;
    begin_row_deflate(stream, png, line.size(), distances);
    for (size_t row = 0; row < pixels.rows; ++row) {
        for (size_t glyph_row = 0; glyph_row < pixels.cell_height; ++glyph_row) {
            pack_pixel_row(pixels, row, glyph_row, line.data() + 1);
            size_t copies = count_row_copies(pixels, row, glyph_row);
            if (copies > 0) add_row_deflate(stream, line.data(), line.size());
            for (size_t copy = 1; copy < copies; ++copy)
                add_row_deflate(stream, copy_line.data(), copy_line.size());
            if (png.size() - chunk > IDAT_CHUNK_BYTES) {
                end_chunk(png, chunk);
                chunk = begin_chunk(png, "IDAT");
            }
        }
    }
    end_row_deflate(stream);
    end_chunk(png, chunk);
    end_chunk(png, begin_chunk(png, "IEND"));
    return true;
}

bool has_png_signature(const uint8_t* bytes, size_t n) {
    return n >= PNG_SIGNATURE_BYTES && std::memcmp(bytes, PNG_SIGNATURE, PNG_SIGNATURE_BYTES) == 0;
}
