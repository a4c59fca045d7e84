// Thumbnails: the size asked for and the height in proportion, each pixel the
// average of the area it covers, so that the thumbnail's mean colour is the
// full image's.
#include "formats/picture/png_image.h"
#include "formats/picture/thumbnail.h"

#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

// A decoded PNG as eight-bit RGB.
struct Rgb {
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> pixels;
};

Rgb decode(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb rgb;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.width = image.width;
    rgb.height = image.height;
    rgb.pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr);
    return rgb;
}

// The mean of each channel of an image.
std::vector<double> mean_colour(const Rgb& image) {
    std::vector<double> mean(3, 0);
    for (size_t at = 0; at < image.pixels.size(); ++at)
        mean[at % 3] += image.pixels[at];
    for (double& channel : mean)
        channel /= static_cast<double>(image.width * image.height);
    return mean;
}

// A picture of cells.
struct Cells {
    size_t columns;
    size_t rows;
    std::vector<uint8_t> bytes;
    Cells(size_t c, size_t r, uint8_t character, uint8_t attribute)
        : columns(c), rows(r), bytes(2 * c * r) {
        for (size_t cell = 0; cell < c * r; ++cell) {
            bytes[2 * cell] = character;
            bytes[2 * cell + 1] = attribute;
        }
    }
    ScreenView view() { return ScreenView{bytes.data(), rows, columns, nullptr}; }
};

TEST(Thumbnail, ItsWidthIsAskedAndItsHeightInProportion) {
    Cells screen(80, 25, ' ', 0x40); // 640 x 400
    const struct {
        size_t width;
        size_t height;
    } cases[] = {{160, 100}, {64, 40}, {1, 1}, {641, 401}, {3, 2}};
    for (const auto& c : cases) {
        std::string png;
        ASSERT_TRUE(encode_thumbnail_png(screen.view(), 25, PictureColours{}, c.width, png));
        Rgb image = decode(png);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height) << c.width;
        // One colour all over stays that colour (the PC's red: AA 00 00).
        for (size_t at = 0; at < image.pixels.size(); at += 3)
            ASSERT_EQ(image.pixels[at] * 65536 + image.pixels[at + 1] * 256 + image.pixels[at + 2],
                      0xAA0000)
                << c.width;
    }
    std::string none;
    EXPECT_FALSE(encode_thumbnail_png(screen.view(), 25, PictureColours{}, 0, none));
    EXPECT_FALSE(encode_thumbnail_png(screen.view(), 0, PictureColours{}, 160, none));
}

TEST(Thumbnail, EachPixelIsTheAverageOfWhatItCovers) {
    // Left half blue, right half white; glyphs of shades over them.
    Cells art(80, 25, ' ', 0x10);
    for (size_t row = 0; row < 25; ++row)
        for (size_t column = 40; column < 80; ++column)
            art.bytes[2 * (row * 80 + column) + 1] = 0x70;
    std::string png;
    ASSERT_TRUE(encode_thumbnail_png(art.view(), 25, PictureColours{}, 80, png));
    Rgb thumbnail = decode(png);
    ASSERT_EQ(thumbnail.width, 80U);
    ASSERT_EQ(thumbnail.height, 50U);
    // Each thumbnail pixel covers 8 x 8 image pixels of one half.
    EXPECT_EQ(thumbnail.pixels[2], 0xAA);      // blue, at the left
    EXPECT_EQ(thumbnail.pixels[3 * 79], 0xAA); // light grey, at the right
    // A width that splits a pixel of the image: the middle one mixes both.
    ASSERT_TRUE(encode_thumbnail_png(art.view(), 25, PictureColours{}, 3, png));
    Rgb three = decode(png);
    ASSERT_EQ(three.width, 3U);
    EXPECT_EQ(three.pixels[3 + 0], 0x55); // (00 + AA) / 2 of red
    EXPECT_EQ(three.pixels[3 + 2], 0xAA);
    // Glyphs: the thumbnail's mean colour is the full image's.
    for (size_t cell = 0; cell < 80 * 25; ++cell) {
        art.bytes[2 * cell] = static_cast<uint8_t>(0xB0 + cell % 3); // the shades
        art.bytes[2 * cell + 1] = static_cast<uint8_t>(cell % 128);
    }
    std::string full;
    ASSERT_TRUE(encode_png(art.view(), 25, PictureColours{}, full));
    ASSERT_TRUE(encode_thumbnail_png(art.view(), 25, PictureColours{}, 160, png));
    std::vector<double> whole = mean_colour(decode(full));
    std::vector<double> small = mean_colour(decode(png));
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(small[channel], whole[channel], 0.5) << channel;
}

TEST(Thumbnail, CellsWithColoursOfTheirOwnShowThem) {
    Cells art(80, 25, ' ', 0x07);
    std::vector<CellColours> own(80 * 25);
    for (size_t cell = 0; cell < own.size(); ++cell)
        own[cell].background =
            cell % 80 < 40 ? RgbColour{0x12, 0x34, 0x56} : RgbColour{0xFE, 0xDC, 0xBA};
    PictureColours colours;
    colours.true_colours = own.data();
    std::string png;
    ASSERT_TRUE(encode_thumbnail_png(art.view(), 25, colours, 2, png));
    Rgb two = decode(png);
    ASSERT_EQ(two.width, 2U);
    EXPECT_EQ(two.pixels[0], 0x12);
    EXPECT_EQ(two.pixels[1], 0x34);
    EXPECT_EQ(two.pixels[2], 0x56);
    EXPECT_EQ(two.pixels[3], 0xFE);
    EXPECT_EQ(two.pixels[5], 0xBA);
    // Without the colour flag every cell is in attribute 7, as in the image.
    colours.colour_flag = false;
    ASSERT_TRUE(encode_thumbnail_png(art.view(), 25, colours, 2, png));
    EXPECT_EQ(decode(png).pixels[0], 0x00);
}

} // namespace
