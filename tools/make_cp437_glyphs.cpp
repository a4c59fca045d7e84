// make_cp437_glyphs OUTPUT.cpp NAME FONT.ttf WIDTHxHEIGHT [NAME FONT.ttf WIDTHxHEIGHT]...
//
// Builds the glyph tables of the picture targets from the PC's ROM fonts as
// the Debian package fonts-pc ships them (/usr/share/fonts/pc/Px_IBM_*.ttf):
// outline fonts drawn on a grid of whole pixels, one square of the outline a
// pixel. Each font is rasterised with FreeType, monochrome and unhinted, at
// the size where its cell (ascender to descender) is HEIGHT pixels high, so
// that every square becomes exactly one pixel (every point of its outline
// must then be a pixel's corner); each glyph must then lie in a
// cell of WIDTH x HEIGHT pixels and advance by WIDTH. Every CP437 code is
// mapped to its code point through the program's own code-page table; the
// codes 0x00, 0x20 and 0xFF are blank. The output is the C++ source of one
// RomFont a NAME (a C++ name such as VGA8_FONT): 256 glyphs of HEIGHT rows in
// CP437 order, the leftmost pixel of a row in bit 15, and the bytes of the
// font file, which an HTML page may carry. Exit code 0 on
// success, 1 with a message on the error output.
#include "text/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr const char* PACKAGE_HINT = "install the Debian package fonts-pc "
                                     "(tools/install-dependencies does)";

// Ends the generator with a message on the error output.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_cp437_glyphs: %s\n", message.c_str());
    std::exit(1);
}

// A code point as U+XXXX.
std::string code_point_name(char32_t point) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
    return name;
}

// Whether a CP437 code is drawn as a blank cell, whatever the font holds.
bool is_blank_code(unsigned code) {
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

// One font to rasterise, as the command line names it.
struct FontJob {
    std::string name; // the C++ name of its RomFont
    std::string path;
    int width_pixels = 0;
    int height_pixels = 0;
};

// Reads "WIDTHxHEIGHT".
void read_cell_size(const std::string& text, FontJob& job) {
    char* end = nullptr;
    long width = std::strtol(text.c_str(), &end, 10);
    if (*end != 'x') fail("not a cell size WIDTHxHEIGHT: " + text);
    long height = std::strtol(end + 1, &end, 10);
    if (*end != '\0' || width < 1 || width > 16 || height < 1 || height > 32)
        fail("not a cell size of 1 to 16 x 1 to 32 pixels: " + text);
    job.width_pixels = static_cast<int>(width);
    job.height_pixels = static_cast<int>(height);
}

// The 256 glyphs of one font, HEIGHT rows each, the leftmost pixel in bit 15;
// `family` becomes the font's family name ("Px IBM VGA8") and `em_pixels`
// the size in pixels at which it was drawn.
std::vector<uint16_t> rasterise_font(FT_Library library, const FontJob& job, std::string& family,
                                     unsigned& em_pixels) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, job.path.c_str(), 0, &face) != 0)
        fail("cannot read the font " + job.path + ": " + PACKAGE_HINT);
    family = face->family_name != nullptr ? face->family_name : "";
    const int cell_units = face->ascender - face->descender;
    if (!FT_IS_SCALABLE(face) || cell_units <= 0 ||
        face->units_per_EM * job.height_pixels % cell_units != 0)
        fail(job.path + ": not a font of whole pixels " + std::to_string(job.height_pixels) +
             " high");
    const auto pixels_per_em =
        static_cast<FT_UInt>(face->units_per_EM * job.height_pixels / cell_units);
    const int ascender_pixels = face->ascender * job.height_pixels / cell_units;
    em_pixels = pixels_per_em;
    if (FT_Set_Pixel_Sizes(face, 0, pixels_per_em) != 0)
        fail(job.path + ": cannot be set to " + std::to_string(pixels_per_em) + " pixels");

    std::vector<uint16_t> rows(256 * static_cast<size_t>(job.height_pixels), 0);
    for (unsigned code = 0; code < 256; ++code) {
        if (is_blank_code(code)) continue;
        char32_t point = cp437_code_point(static_cast<uint8_t>(code));
        std::string which = code_point_name(point) + " (CP437 code " + std::to_string(code) + ")";
        FT_UInt index = FT_Get_Char_Index(face, point);
        if (index == 0) fail(job.path + " has no glyph for " + which);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            fail(job.path + ": the glyph of " + which + " cannot be drawn");
        const FT_GlyphSlot slot = face->glyph;
        // At the font's own size every point of the outline is a pixel's corner.
        for (short corner = 0; corner < slot->outline.n_points; ++corner)
            if (slot->outline.points[corner].x % 64 != 0 ||
                slot->outline.points[corner].y % 64 != 0)
                fail(job.path + ": the glyph of " + which + " is not drawn on whole pixels at " +
                     std::to_string(job.height_pixels) + " pixels high");
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            fail(job.path + ": the glyph of " + which + " cannot be drawn");
        const FT_Bitmap& bitmap = slot->bitmap;
        if (slot->advance.x != job.width_pixels * 64)
            fail(job.path + ": the glyph of " + which + " is not " +
                 std::to_string(job.width_pixels) + " pixels wide");
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows != 0)
            fail(job.path + ": the glyph of " + which + " is not drawn in one bit a pixel");
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (unsigned x = 0; x < bitmap.width; ++x) {
                if ((line[x / 8] & (0x80 >> (x % 8))) == 0) continue;
                int row = ascender_pixels - slot->bitmap_top + static_cast<int>(y);
                int column = slot->bitmap_left + static_cast<int>(x);
                if (row < 0 || row >= job.height_pixels || column < 0 || column >= job.width_pixels)
                    fail(job.path + ": the glyph of " + which + " reaches outside its cell of " +
                         std::to_string(job.width_pixels) + " x " +
                         std::to_string(job.height_pixels) + " pixels");
                rows[code * static_cast<size_t>(job.height_pixels) + static_cast<size_t>(row)] |=
                    static_cast<uint16_t>(0x8000 >> column);
            }
        }
    }
    FT_Done_Face(face);
    return rows;
}

// The C++ source of one font's table and its RomFont.
std::string write_font(const FontJob& job, const std::string& family, unsigned em_pixels,
                       const std::vector<uint16_t>& rows) {
    std::string source = "static const uint16_t " + job.name + "_ROWS[] = {\n";
    for (unsigned code = 0; code < 256; ++code) {
        source += "    ";
        for (int row = 0; row < job.height_pixels; ++row) {
            char word[12];
            std::snprintf(
                word, sizeof word, "0x%04X,",
                rows[code * static_cast<size_t>(job.height_pixels) + static_cast<size_t>(row)]);
            source += word;
        }
        char comment[40];
        std::snprintf(comment, sizeof comment, " // 0x%02X %s\n", code,
                      code_point_name(cp437_code_point(static_cast<uint8_t>(code))).c_str());
        source += comment;
    }
    source += "};\n";
    // The font file itself, for pages that carry their font.
    std::ifstream in(job.path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) fail("cannot read the font " + job.path + ": " + PACKAGE_HINT);
    source += "static const unsigned char " + job.name + "_FILE[] = {";
    for (size_t i = 0; i < file.size(); ++i) {
        char byte[16];
        std::snprintf(byte, sizeof byte, "%s%u,", i % 24 == 0 ? "\n    " : "",
                      static_cast<unsigned char>(file[i]));
        source += byte;
    }
    source += "\n};\n";
    source += "const RomFont " + job.name + " = {\"" + family + "\", " +
              std::to_string(job.width_pixels) + ", " + std::to_string(job.height_pixels) + ", " +
              std::to_string(em_pixels) + ", " + job.name + "_ROWS, " + job.name + "_FILE, " +
              std::to_string(file.size()) + "};\n\n";
    return source;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: make_cp437_glyphs OUTPUT.cpp NAME FONT.ttf WIDTHxHEIGHT...\n");
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) fail("FreeType cannot be started");
    std::string source = "// Generated by make_cp437_glyphs from the fonts of the Debian package "
                         "fonts-pc\n// (the Ultimate Oldschool PC Font Pack by VileR, "
                         "CC BY-SA 4.0): do not edit.\n"
                         "#include \"formats/picture/cp437_glyphs.h\"\n\n";
    for (int i = 2; i + 2 < argc; i += 3) {
        FontJob job;
        job.name = argv[i];
        job.path = argv[i + 1];
        read_cell_size(argv[i + 2], job);
        std::string family;
        unsigned em_pixels = 0;
        std::vector<uint16_t> rows = rasterise_font(library, job, family, em_pixels);
        source += write_font(job, family, em_pixels, rows);
    }
    FT_Done_FreeType(library);

    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[1]);
    return 0;
}
