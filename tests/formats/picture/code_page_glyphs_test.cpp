// The glyphs of the code pages other than 437: the tables made at build time
// against console-data's fonts and the code pages' characters, and the PNG
// image of a face in a code page.
#include "formats/picture/picture_checks.h"
#include "formats/picture/png_image.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#ifndef VORTANEX_CONSOLE_FONTS
#define VORTANEX_CONSOLE_FONTS "/usr/share/consolefonts"
#endif

namespace {

using namespace picture_checks;

// A console font's file, gunzipped.
std::vector<uint8_t> read_console_font(const std::string& name) {
    std::vector<uint8_t> bytes;
    gzFile file = gzopen((std::string(VORTANEX_CONSOLE_FONTS) + "/" + name).c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t block[4096];
    int got = 0;
    while ((got = gzread(file, block, sizeof block)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    gzclose(file);
    return bytes;
}

// The glyph of a code as a table holds it, one byte a row.
std::vector<uint8_t> table_glyph(const RomFont& font, uint8_t code) {
    std::vector<uint8_t> rows;
    for (size_t row = 0; row < font.height_pixels; ++row)
        rows.push_back(static_cast<uint8_t>(font.rows[code * font.height_pixels + row] >> 8));
    return rows;
}

TEST(CodePageGlyphs, TheTablesHoldTheConsoleFontsGlyphsInTheirPlaces) {
    // Where each font's glyphs begin in its file: a PSF font's after its
    // four bytes of header; 737.cp's fonts of 16, 14 and 8 rows after their
    // headers of six bytes.
    const struct {
        unsigned code_page;
        FaceFont face;
        const char* file;
        size_t glyphs_at;
    } cases[] = {
        {850, FaceFont::VGA, "cp850-8x16.psf.gz", 4},
        {850, FaceFont::EGA, "cp850-8x14.psf.gz", 4},
        {850, FaceFont::VGA50, "cp850-8x8.psf.gz", 4},
        {857, FaceFont::VGA, "cp857-8x16.psf.gz", 4},
        {865, FaceFont::EGA43, "cp865-8x8.psf.gz", 4},
        {866, FaceFont::VGA, "cp866-8x16.psf.gz", 4},
        {737, FaceFont::VGA, "737.cp", 0x28},
        {737, FaceFont::EGA, "737.cp", 0x28 + 4096 + 6},
        {737, FaceFont::VGA50, "737.cp", 0x28 + 4096 + 6 + 3584 + 6},
    };
    for (const auto& c : cases) {
        const CodePage* page = find_code_page(c.code_page);
        ASSERT_NE(page, nullptr) << c.code_page;
        const RomFont* font = find_code_page_font(*page, c.face);
        ASSERT_NE(font, nullptr) << c.file;
        std::vector<uint8_t> file = read_console_font(c.file);
        ASSERT_GE(file.size(), c.glyphs_at + 256 * font->height_pixels) << c.file;
        for (unsigned code : {0x01U, 0x41U, 0x9BU, 0xB3U, 0xD5U, 0xE0U, 0xFEU}) {
            auto at = file.begin() + static_cast<long>(c.glyphs_at + code * font->height_pixels);
            EXPECT_EQ(table_glyph(*font, static_cast<uint8_t>(code)),
                      std::vector<uint8_t>(at, at + static_cast<long>(font->height_pixels)))
                << c.file << " code " << code;
        }
    }
}

TEST(CodePageGlyphs, EachCodePageShowsItsOwnCharacters) {
    const struct {
        unsigned code_page;
        uint8_t code;
        char32_t point;
    } cases[] = {
        {850, 0x01, 0x263A}, {850, 0x41, 'A'},    {850, 0x7F, 0x2302}, {850, 0x9B, 0x00F8},
        {850, 0xB5, 0x00C1}, {850, 0xD5, 0x0131}, {850, 0xFF, 0x00A0}, {857, 0x98, 0x0130},
        {857, 0xD5, 0x0020}, {865, 0x9B, 0x00F8}, {865, 0xAF, 0x00A4}, {865, 0xC4, 0x2500},
        {866, 0x80, 0x0410}, {866, 0xF0, 0x0401}, {866, 0xB0, 0x2591}, {737, 0x80, 0x0391},
        {737, 0xEA, 0x0386}, {737, 0xF4, 0x03AA},
    };
    for (const auto& c : cases) {
        const CodePage* page = find_code_page(c.code_page);
        ASSERT_NE(page, nullptr) << c.code_page;
        EXPECT_EQ(find_shown_code_point(c.code, page), c.point)
            << c.code_page << " code " << int{c.code};
    }
    EXPECT_EQ(find_shown_code_point(0x9B, nullptr), U'\u00A2') << "CP437's";
    // console-data has code page 866 in 16 rows alone.
    EXPECT_EQ(find_code_page_font(*find_code_page(866), FaceFont::EGA), nullptr);
    EXPECT_EQ(find_code_page(437), nullptr);
    EXPECT_EQ(find_code_page(852), nullptr);
}

// The 256 characters as 16 rows of 16 cells, white on blue.
std::vector<uint8_t> every_character() {
    std::vector<uint8_t> cells;
    for (unsigned code = 0; code < 256; ++code) {
        cells.push_back(static_cast<uint8_t>(code));
        cells.push_back(0x1F);
    }
    return cells;
}

// Whether the pixels of a cell differ between two images of 16 x 16 cells.
bool cell_differs(const DecodedPng& one, const DecodedPng& other, unsigned code, size_t cell_width,
                  size_t cell_height) {
    size_t left = code % 16 * cell_width;
    size_t top = code / 16 * cell_height;
    for (size_t y = top; y < top + cell_height; ++y)
        for (size_t x = left; x < left + cell_width; ++x)
            if (one.pixel(x, y) != other.pixel(x, y)) return true;
    return false;
}

TEST(CodePageGlyphs, AnImageInACodePageDiffersFromCp437InTheGlyphsThatDiffer) {
    std::vector<uint8_t> cells = every_character();
    ScreenView picture{cells.data(), 16, 16, nullptr};
    for (FaceFont font : {FaceFont::VGA, FaceFont::EGA, FaceFont::VGA50}) {
        PictureFace cp437;
        cp437.font = font;
        PictureFace cp850 = cp437;
        cp850.code_page = find_code_page(850);
        std::string png;
        ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, cp437));
        DecodedPng own = decode_png(png);
        ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, cp850));
        DecodedPng other = decode_png(png);
        const RomFont& rom = choose_rom_font(cp437);
        const RomFont& glyphs = *find_code_page_font(*cp850.code_page, font);
        ASSERT_EQ(other.height, 16 * rom.height_pixels);
        size_t differing = 0;
        for (unsigned code = 0; code < 256; ++code) {
            bool glyphs_differ = table_glyph(rom, static_cast<uint8_t>(code)) !=
                                 table_glyph(glyphs, static_cast<uint8_t>(code));
            differing += glyphs_differ ? 1 : 0;
            EXPECT_EQ(cell_differs(own, other, code, 8, rom.height_pixels), glyphs_differ)
                << "face " << static_cast<int>(font) << " code " << code;
        }
        EXPECT_GT(differing, 0U);
    }
    // Cell 9B: CP437's cent sign, CP850's o with a stroke.
    const RomFont& vga850 = *find_code_page(850)->rows_16;
    EXPECT_NE(table_glyph(vga850, 0x9B), table_glyph(VGA8_FONT, 0x9B));
}

TEST(CodePageGlyphs, NineDotCellsRepeatTheEighthColumnOfC0ToDfWhateverTheGlyph) {
    // In CP850, C0 to DF are box pieces and letters (D2 is E with a
    // circumflex): the VGA repeats the eighth column of every one of them.
    std::vector<uint8_t> cells = every_character();
    ScreenView picture{cells.data(), 16, 16, nullptr};
    PictureFace face;
    face.nine_dots = true;
    face.code_page = find_code_page(850);
    std::string png;
    ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, face));
    DecodedPng image = decode_png(png);
    ASSERT_EQ(image.width, 16U * 9);
    const RomFont& glyphs = *face.code_page->rows_16;
    size_t joined = 0;
    for (unsigned code = 0; code < 256; ++code) {
        size_t left = code % 16 * 9;
        size_t top = code / 16 * 16;
        for (size_t row = 0; row < 16; ++row) {
            bool eighth = (glyphs.rows[code * 16 + row] & 0x0100) != 0;
            bool ninth = image.pixel(left + 8, top + row) == 0xFFFFFF;
            bool line_drawing = code >= 0xC0 && code <= 0xDF;
            EXPECT_EQ(ninth, line_drawing && eighth) << "code " << code << " row " << row;
            joined += ninth ? 1 : 0;
        }
    }
    EXPECT_GT(joined, 0U);
}

} // namespace
