// ArtWorx: the header's parts checked against the file, the sixteen colours
// taken from the registers the EGA's palette points at, the image as binary
// text 80 columns wide.
#include "formats/art/artworx.h"
#include "support/art_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace art_files;

// "" when the file is read, else the reason; its size and cells.
std::string read_file(const std::string& file, ArtSize* size = nullptr,
                      std::vector<uint8_t>* cells = nullptr, RgbColour* palette = nullptr) {
    std::vector<uint8_t> bytes(file.begin(), file.end());
    ArtworxFile read;
    std::string reason;
    // On a refusal the outputs stay as the caller left them, so a test asserts "" before it looks
    // at any of them.
    if (!read_artworx_file(bytes.data(), bytes.size(), read, reason)) return reason;
    if (size != nullptr) *size = read.size;
    if (cells != nullptr) {
        // Two bytes a cell, character then attribute. The fill of EE differs from a blank in 00
        // (20 00), so a cell that the decoder skips shows up in the comparison.
        cells->assign(2 * read.size.columns * read.size.rows, 0xEE);
        decode_artworx_image(bytes.data(), bytes.size(),
                             ScreenView{cells->data(), read.size.rows, read.size.columns});
    }
    if (palette != nullptr) read_artworx_palette(read, palette);
    return "";
}

TEST(ArtWorx, TheHeaderIsCheckedAgainstTheFile) {
    const std::string row(160, 'x');
    std::string high_level = vga_levels(64, 5);
    // Three bytes a register, red first: index 61 is the green level of register 20. 64 is the
    // lowest value that six bits cannot hold.
    high_level[3 * 20 + 1] = 64;
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"a row of image", artworx(row), ""},
        {"the header alone", artworx(""),
         "truncated: 4289 bytes, too few for the ArtWorx header of 4,289 bytes (its version, 64 "
         "colour registers and a font of 256 glyphs of 8 x 16) and a cell of image"},
        {"cut off in its font", artworx("").substr(0, 300),
         "truncated: 300 bytes, too few for the ArtWorx header of 4,289 bytes (its version, 64 "
         "colour registers and a font of 256 glyphs of 8 x 16) and a cell of image"},
        {"half a cell of image", artworx("A"),
         "no picture: 1 byte, not one character and its attribute"},
        {"version 2", artworx(row, 2), "version 2: ArtWorx files are version 1"},
        {"version 0", artworx(row, 0), "version 0: ArtWorx files are version 1"},
        {"a register above 63", artworx(row, 1, high_level),
         "palette: colour 20 has a green level of 64, above 63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_file(c.file), c.reason) << c.what;
}

TEST(ArtWorx, TheImageIsBinaryText80ColumnsWide) {
    const struct {
        size_t cells;
        // Rounded up to whole rows: 83 cells are one row of 80 and 3 cells of a second.
        size_t rows;
    } cases[] = {{80, 1}, {160, 2}, {1, 1}, {83, 2}, {240, 3}};
    for (const auto& c : cases) {
        std::string image;
        for (size_t cell = 0; cell < c.cells; ++cell) {
            image.push_back(static_cast<char>('A' + cell % 26));
            // The attribute wraps from FF to 00 at cell 225. Characters repeat every 26 cells and
            // attributes every 256, so no two of the 240 cells are alike and one put in the wrong
            // place is noticed.
            image.push_back(static_cast<char>(0x1F + cell));
        }
        ArtSize size;
        std::vector<uint8_t> cells;
        ASSERT_EQ(read_file(artworx(image), &size, &cells), "") << c.cells;
        EXPECT_EQ(size.columns, 80u);
        EXPECT_EQ(size.rows, c.rows) << c.cells;
        EXPECT_EQ(std::string(cells.begin(), cells.begin() + static_cast<long>(image.size())),
                  image);
        // The cells that the file does not reach are blanks in 00.
        for (size_t cell = c.cells; cell < 80 * c.rows; ++cell)
            EXPECT_EQ(cells[2 * cell] << 8 | cells[2 * cell + 1], 0x2000) << cell;
    }
}

TEST(ArtWorx, TheColoursAreTheRegistersOfTheEgasPalette) {
    std::string registers;
    for (size_t i = 0; i < 64; ++i) // register i: red i, green 63 - i, blue 21
        registers += std::string{static_cast<char>(i), static_cast<char>(63 - i), '\x15'};
    RgbColour palette[16];
    // One row of image goes along because a header without a cell is refused before any colour
    // could be read.
    ASSERT_EQ(read_file(artworx(std::string(160, 'x'), 1, registers), nullptr, nullptr, palette),
              "");
    // The register that each colour reads: 0 to 7 read their own number save colour 6, which reads
    // 20, and 8 to 15 read 56 to 63. As red is the register's number, a wrong register shows.
    const size_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (size_t colour = 0; colour < 16; ++colour) {
        size_t r = expected[colour];
        // Six bits become eight by repeating the top two below: 63 gives 252 + 3 = 255, 20 gives
        // 80 + 1 = 81, and the blue of 21 gives 84 + 1 = 85, which is 55 in hex.
        auto widen = [](size_t level) { return static_cast<uint8_t>(level << 2 | level >> 4); };
        EXPECT_EQ(palette[colour].red, widen(r)) << colour;
        EXPECT_EQ(palette[colour].green, widen(63 - r)) << colour;
        EXPECT_EQ(palette[colour].blue, 0x55) << colour;
    }
}

} // namespace
