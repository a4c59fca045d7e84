// The glyphs of the code pages other than 437: the tables made at build time
// from the fonts of fonts-pc against the CP437 tables and known glyphs, the
// code pages' characters, and the PNG image of a face in a code page.
#include "formats/picture/picture_checks.h"
#include "formats/picture/picture_face.h"
#include "formats/picture/png_image.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace picture_checks;

const RomFont* const ROM_FONTS[] = {&VGA8_FONT, &VGA9_FONT, &EGA8_FONT, &CGA_FONT};

// The glyph of a code as a table holds it, one word a row.
std::vector<uint16_t> table_glyph(const RomFont& font, uint8_t code) {
    const uint16_t* rows = find_glyph_rows(font, code);
    return std::vector<uint16_t>(rows, rows + font.height_pixels);
}

// The glyphs of a ROM font in a code page.
const RomFont& code_page_font(const char* code_page, const RomFont& rom_font) {
    const CodePage* page = find_code_page(code_page);
    EXPECT_NE(page, nullptr) << code_page;
    const RomFont* font = page != nullptr ? find_code_page_font(*page, rom_font) : nullptr;
    EXPECT_NE(font, nullptr) << code_page << " " << rom_font.family;
    return font != nullptr ? *font : rom_font;
}

TEST(CodePageGlyphs, EveryCodePageHasEveryRomFontsGlyphsOfItsCharacters) {
    // The code pages of SAUCE's names whose characters the fonts all have;
    // 720, 864, KAM and MAZ are not among them.
    const char* const covered[] = {"737", "775", "850", "852", "855", "857", "858", "860",
                                   "861", "862", "863", "865", "866", "869", "872", "MIK"};
    ASSERT_EQ(CODE_PAGE_COUNT, std::size(covered));
    for (const char* name : covered)
        for (const RomFont* rom_font : ROM_FONTS) {
            const RomFont& font = code_page_font(name, *rom_font);
            EXPECT_STREQ(font.family, rom_font->family);
            EXPECT_EQ(font.width_pixels, rom_font->width_pixels);
            EXPECT_EQ(font.height_pixels, rom_font->height_pixels);
            EXPECT_EQ(font.file, rom_font->file) << "a page carries the same font";
        }
    for (const char* name : {"437", "720", "864", "KAM", "MAZ", "999"})
        EXPECT_EQ(find_code_page(name), nullptr) << name;
}

TEST(CodePageGlyphs, EachCodeDrawsTheFontsGlyphOfTheCodePagesCharacter) {
    // Wherever CP437 has a code page's character, its glyph is the one the
    // CP437 table draws from the same font (the code page's order taken
    // from iconv and the font's own character map, CP437's from the
    // program's table); 0x00 to 0x7F are CP437's glyphs themselves; every
    // other character but the blanks has ink. Nine dots wide, the ninth
    // column goes by the code, not the character (the test below): the
    // eight columns before it are compared.
    auto eight_columns = [](std::vector<uint16_t> glyph, const RomFont& font) {
        if (font.width_pixels == 9)
            for (uint16_t& row : glyph)
                row = static_cast<uint16_t>(row & 0xFF00);
        return glyph;
    };
    for (size_t page = 0; page < CODE_PAGE_COUNT; ++page) {
        const CodePage& code_page = CODE_PAGES[page];
        size_t compared = 0;
        for (const RomFont* rom_font : ROM_FONTS) {
            const RomFont& font = *find_code_page_font(code_page, *rom_font);
            for (unsigned code = 0; code < 256; ++code) {
                char32_t point = find_shown_code_point(static_cast<uint8_t>(code), &code_page);
                int cp437 = code < 0x80 ? static_cast<int>(code) : cp437_character(point, true);
                std::vector<uint16_t> glyph = table_glyph(font, static_cast<uint8_t>(code));
                if (cp437 >= 0) {
                    EXPECT_EQ(
                        eight_columns(glyph, font),
                        eight_columns(table_glyph(*rom_font, static_cast<uint8_t>(cp437)), font))
                        << code_page.name << " " << rom_font->family << " code " << code;
                    compared += code >= 0x80 ? 1 : 0;
                } else {
                    EXPECT_NE(glyph, std::vector<uint16_t>(font.height_pixels, 0))
                        << code_page.name << " " << rom_font->family << " code " << code;
                }
            }
        }
        EXPECT_GT(compared, 0U) << code_page.name;
    }
}

TEST(CodePageGlyphs, LettersOfOtherScriptsAreTheFontsOwn) {
    // Characters CP437 has not: the Cyrillic and Greek capitals A and O are
    // drawn as the Latin ones in every one of these fonts; the euro sign of
    // 872 at 0xCF (855's currency sign) is 858's at 0xD5, and 872 is 855
    // elsewhere.
    const struct {
        const char* code_page;
        uint8_t code;
        uint8_t latin;
    } cases[] = {
        {"866", 0x80, 'A'}, {"866", 0x8E, 'O'}, {"MIK", 0x80, 'A'},
        {"737", 0x80, 'A'}, {"737", 0x8E, 'O'}, {"855", 0xA1, 'A'},
    };
    for (const RomFont* rom_font : ROM_FONTS) {
        for (const auto& c : cases)
            EXPECT_EQ(table_glyph(code_page_font(c.code_page, *rom_font), c.code),
                      table_glyph(*rom_font, c.latin))
                << c.code_page << " " << rom_font->family << " code " << int{c.code};
        const RomFont& cp855 = code_page_font("855", *rom_font);
        const RomFont& cp872 = code_page_font("872", *rom_font);
        for (unsigned code = 0x80; code < 256; ++code)
            EXPECT_EQ(table_glyph(cp872, static_cast<uint8_t>(code)) ==
                          table_glyph(cp855, static_cast<uint8_t>(code)),
                      code != 0xCF)
                << rom_font->family << " code " << code;
        EXPECT_EQ(table_glyph(cp872, 0xCF), table_glyph(code_page_font("858", *rom_font), 0xD5));
    }
}

TEST(CodePageGlyphs, EachCodePageShowsItsOwnCharacters) {
    const struct {
        const char* code_page;
        uint8_t code;
        char32_t point;
    } cases[] = {
        {"850", 0x01, 0x263A}, {"850", 0x41, 'A'},    {"850", 0x7F, 0x2302}, {"850", 0x9B, 0x00F8},
        {"850", 0xB5, 0x00C1}, {"850", 0xD5, 0x0131}, {"850", 0xFF, 0x00A0}, {"857", 0x98, 0x0130},
        {"857", 0xD5, 0x0020}, {"858", 0xD5, 0x20AC}, {"865", 0x9B, 0x00F8}, {"865", 0xAF, 0x00A4},
        {"865", 0xC4, 0x2500}, {"866", 0x80, 0x0410}, {"866", 0xF0, 0x0401}, {"866", 0xB0, 0x2591},
        {"737", 0x80, 0x0391}, {"737", 0xEA, 0x0386}, {"852", 0xA5, 0x0105}, {"852", 0xD2, 0x010E},
        {"855", 0xCF, 0x00A4}, {"872", 0xCF, 0x20AC}, {"872", 0xA0, 0x0430}, {"MIK", 0x80, 0x0410},
        {"MIK", 0xD0, 0x2591}, {"869", 0x80, 0x0020}, {"862", 0x80, 0x05D0},
    };
    for (const auto& c : cases) {
        const CodePage* page = find_code_page(c.code_page);
        ASSERT_NE(page, nullptr) << c.code_page;
        EXPECT_EQ(find_shown_code_point(c.code, page), c.point)
            << c.code_page << " code " << int{c.code};
    }
    EXPECT_EQ(find_shown_code_point(0x9B, nullptr), U'\u00A2') << "CP437's";
    // A code that the code page leaves undefined is blank.
    EXPECT_EQ(table_glyph(code_page_font("857", VGA8_FONT), 0xD5), std::vector<uint16_t>(16, 0));
}

TEST(CodePageGlyphs, NineDotGlyphsRepeatTheEighthColumnAtC0ToDfAsTheVgaDid) {
    // The VGA drew a ninth column of its own: the eighth repeated for C0 to
    // DF, blank elsewhere, whatever glyph a code page's font put there. Every
    // code of every code page's 9 x 16 glyphs keeps that rule (the font's
    // own ninth column differs at some, such as 852's DD and 869's D0 to D4).
    const std::string expected;
    std::string found;
    for (size_t page = 0; page < CODE_PAGE_COUNT; ++page) {
        const RomFont& font = *find_code_page_font(CODE_PAGES[page], VGA9_FONT);
        for (unsigned code = 0; code < 256; ++code) {
            const uint16_t* rows = find_glyph_rows(font, static_cast<uint8_t>(code));
            bool repeats = true;
            for (size_t row = 0; row < 16; ++row) {
                bool eighth = (rows[row] & 0x0100) != 0;
                bool ninth = (rows[row] & 0x0080) != 0;
                repeats = repeats && ninth == (code >= 0xC0 && code <= 0xDF && eighth);
            }
            if (repeats) continue;
            char which[16];
            std::snprintf(which, sizeof which, "%s:%02X ", CODE_PAGES[page].name, code);
            found += which;
        }
    }
    EXPECT_EQ(found, expected);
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
    const struct {
        FaceFont font;
        bool nine_dots;
        const char* code_page;
    } cases[] = {
        {FaceFont::VGA, false, "850"},   {FaceFont::VGA, true, "850"},
        {FaceFont::EGA, false, "852"},   {FaceFont::EGA, true, "866"},
        {FaceFont::VGA50, false, "866"}, {FaceFont::EGA43, false, "737"},
    };
    for (const auto& c : cases) {
        PictureFace cp437;
        cp437.font = c.font;
        cp437.nine_dots = c.nine_dots;
        PictureFace other_face = cp437;
        other_face.code_page = find_code_page(c.code_page);
        ASSERT_NE(other_face.code_page, nullptr) << c.code_page;
        std::string png;
        ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, cp437));
        DecodedPng own = decode_png(png);
        ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, other_face));
        DecodedPng other = decode_png(png);
        const RomFont& rom = choose_rom_font(cp437);
        const RomFont& glyphs = choose_glyph_font(other_face);
        ASSERT_NE(glyphs.high_glyphs, nullptr) << c.code_page;
        size_t cell_width = face_cell_width(cp437);
        ASSERT_EQ(other.width, 16 * cell_width);
        ASSERT_EQ(other.height, 16 * rom.height_pixels);
        size_t differing = 0;
        for (unsigned code = 0; code < 256; ++code) {
            auto character = static_cast<uint8_t>(code);
            bool glyphs_differ = false;
            for (size_t row = 0; row < rom.height_pixels; ++row)
                glyphs_differ =
                    glyphs_differ || fit_glyph_row(find_glyph_rows(rom, character)[row],
                                                   rom.width_pixels, cp437, character) !=
                                         fit_glyph_row(find_glyph_rows(glyphs, character)[row],
                                                       glyphs.width_pixels, other_face, character);
            differing += glyphs_differ ? 1 : 0;
            EXPECT_EQ(cell_differs(own, other, code, cell_width, rom.height_pixels), glyphs_differ)
                << c.code_page << " face " << static_cast<int>(c.font) << " code " << code;
        }
        EXPECT_GT(differing, 40U) << c.code_page;
        EXPECT_LE(differing, 128U) << c.code_page;
    }
}

TEST(CodePageGlyphs, NineDotCellsInACodePage) {
    // The VGA in 9-dot cells draws the code page's own 9 x 16 glyphs as they
    // stand; the EGA's 8-dot glyphs repeat the eighth column of C0 to DF in
    // the ninth, whatever their character (852's D2 is D with a caron).
    std::vector<uint8_t> cells = every_character();
    ScreenView picture{cells.data(), 16, 16, nullptr};
    for (FaceFont font : {FaceFont::VGA, FaceFont::EGA}) {
        PictureFace face;
        face.font = font;
        face.nine_dots = true;
        face.code_page = find_code_page("852");
        std::string png;
        ASSERT_TRUE(encode_png(picture, 16, PictureColours{}, png, GlyphFont{}, face));
        DecodedPng image = decode_png(png);
        ASSERT_EQ(image.width, 16U * 9);
        const RomFont& glyphs = choose_glyph_font(face);
        EXPECT_EQ(glyphs.width_pixels, font == FaceFont::VGA ? 9U : 8U);
        size_t joined = 0;
        for (unsigned code = 0; code < 256; ++code) {
            size_t left = code % 16 * 9;
            size_t top = code / 16 * glyphs.height_pixels;
            const uint16_t* rows = find_glyph_rows(glyphs, static_cast<uint8_t>(code));
            for (size_t row = 0; row < glyphs.height_pixels; ++row) {
                bool eighth = (rows[row] & 0x0100) != 0;
                bool line_drawing = code >= 0xC0 && code <= 0xDF;
                bool expected =
                    font == FaceFont::VGA ? (rows[row] & 0x0080) != 0 : line_drawing && eighth;
                bool ninth = image.pixel(left + 8, top + row) == 0xFFFFFF;
                EXPECT_EQ(ninth, expected)
                    << "face " << static_cast<int>(font) << " code " << code << " row " << row;
                joined += ninth ? 1 : 0;
            }
        }
        EXPECT_GT(joined, 0U);
    }
}

} // namespace
