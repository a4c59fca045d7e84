// iCE Draw: the header's corners and the tail checked against the file, runs
// and pairs filling rows of the header's width, and every lie refused.
#include "formats/art/icedraw.h"
#include "support/art_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace art_files;

// "" when the file is read, else the reason; its size and cells.
std::string read_file(const std::string& file, ArtSize* size = nullptr,
                      std::vector<uint8_t>* cells = nullptr) {
    // The reader gets a copy of exactly the file's length, with no zero byte after it as a string
    // would have, so that it depends on the size it is given.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    IceDrawFile read;
    std::string reason;
    if (!read_icedraw_file(bytes.data(), bytes.size(), read, reason)) return reason;
    if (size != nullptr) *size = read.size;
    if (cells != nullptr) {
        cells->assign(2 * read.size.columns * read.size.rows, 0xEE);
        // The decoder gets no length, only the bytes and what the reader found in them, so it may
        // run only on a file that the reader has accepted.
        decode_icedraw_image(bytes.data(), read,
                             ScreenView{cells->data(), read.size.rows, read.size.columns});
    }
    return "";
}

TEST(IceDraw, HeaderFieldsGiveTheirCells) {
    const struct {
        const char* what;
        // Built from the corners in the order x1, y1, x2, y2, the last column and row counted in:
        // 0, 0, 3, 0 is one row of four columns.
        std::string header;
        std::string image;
        size_t columns;
        // The blanks that fill a last row are part of it. Their zero bytes need the string's
        // length given, 12 in that case, or it would end at the first of them.
        std::string cells; // the picture's cells, row after row
    } cases[] = {
        {"pairs fill a row of x2 + 1 columns", icedraw_header(0, 0, 3, 0),
         "A\x1f"
         "B\x1f"
         "C\x4e"
         "D\x4e",
         4,
         "A\x1f"
         "B\x1f"
         "C\x4e"
         "D\x4e"},
        {"a run repeats its pair across rows", icedraw_header(0, 0, 1, 2),
         icedraw_run(5, '\xdb', '\x9e') + "x\x07", 2,
         "\xdb\x9e\xdb\x9e\xdb\x9e\xdb\x9e\xdb\x9ex\x07"},
        {"a last row filled in part is blanks in 00", icedraw_header(0, 0, 2, 1),
         "ab"
         "cd"
         "ef"
         "gh",
         3, std::string("abcdefgh\x20\x00\x20\x00", 12)},
        {"an older file, 1.3", icedraw_header(0, 0, 0, 0, "1.3"), "Z\x0c", 1, "Z\x0c"},
        {"a run of no cells draws nothing", icedraw_header(0, 0, 0, 0),
         icedraw_run(0, 'q', 1) + "Z\x0c", 1, "Z\x0c"},
        {"fewer rows than y2 gives: the image's", icedraw_header(0, 0, 1, 24),
         "ab"
         "cd",
         2, "abcd"},
    };
    for (const auto& c : cases) {
        ArtSize size;
        std::vector<uint8_t> cells;
        ASSERT_EQ(read_file(icedraw(c.header, c.image), &size, &cells), "") << c.what;
        EXPECT_EQ(size.columns, c.columns) << c.what;
        // The rows come from the image and not from y2: two cells at two columns are one row
        // though y2 is 24, and 12 bytes at three columns are two rows.
        EXPECT_EQ(size.rows, (c.cells.size() / 2 + c.columns - 1) / c.columns) << c.what;
        EXPECT_EQ(std::string(cells.begin(), cells.end()), c.cells) << c.what;
    }
}

TEST(IceDraw, LyingHeadersAndCutImagesAreRefused) {
    std::string high_level = vga_levels(16, 9);
    // Index 47, the palette's last byte, is the blue of colour 15. Where char is signed it holds
    // -56, so the 200 in the expected reason needs levels read as unsigned bytes.
    high_level[3 * 15 + 2] = static_cast<char>(200);
    const struct {
        const char* what;
        std::string file;
        // Compared whole, so the offsets count too: the header is 12 bytes and "ab" two more,
        // which puts both the run that is cut off and the lone "c" at byte 14.
        std::string reason;
    } cases[] = {
        {"too short for the font and palette", icedraw_header(0, 0, 79, 24) + "ab",
         "truncated: 14 bytes, too few for the iCE Draw header of 12 bytes, its font of 256 "
         "glyphs of 8 x 16 and its palette (4,156 bytes)"},
        {"another identifier", icedraw(icedraw_header(0, 0, 1, 0, "2.0"), "ab"),
         "not an iCE Draw file: it does not begin with 04 and 1.4 or 1.3"},
        {"corners that cross", icedraw(icedraw_header(5, 0, 4, 0), "ab"),
         "the header's corners cross: from column 5, row 0 to column 4, row 0"},
        {"rows that cross", icedraw(icedraw_header(0, 3, 1, 2), "ab"),
         "the header's corners cross: from column 0, row 3 to column 1, row 2"},
        {"more cells than the corners hold",
         icedraw(icedraw_header(0, 0, 1, 1), icedraw_run(5, 'x', 7)),
         "the image holds more cells than the header's 2 x 2 (x2 1, y2 1)"},
        {"a run cut off by the font",
         icedraw(icedraw_header(0, 0, 79, 0), "ab" + icedraw_run(3, 'x', 7).substr(0, 4)),
         "truncated: the run at byte 14 is cut off by the font"},
        {"half a cell before the font", icedraw(icedraw_header(0, 0, 79, 0), "abc"),
         "truncated: the image ends in half a cell at byte 14, before the font"},
        {"no image", icedraw(icedraw_header(0, 0, 79, 0), ""),
         "no picture: the image before the font holds no cell"},
        {"a palette level above 63", icedraw(icedraw_header(0, 0, 0, 0), "ab", high_level),
         "palette: colour 15 has a blue level of 200, above 63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_file(c.file), c.reason) << c.what;
}

TEST(IceDraw, ThePaletteAndFontAreTheFilesLast) {
    std::string palette = vga_levels(16, 9);
    std::string file = icedraw(icedraw_header(0, 0, 0, 0), "ab", palette);
    std::vector<uint8_t> bytes(file.begin(), file.end());
    IceDrawFile read;
    std::string reason;
    ASSERT_TRUE(read_icedraw_file(bytes.data(), bytes.size(), read, reason)) << reason;
    // 12 bytes of header and one cell of 2 bytes come first. The pointer leads into the caller's
    // buffer, not to a copy, so bytes must outlive the use of read.
    EXPECT_EQ(read.font, bytes.data() + 14);
    EXPECT_EQ(std::string(read.font, read.font + 4096), vga_font());
    RgbColour colours[16];
    read_icedraw_palette(read, colours);
    // The reader refuses levels above 63, so no char here is negative when it is shifted.
    auto widen = [](char level) { return static_cast<uint8_t>(level << 2 | level >> 4); };
    // Colour 7 starts at index 3 * 7 = 21 of the palette, red first.
    EXPECT_EQ(colours[7].red, widen(palette[21]));
    EXPECT_EQ(colours[7].green, widen(palette[22]));
    EXPECT_EQ(colours[7].blue, widen(palette[23]));
}

} // namespace
