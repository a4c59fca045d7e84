// Thumbnails: the image's pixel rows made one at a time, each spread over the
// thumbnail's pixels by the area it covers, each finished row given to the PNG
// writer as RGB.
#include "formats/picture/thumbnail.h"

#include "formats/picture/cell_pixels.h"
#include "formats/picture/png_writer.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t CHANNELS = 3;
constexpr uint8_t FILTER_NONE = 0;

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

// The part of a thumbnail pixel that an image pixel covers.
struct Cover {
    uint32_t x;
    uint32_t part;
};

// The sums of the thumbnail's row being made, and the writer that takes each
// finished one.
struct ThumbnailRows {
    size_t width = 0;
    size_t height = 0;
    // What each pixel of an image row covers, worked out once: the covers of
    // pixel i are covers[first_cover[i]] up to covers[first_cover[i + 1]].
    std::vector<Cover> covers;
    std::vector<size_t> first_cover;
    std::vector<uint64_t> spread; // a pixel row spread over the width, each channel
    std::vector<uint64_t> sums;   // the row being made, each channel
    uint64_t area = 0;            // what a thumbnail pixel covers, in the units
    PngWriter* writer = nullptr;
    bool written = true; // every finished row taken by the writer
};

// Works out what each of an image row's pixels covers of the thumbnail's row.
void measure_covers(ThumbnailRows& rows, size_t pixels) {
    rows.covers.clear();
    rows.first_cover.assign(1, 0);
    for (size_t i = 0; i < pixels; ++i) {
        spread_pixel(i, pixels, rows.width, [&](size_t x, uint64_t part) {
            rows.covers.push_back(Cover{static_cast<uint32_t>(x), static_cast<uint32_t>(part)});
        });
        rows.first_cover.push_back(rows.covers.size());
    }
}

// Adds a pixel row of the image (row j of `image_height`) to the thumbnail:
// spread over its width, then into each of its rows that it covers, a
// row finished when the image rows that cover it are all in.
void add_image_row(ThumbnailRows& rows, const uint8_t* rgb, size_t pixels, size_t j,
                   size_t image_height) {
    std::fill(rows.spread.begin(), rows.spread.end(), 0);
    for (size_t i = 0; i < pixels; ++i, rgb += CHANNELS) {
        for (size_t at = rows.first_cover[i]; at < rows.first_cover[i + 1]; ++at) {
            uint64_t* spread = &rows.spread[CHANNELS * rows.covers[at].x];
            uint64_t part = rows.covers[at].part;
            spread[0] += rgb[0] * part;
            spread[1] += rgb[1] * part;
            spread[2] += rgb[2] * part;
        }
    }
    spread_pixel(j, image_height, rows.height, [&](size_t y, uint64_t part) {
        for (size_t at = 0; at < rows.sums.size(); ++at)
            rows.sums[at] += rows.spread[at] * part;
        // Row y is whole once the image row that reaches its end is in.
        if ((j + 1) * rows.height < (y + 1) * image_height) return;
        uint8_t* line = take_png_line(*rows.writer);
        line[0] = FILTER_NONE;
        for (size_t at = 0; at < rows.sums.size(); ++at)
            line[1 + at] = static_cast<uint8_t>((rows.sums[at] + rows.area / 2) / rows.area);
        rows.written = add_png_line(*rows.writer) && rows.written;
        std::fill(rows.sums.begin(), rows.sums.end(), 0);
    });
}

} // namespace

bool encode_thumbnail_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                          size_t width, std::string& png, const GlyphFont& font,
                          const PictureFace& face, PngCompression compression) {
    png.clear();
    rows = std::min(rows, picture.rows);
    if (rows == 0 || picture.columns == 0 || width == 0 || width > MOST_THUMBNAIL_WIDTH)
        return false;
    if (font.height_pixels != 0 && !is_whole_font(font)) return false;
    // The scale changes nothing of a thumbnail: its pixels are made once each.
    PictureFace unscaled = face;
    unscaled.scale = 1;
    const CellPixels cells = choose_cell_pixels(colours, unscaled, font);
    const RowStretch stretch = choose_row_stretch(face);
    const size_t pixels = picture.columns * cells.width;
    const size_t image_height = stretch_rows(rows * cells.height, stretch);
    ThumbnailRows thumbnail;
    thumbnail.width = width;
    thumbnail.height = std::max<size_t>((image_height * width + pixels / 2) / pixels, 1);
    thumbnail.spread.assign(CHANNELS * width, 0);
    thumbnail.sums.assign(CHANNELS * width, 0);
    thumbnail.area = static_cast<uint64_t>(pixels) * image_height;
    measure_covers(thumbnail, pixels);
    PngWriter writer;
    if (!begin_png(writer, png, PngForm{width, thumbnail.height, true, nullptr}, compression))
        return false;
    thumbnail.writer = &writer;
    // Cells with colours of 24 bits give their own; the others the palette's.
    const bool own_colours = colours.true_colours != nullptr && colours.colour_flag;
    std::vector<uint8_t> indexes(pixels);
    std::vector<uint8_t> rgb(CHANNELS * pixels);
    size_t shown_rows = 0; // image rows so far, after the aspect
    for (size_t row = 0, pixel_rows = 0; row < rows; ++row) {
        const uint8_t* row_cells = picture.cells + 2 * picture.columns * row;
        for (size_t glyph_row = 0; glyph_row < cells.height; ++glyph_row, ++pixel_rows) {
            if (own_colours) {
                colour_pixel_row(row_cells, picture.columns, picture.columns * row, glyph_row,
                                 cells, rgb.data());
            } else {
                index_pixel_row(row_cells, picture.columns, glyph_row, cells, indexes.data());
                for (size_t i = 0; i < pixels; ++i) {
                    const RgbColour& colour = colours.palette[indexes[i]];
                    rgb[CHANNELS * i] = colour.red;
                    rgb[CHANNELS * i + 1] = colour.green;
                    rgb[CHANNELS * i + 2] = colour.blue;
                }
            }
            // The DOS aspect shows some pixel rows twice.
            size_t shown =
                stretch_rows(pixel_rows + 1, stretch) - stretch_rows(pixel_rows, stretch);
            for (size_t copy = 0; copy < shown; ++copy)
                add_image_row(thumbnail, rgb.data(), pixels, shown_rows++, image_height);
        }
    }
    if (thumbnail.written && end_png(writer)) return true;
    png.clear();
    return false;
}
