// XBin: the header checked against the file (every size it claims, the
// flags, the font's height, the palette's levels), every file cut short
// refused, each kind of compressed run, runs that do not fit their row, and
// the palette's levels widened to eight bits.
#include "formats/art/xbin.h"
#include "support/xbin_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace xbin_file;

// Sixteen colours of three levels each. 0x15 is 21, within the limit of 63, so the palette passes
// wherever a case is about something else.
const std::string PALETTE_BYTES(48, '\x15');

// What reading a file gives: "" when the header and the image are read, else
// the reason; the cells of the picture in `cells`, and the header (whose
// pointers into the file are then no longer good) in `read_header`.
std::string read_file(const std::string& file, std::vector<uint8_t>& cells,
                      XBinHeader* read_header = nullptr) {
    // An exact-size copy, so that a read past the end is a read past a block.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    // Both steps write to the one `reason`, so a caller sees the text of whichever refused the
    // file first.
    XBinHeader header;
    std::string reason;
    if (!read_xbin_header(bytes.data(), bytes.size(), header, reason)) return reason;
    // Must come after the header has been accepted: the case that claims 65535 x 65535 cells would
    // otherwise ask for more than 8 GB here. The EE shows up any cell that the decoder does not
    // write.
    cells.assign(2 * header.columns * header.rows, 0xEE);
    ScreenView view{cells.data(), header.rows, header.columns, nullptr};
    if (!decode_xbin_image(bytes.data(), bytes.size(), header, view, reason)) return reason;
    // Reached only when the image was decoded too, so a caller's header stays as it was after a
    // refusal.
    if (read_header != nullptr) *read_header = header;
    return "";
}

// For cases that look only at the reason and have no use for the cells.
std::string read_file(const std::string& file) {
    std::vector<uint8_t> cells;
    return read_file(file, cells);
}

TEST(XBinHeader, WhatItClaimsIsCheckedAgainstTheFile) {
    // Two bytes for each cell of 4 columns and 2 rows, 16 in all, the smallest image that the
    // uncompressed headers of that size accept.
    const std::string image(2 * 4 * 2, 'x');
    // Each part is checked against what is left after the parts before it, and the reason names
    // the part it follows. With 512 glyphs of one row, 512 bytes are wanted and 256 + 16 = 272 are
    // there. The bad palette level is byte 31 = 3 * 10 + 1, which is the green of colour 10. A
    // compressed image has no fixed size to hold against the file, so its lack is told as a row
    // cut off.
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"a whole file", header(4, 2, 16, 0) + image, ""},
        {"bytes after the image are left alone", header(4, 2, 16, 0) + image + "\x1a", ""},
        {"shorter than the header", header(4, 2, 16, 0).substr(0, 10),
         "truncated: 10 bytes, shorter than the 11-byte XBin header"},
        {"not an XBin", "XBIN!" + header(4, 2, 16, 0).substr(5) + image,
         "not an XBin: it does not begin with XBIN and 1A"},
        {"unknown flags", header(4, 2, 16, 0x20) + image, "flags 0x20: bits 5 to 7 are not zero"},
        {"512 characters without a font", header(4, 2, 16, GLYPHS_512) + image,
         "flags 0x10: 512 characters, but no font"},
        {"a font of glyphs 0 rows high", header(4, 2, 0, FONT) + image,
         "font height 0: the glyphs of an XBin font are 1 to 32 pixel rows high"},
        {"a font of glyphs 33 rows high",
         header(4, 2, 33, FONT) + std::string(33 * 256, '\0') + image,
         "font height 33: the glyphs of an XBin font are 1 to 32 pixel rows high"},
        {"font height 0 without a font is not used", header(4, 2, 0, 0) + image, ""},
        {"no columns", header(0, 2, 16, 0), "the header gives 0 x 2 cells: no picture"},
        {"no rows", header(4, 0, 16, COMPRESSED), "the header gives 4 x 0 cells: no picture"},
        {"a palette that is not there", header(4, 2, 16, PALETTE) + PALETTE_BYTES.substr(0, 47),
         "truncated: 47 bytes follow the header, too few for its palette (48 bytes)"},
        {"a font that is not there",
         header(4, 2, 8, PALETTE | FONT) + PALETTE_BYTES + std::string(2047, '\0'),
         "truncated: 2047 bytes follow the palette, too few for its font of 256 glyphs of 8 x 8 "
         "(2048 bytes)"},
        {"512 glyphs that are not there",
         header(4, 2, 1, FONT | GLYPHS_512) + std::string(256, '\0') + image,
         "truncated: 272 bytes follow the header, too few for its font of 512 glyphs of 8 x 1 "
         "(512 bytes)"},
        {"an image that is not there", header(4, 2, 1, FONT) + std::string(256, '\0') + "xx",
         "truncated: 2 bytes follow the font, too few for an image of 4 x 2 cells (16 bytes)"},
        {"a header that claims the largest picture", header(65535, 65535, 16, 0) + image,
         "truncated: 16 bytes follow the header, too few for an image of 65535 x 65535 cells "
         "(8589672450 bytes)"},
        {"a palette level above 63",
         header(4, 2, 16, PALETTE) + PALETTE_BYTES.substr(0, 31) + "\x40" +
             PALETTE_BYTES.substr(32) + image,
         "palette: colour 10 has a green level of 64, above 63"},
        {"a compressed image of no byte", header(4, 2, 16, COMPRESSED),
         "truncated: row 1 of 2 is cut off by the end of the file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_file(c.file), c.reason) << c.what;
}

// A picture of 70 x 3 cells whose rows compress into every kind of run (one
// character, pairs, one attribute, one cell), with a palette and a font of
// 512 glyphs 5 pixel rows high.
std::string whole_file(std::vector<uint8_t>& cells) {
    // Each row is laid out in four stretches: columns 0 to 9 repeat one character under changing
    // attributes, 10 to 19 change both, 20 to 29 change the character under 1E, and 30 to 69
    // repeat one cell.
    const size_t columns = 70;
    const size_t rows = 3;
    cells.clear();
    for (size_t cell = 0; cell < columns * rows; ++cell) {
        size_t column = cell % columns;
        // Neighbouring columns always differ, as the letters a to g go round in sevens.
        auto varied = static_cast<uint8_t>('a' + column % 7);
        cells.push_back(column < 10 ? 'A' : column < 30 ? varied : 'Z');
        cells.push_back(column < 20 ? static_cast<uint8_t>(cell % 5) : column < 30 ? 0x1E : 0x2F);
    }
    // 2560 bytes, one for each pixel row of each glyph, to match the glyph count and height given
    // in the header.
    std::string font(512 * 5, '\x81');
    // The order is fixed: palette, font and then image follow the header, and each is found by the
    // size of those before it.
    return header(columns, rows, 5, PALETTE | FONT | GLYPHS_512 | COMPRESSED) + PALETTE_BYTES +
           font + compress_rows(cells, columns, rows);
}

TEST(XBinHeader, EveryFileCutShortIsRefused) {
    std::vector<uint8_t> cells;
    std::string file = whole_file(cells);
    std::vector<uint8_t> read;
    XBinHeader header;
    // The whole file has to be read first, or the refusals below would prove nothing about cutting
    // it.
    ASSERT_EQ(read_file(file, read, &header), "");
    // Compares the decoded cells with those that compress_rows was given, so the compressed rows
    // are known to stand for the same picture.
    EXPECT_EQ(read, cells);
    // Only numbers are looked at here. The pointers in this header lead into a buffer that
    // read_file has already released.
    EXPECT_EQ(header.font_glyphs, 512u);
    EXPECT_EQ(header.font_height, 5u);
    // Starts at the empty file and ends one byte short of the whole, so the cuts fall in the
    // header, the palette, the font and the runs. The last run ends on the picture's last cell
    // with nothing after it, so even one missing byte must be noticed.
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_NE(read_file(file.substr(0, length)), "") << "the first " << length << " bytes";
}

TEST(XBinImage, EachKindOfRunAndRowsOfTheirOwn) {
    // Runs may change kind within a row but must end with it: 3 cells and then 2 make 5 in a row
    // of 4, and a run of 8 is refused although the picture has 8 cells. Columns and rows in the
    // reasons count from 1. In "abcdefgh" as pairs, every second letter is an attribute, so it
    // fills one row of 4 cells.
    const struct {
        const char* what;
        // Literals are split after an escape wherever the next character could be read as another
        // hex digit.
        std::string runs; // of a picture of 4 x 2 cells
        std::string cells;
        std::string reason;
    } cases[] = {
        {"pairs",
         pairs_run("A\x01"
                   "B\x02"
                   "C\x03"
                   "D\x04") +
             pairs_run("abcdefgh"),
         "A\x01"
         "B\x02"
         "C\x03"
         "D\x04"
         "abcdefgh",
         ""},
        {"one character, then its attributes",
         character_run('x', "\x01\x02\x03\x04") + character_run('y', "\x05\x06\x07\x08"),
         "x\x01x\x02x\x03x\x04y\x05y\x06y\x07y\x08", ""},
        {"one attribute, then its characters (the attribute first)",
         attribute_run('\x1f', "abcd") + attribute_run('\x4e', "efgh"),
         "a\x1f"
         "b\x1f"
         "c\x1f"
         "d\x1f"
         "e\x4e"
         "f\x4e"
         "g\x4e"
         "h\x4e",
         ""},
        {"one cell", cell_run('\xdb', '\x0c', 4) + cell_run(' ', '\x70', 4),
         "\xdb\x0c\xdb\x0c\xdb\x0c\xdb\x0c \x70 \x70 \x70 \x70", ""},
        {"kinds mixed in a row",
         cell_run('-', '\x07', 2) + pairs_run("Hi") + attribute_run('\x02', "!") +
             character_run('.', "\x01\x02\x03\x04"),
         std::string("-\x07-\x07Hi!\x02", 8) + ".\x01.\x02.\x03.\x04", ""},
        {"a run past the end of the row", cell_run('x', '\x07', 3) + cell_run('y', '\x07', 2), "",
         "row 1: a run of 2 cells from column 4 goes past its 4 columns"},
        {"a run of a whole picture never reaches the next row", cell_run('x', '\x07', 8), "",
         "row 1: a run of 8 cells from column 1 goes past its 4 columns"},
        {"a run cut off in the middle", cell_run('x', '\x07', 4) + pairs_run("abcd").substr(0, 4),
         "", "truncated: row 2 of 2 is cut off by the end of the file"},
        {"a counter byte and nothing more", cell_run('x', '\x07', 4) + '\xc3', "",
         "truncated: row 2 of 2 is cut off by the end of the file"},
        {"a row short of its width at the end", cell_run('x', '\x07', 4) + cell_run('y', '\x07', 3),
         "", "truncated: row 2 of 2 is cut off by the end of the file"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> cells;
        EXPECT_EQ(read_file(header(4, 2, 16, COMPRESSED) + c.runs, cells), c.reason) << c.what;
        // What a refused image leaves in the cells is not part of the contract tested here, so
        // they are compared only after a success.
        if (c.reason.empty()) {
            EXPECT_EQ(std::string(cells.begin(), cells.end()), c.cells) << c.what;
        }
    }
}

TEST(XBinImage, AnUncompressedImageIsThePairsAsTheyStand) {
    std::vector<uint8_t> cells;
    // The attributes 92 and FF have their top bit set and must come through unchanged: NON_BLINK
    // is reported in the header and does not alter the cells.
    ASSERT_EQ(read_file(header(3, 1, 16, NON_BLINK) + "a\x01"
                                                      "b\x92"
                                                      "c\xff",
                        cells),
              "");
    EXPECT_EQ(std::string(cells.begin(), cells.end()), "a\x01"
                                                       "b\x92"
                                                       "c\xff");
    // A second file of one cell, read for its header rather than its picture.
    XBinHeader read;
    // `read` is filled in only on success, so the checks after it need this to hold.
    ASSERT_EQ(read_file(header(1, 1, 16, NON_BLINK) + "a\x01", cells, &read), "");
    EXPECT_TRUE(read.non_blink);
    EXPECT_FALSE(read.compressed);
    // A part that the flags do not announce is a null pointer, which is how a caller tells that
    // the file brings no palette or font of its own.
    EXPECT_EQ(read.palette, nullptr);
    EXPECT_EQ(read.font, nullptr);
}

TEST(XBinImage, AViewSmallerThanThePictureTakesNoCellBeyondIt) {
    std::string file =
        header(4, 2, 16, COMPRESSED) + cell_run('x', '\x07', 4) + cell_run('y', '\x07', 4);
    std::vector<uint8_t> bytes(file.begin(), file.end());
    XBinHeader header_read;
    std::string reason;
    // Calls the two steps itself instead of read_file, which always makes the view as large as the
    // picture.
    ASSERT_TRUE(read_xbin_header(bytes.data(), bytes.size(), header_read, reason));
    // Room for 5 of the picture's 8 cells and not a byte more, so a sixth would be written outside
    // the block.
    std::vector<uint8_t> cells(2 * 5, 0xEE);
    uint64_t stored = 0;
    // The fourth member points to a count that the decoder fills in; read_file passes null there
    // when it has no use for it.
    ScreenView view{cells.data(), 1, 5, &stored};
    // A view that is too small is no error: the rest of the picture is dropped, and the count of 5
    // tells how much was kept.
    EXPECT_TRUE(decode_xbin_image(bytes.data(), bytes.size(), header_read, view, reason));
    EXPECT_EQ(stored, 5u);
    // Cells go into the view one after another in the picture's order. Its first row of 4 is
    // followed by the first y, with no gap or new row for the different width.
    EXPECT_EQ(std::string(cells.begin(), cells.end()), "x\x07x\x07x\x07x\x07y\x07");
}

TEST(XBinPalette, LevelsOfSixBitsAreWidenedToEight) {
    // The length is given for the first three bytes because the leading zero would otherwise end
    // the literal.
    std::string levels = std::string("\x00\x01\x15", 3) + "\x2a\x3f\x20";
    // Fills up the 48 bytes with the highest level allowed, so every colour after the second is
    // full white.
    levels += std::string(48 - levels.size(), '\x3f');
    std::string file = header(1, 1, 16, PALETTE) + levels + "a\x01";
    // Has to outlive `read`, whose palette points into these bytes when read_xbin_palette uses it
    // below.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    XBinHeader read;
    std::string reason;
    ASSERT_TRUE(read_xbin_header(bytes.data(), bytes.size(), read, reason)) << reason;
    RgbColour palette[16];
    read_xbin_palette(read, palette);
    EXPECT_EQ(palette[0].red, 0x00);
    // Four times the level plus its top two bits: 1 gives 4 + 0, 0x15 gives 84 + 1 = 0x55, 0x20
    // gives 128 + 2 = 0x82, and 0x3F gives 252 + 3 = 0xFF. Multiplying by four alone would stop at
    // 252, and white would not be full white.
    EXPECT_EQ(palette[0].green, 0x04);
    EXPECT_EQ(palette[0].blue, 0x55);
    EXPECT_EQ(palette[1].red, 0xAA);
    EXPECT_EQ(palette[1].green, 0xFF);
    EXPECT_EQ(palette[1].blue, 0x82);
    // The blue of colour 15 is the last of the 48 bytes, which shows that the whole palette was
    // read.
    EXPECT_EQ(palette[15].blue, 0xFF);
}

} // namespace
