// The PNG writer: rows given with their filter bytes come back out of
// libpng as they went in, whether held whole for libdeflate or streamed
// through zlib; a missing or an extra row, or a form the format cannot hold,
// makes no image.
#include "formats/picture/picture_checks.h"
#include "formats/picture/png_writer.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace picture_checks;

// Writes an image of rows of random bytes (runs of them, so that some
// compress), each with the None filter, or Up on every third row with its
// bytes zero (a copy of the row above); gives the RGB that each pixel should
// decode to in `expected`.
std::string write_random_image(const PngForm& form, PngCompression compression,
                               size_t most_whole_bytes, std::vector<uint8_t>& expected) {
    std::mt19937 random(7);
    const size_t row_bytes = form.rgb ? 3 * form.width_pixels : (form.width_pixels + 1) / 2;
    std::vector<uint8_t> row(row_bytes);
    expected.clear();
    std::string png;
    PngWriter writer;
    EXPECT_TRUE(begin_png(writer, png, form, compression, most_whole_bytes));
    EXPECT_EQ(writer.line_bytes, row_bytes + 1);
    for (size_t y = 0; y < form.height_pixels; ++y) {
        uint8_t* line = take_png_line(writer);
        bool copy = y % 3 == 2;
        line[0] = copy ? 2 : 0;
        for (size_t at = 0; at < row_bytes; ++at) {
            if (!copy && (at % 16 == 0 || random() % 4 == 0))
                row[at] = static_cast<uint8_t>(random());
            else if (!copy)
                row[at] = row[at - 1];
            line[1 + at] = copy ? 0 : row[at];
        }
        EXPECT_TRUE(add_png_line(writer)) << y;
        for (size_t x = 0; x < form.width_pixels; ++x) {
            if (form.rgb) {
                expected.insert(expected.end(), &row[3 * x], &row[3 * x + 3]);
            } else {
                uint8_t index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                const RgbColour& colour = form.palette[index];
                expected.insert(expected.end(), {colour.red, colour.green, colour.blue});
            }
        }
    }
    EXPECT_TRUE(end_png(writer));
    return png;
}

TEST(PngWriter, RowsComeBackAsTheyWentInHeldWholeOrStreamed) {
    const std::array<RgbColour, 16> palette = PictureColours{}.palette;
    const struct {
        const char* what;
        PngForm form;
    } forms[] = {
        {"a palette image of an odd width", PngForm{301, 120, false, palette.data()}},
        {"an RGB image", PngForm{97, 60, true, nullptr}},
        {"an RGB image of many rows: several chunks", PngForm{640, 400, true, nullptr}},
        {"one pixel", PngForm{1, 1, true, nullptr}},
    };
    for (const auto& f : forms) {
        for (const PngWay& way : PNG_WAYS) {
            std::vector<uint8_t> expected;
            std::string png =
                write_random_image(f.form, way.compression, way.most_whole_bytes, expected);
            DecodedPng image = decode_png(png);
            ASSERT_TRUE(image.read) << f.what << ", " << way.what;
            EXPECT_EQ(image.width, f.form.width_pixels) << f.what;
            EXPECT_EQ(image.height, f.form.height_pixels) << f.what;
            EXPECT_EQ(image.palette, !f.form.rgb) << f.what;
            EXPECT_EQ(image.bit_depth, f.form.rgb ? 8 : 4) << f.what;
            EXPECT_TRUE(image.rgb == expected) << f.what << ", " << way.what;
            std::vector<size_t> chunks = measure_idat_chunks(png);
            ASSERT_FALSE(chunks.empty()) << f.what;
            for (size_t length : chunks)
                EXPECT_LE(length, size_t{1} << 16) << f.what << ", " << way.what;
            if (f.form.width_pixels == 640) {
                EXPECT_GE(chunks.size(), 2U) << way.what;
            }
        }
    }
}

TEST(PngWriter, AMissingOrAnExtraRowOrAFormItCannotHoldMakesNoImage) {
    const std::array<RgbColour, 16> palette = PictureColours{}.palette;
    // An image of two rows given one, or of one row given two: the row too
    // many is refused, the image ends whole; the row missing makes none.
    const struct {
        const char* what;
        size_t height;
        size_t rows_given;
    } counts[] = {{"a row missing", 2, 1}, {"a row too many", 1, 2}};
    for (const auto& c : counts) {
        for (const PngWay& way : PNG_WAYS) {
            std::string png;
            PngWriter writer;
            ASSERT_TRUE(begin_png(writer, png, PngForm{8, c.height, true, nullptr}, way.compression,
                                  way.most_whole_bytes));
            for (size_t row = 0; row < c.rows_given; ++row) {
                uint8_t* line = take_png_line(writer);
                std::fill(line, line + writer.line_bytes, 0);
                EXPECT_EQ(add_png_line(writer), row < c.height) << c.what << ", " << way.what;
            }
            bool whole = c.rows_given >= c.height;
            EXPECT_EQ(end_png(writer), whole) << c.what << ", " << way.what;
            EXPECT_EQ(decode_png(png).read, whole) << c.what << ", " << way.what;
            if (!whole) {
                EXPECT_EQ(png, "") << c.what << ", " << way.what;
            }
        }
    }
    const struct {
        const char* what;
        PngForm form;
    } refused[] = {
        {"no pixel wide", PngForm{0, 4, true, nullptr}},
        {"no pixel high", PngForm{4, 0, false, palette.data()}},
        {"wider than PNG allows", PngForm{size_t{1} << 31, 1, false, palette.data()}},
        {"taller than PNG allows", PngForm{1, size_t{1} << 31, true, nullptr}},
        {"a palette image without its palette", PngForm{4, 4, false, nullptr}},
    };
    for (const auto& r : refused) {
        std::string png = "left over";
        PngWriter writer;
        EXPECT_FALSE(begin_png(writer, png, r.form, PngCompression::SMALL)) << r.what;
        EXPECT_EQ(png, "") << r.what;
    }
}

} // namespace
