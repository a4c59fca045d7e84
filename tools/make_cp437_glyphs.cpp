// make_cp437_glyphs OUTPUT.cpp [--code-page NAME]... NAME FONT.ttf WIDTHxHEIGHT...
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
// CP437 order, the leftmost pixel of a row in bit 15 (followed by the other
// glyphs of the code pages, each once), and the bytes of the font file,
// which an HTML page may carry.
//
// Each --code-page (850, MIK: a code page as SAUCE's font names write it)
// adds the fonts in that code page's order, as CODE_PAGES (each code 0x80 to
// 0xFF the number of its glyph in the font's table): its codes 0x80 to
// 0xFF mapped to their characters by the C library's converter (iconv,
// "CP850"; 872 is 855 with the euro sign at 0xCF), each drawn from the
// font's own glyph of that character with the same checks, the glyph of a
// code that the code page leaves undefined blank. Its codes 0x00 to 0x7F
// keep CP437's glyphs, as every DOS code page's hardware font has them. A
// character that a font has no glyph for stops the generator. Exit code 0
// on success, 1 with a message on the error output.
#include "text/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <iconv.h>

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

// A font opened at the size where each square of its outline is a pixel.
struct OpenFont {
    FT_Face face = nullptr;
    std::string family;     // "Px IBM VGA8"
    unsigned em_pixels = 0; // the size in pixels at which it is drawn
    int ascender_pixels = 0;
};

// Opens a font at its own pixel size.
OpenFont open_font(FT_Library library, const FontJob& job) {
    OpenFont font;
    if (FT_New_Face(library, job.path.c_str(), 0, &font.face) != 0)
        fail("cannot read the font " + job.path + ": " + PACKAGE_HINT);
    FT_Face face = font.face;
    font.family = face->family_name != nullptr ? face->family_name : "";
    const int cell_units = face->ascender - face->descender;
    if (!FT_IS_SCALABLE(face) || cell_units <= 0 ||
        face->units_per_EM * job.height_pixels % cell_units != 0)
        fail(job.path + ": not a font of whole pixels " + std::to_string(job.height_pixels) +
             " high");
    font.em_pixels = static_cast<unsigned>(face->units_per_EM * job.height_pixels / cell_units);
    font.ascender_pixels = face->ascender * job.height_pixels / cell_units;
    if (FT_Set_Pixel_Sizes(face, 0, font.em_pixels) != 0)
        fail(job.path + ": cannot be set to " + std::to_string(font.em_pixels) + " pixels");
    return font;
}

// Draws the font's glyph of a code point into HEIGHT rows at `rows`, the
// leftmost pixel in bit 15; `which` names the glyph in a message.
void rasterise_glyph(const OpenFont& font, const FontJob& job, char32_t point,
                     const std::string& which, uint16_t* rows) {
    FT_UInt index = FT_Get_Char_Index(font.face, point);
    if (index == 0) fail(job.path + " has no glyph for " + which);
    if (FT_Load_Glyph(font.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        fail(job.path + ": the glyph of " + which + " cannot be drawn");
    const FT_GlyphSlot slot = font.face->glyph;
    // At the font's own size every point of the outline is a pixel's corner.
    for (short corner = 0; corner < slot->outline.n_points; ++corner)
        if (slot->outline.points[corner].x % 64 != 0 || slot->outline.points[corner].y % 64 != 0)
            fail(job.path + ": the glyph of " + which + " is not drawn on whole pixels at " +
                 std::to_string(job.height_pixels) + " pixels high");
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        fail(job.path + ": the glyph of " + which + " cannot be drawn");
    const FT_Bitmap& bitmap = slot->bitmap;
    if (slot->advance.x != job.width_pixels * 64)
        fail(job.path + ": the glyph of " + which + " is not " + std::to_string(job.width_pixels) +
             " pixels wide");
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows != 0)
        fail(job.path + ": the glyph of " + which + " is not drawn in one bit a pixel");
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if ((line[x / 8] & (0x80 >> (x % 8))) == 0) continue;
            int row = font.ascender_pixels - slot->bitmap_top + static_cast<int>(y);
            int column = slot->bitmap_left + static_cast<int>(x);
            if (row < 0 || row >= job.height_pixels || column < 0 || column >= job.width_pixels)
                fail(job.path + ": the glyph of " + which + " reaches outside its cell of " +
                     std::to_string(job.width_pixels) + " x " + std::to_string(job.height_pixels) +
                     " pixels");
            rows[row] |= static_cast<uint16_t>(0x8000 >> column);
        }
    }
}

// One code page to draw the fonts in: its name as SAUCE writes it and the
// Unicode character of each of its 256 codes (0 where it has none).
struct CodePageJob {
    std::string name;
    std::vector<char32_t> points;
};

// The character of one byte in a converter's code page; 0 where it has none.
char32_t convert_byte(iconv_t converter, unsigned code) {
    char in = static_cast<char>(code);
    unsigned char out[8] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) ||
        out_left != sizeof out - 4)
        return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// A code page's characters: 0x00 to 0x7F CP437's, 0x80 to 0xFF the C
// library's converter's ("CP850" for 850, "MIK" for MIK). IBM's 872 is 855
// with the euro sign in place of the currency sign at 0xCF.
CodePageJob convert_code_page(const std::string& name) {
    bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (name.empty() || name == "437") fail("not a code page other than 437: " + name);
    CodePageJob job{name, std::vector<char32_t>(256, 0)};
    std::string converter_name = number ? "CP" + name : name;
    if (name == "872") converter_name = "CP855";
    iconv_t converter = iconv_open("UTF-32LE", converter_name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        fail("the C library cannot convert from " + converter_name);
    for (unsigned code = 0; code < 256; ++code)
        job.points[code] = code < 0x80 ? cp437_code_point(static_cast<uint8_t>(code))
                                       : convert_byte(converter, code);
    iconv_close(converter);
    if (name == "872") job.points[0xCF] = 0x20AC;
    return job;
}

// The 256 glyphs of a font in CP437 order, HEIGHT rows each.
std::vector<uint16_t> rasterise_cp437(const OpenFont& font, const FontJob& job) {
    std::vector<uint16_t> rows(256 * static_cast<size_t>(job.height_pixels), 0);
    for (unsigned code = 0; code < 256; ++code) {
        if (is_blank_code(code)) continue;
        char32_t point = cp437_code_point(static_cast<uint8_t>(code));
        rasterise_glyph(font, job, point,
                        code_point_name(point) + " (CP437 code " + std::to_string(code) + ")",
                        &rows[code * static_cast<size_t>(job.height_pixels)]);
    }
    return rows;
}

// The glyphs 0x80 to 0xFF of a font in a code page, HEIGHT rows each; a
// code that the code page leaves undefined is blank.
std::vector<uint16_t> rasterise_high_codes(const OpenFont& font, const FontJob& job,
                                           const CodePageJob& code_page) {
    std::vector<uint16_t> rows(128 * static_cast<size_t>(job.height_pixels), 0);
    for (unsigned code = 0x80; code < 256; ++code) {
        char32_t point = code_page.points[code];
        if (point == 0) continue;
        uint16_t* glyph = &rows[(code - 0x80) * static_cast<size_t>(job.height_pixels)];
        rasterise_glyph(font, job, point,
                        code_point_name(point) + " (code " + std::to_string(code) +
                            " of code page " + code_page.name + ")",
                        glyph);
        // Nine dots wide, the ninth column is the VGA's: the eighth repeated
        // at C0 to DF, blank elsewhere, whatever the font draws there for a
        // character that CP437 holds elsewhere or not at all.
        if (job.width_pixels == 9)
            for (int row = 0; row < job.height_pixels; ++row) {
                bool repeated = code >= 0xC0 && code <= 0xDF && (glyph[row] & 0x0100) != 0;
                glyph[row] =
                    static_cast<uint16_t>((glyph[row] & ~0x0080) | (repeated ? 0x0080 : 0));
            }
    }
    return rows;
}

// A font's glyphs: CP437's 256 in their order, then once each other glyph
// that a code page draws, with a comment a glyph that names it.
struct GlyphPool {
    size_t height_pixels = 0;
    std::vector<uint16_t> rows;
    std::vector<std::string> names;
    std::map<std::vector<uint16_t>, unsigned> numbers; // the first of each glyph
};

// Adds a glyph to the pool, a CP437 one always, another where the pool has
// it not; its number in the pool.
unsigned add_glyph(GlyphPool& pool, const uint16_t* glyph, const std::string& name, bool cp437) {
    std::vector<uint16_t> rows(glyph, glyph + pool.height_pixels);
    auto found = pool.numbers.find(rows);
    if (!cp437 && found != pool.numbers.end()) return found->second;
    auto number = static_cast<unsigned>(pool.names.size());
    pool.numbers.emplace(rows, number);
    pool.rows.insert(pool.rows.end(), rows.begin(), rows.end());
    pool.names.push_back(name);
    return number;
}

// A pool of a font's CP437 glyphs, each named by its code and character.
GlyphPool start_pool(const FontJob& job, const std::vector<uint16_t>& cp437) {
    GlyphPool pool;
    pool.height_pixels = static_cast<size_t>(job.height_pixels);
    for (unsigned code = 0; code < 256; ++code) {
        char name[32];
        std::snprintf(name, sizeof name, "0x%02X %s", code,
                      code_point_name(cp437_code_point(static_cast<uint8_t>(code))).c_str());
        add_glyph(pool, &cp437[code * pool.height_pixels], name, true);
    }
    return pool;
}

// Adds a code page's glyphs 0x80 to 0xFF to the pool; their numbers there.
std::vector<unsigned> add_code_page_glyphs(GlyphPool& pool, const CodePageJob& code_page,
                                           const std::vector<uint16_t>& high_rows) {
    std::vector<unsigned> numbers;
    for (unsigned code = 0x80; code < 256; ++code) {
        char32_t point = code_page.points[code] != 0 ? code_page.points[code] : 0x20;
        char name[48];
        std::snprintf(name, sizeof name, "%s (code page %s, 0x%02X)",
                      code_point_name(point).c_str(), code_page.name.c_str(), code);
        numbers.push_back(
            add_glyph(pool, &high_rows[(code - 0x80) * pool.height_pixels], name, false));
    }
    return numbers;
}

// The C++ source of a RomFont `name` ("const RomFont VGA8_FONT") of a
// font's table and file, with the glyph numbers of a code page or nullptr.
std::string write_rom_font(const std::string& name, const FontJob& job, const OpenFont& font,
                           size_t file_bytes, const std::string& high_glyphs) {
    return name + " = {\"" + font.family + "\", " + std::to_string(job.width_pixels) + ", " +
           std::to_string(job.height_pixels) + ", " + std::to_string(font.em_pixels) + ", " +
           job.name + "_ROWS, " + job.name + "_FILE, " + std::to_string(file_bytes) + ", " +
           high_glyphs + "};\n\n";
}

// The C++ source of a font's table and its RomFont.
std::string write_font(const FontJob& job, const OpenFont& font, const GlyphPool& pool,
                       size_t& file_bytes) {
    std::string source = "static const uint16_t " + job.name + "_ROWS[] = {\n";
    for (size_t glyph = 0; glyph < pool.names.size(); ++glyph) {
        source += "    ";
        for (size_t row = 0; row < pool.height_pixels; ++row) {
            char word[12];
            std::snprintf(word, sizeof word, "0x%04X,",
                          pool.rows[glyph * pool.height_pixels + row]);
            source += word;
        }
        source += " // " + pool.names[glyph] + "\n";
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
    file_bytes = file.size();
    return source + write_rom_font("const RomFont " + job.name, job, font, file_bytes, "nullptr");
}

// The C++ source of one font in a code page: the numbers of its glyphs 0x80
// to 0xFF in the font's table and a RomFont that draws with them.
std::string write_code_page_font(const FontJob& job, const OpenFont& font, size_t file_bytes,
                                 const CodePageJob& code_page,
                                 const std::vector<unsigned>& numbers) {
    std::string name = job.name + "_CP" + code_page.name;
    std::string source = "static const uint16_t " + name + "_GLYPHS[] = {";
    for (size_t i = 0; i < numbers.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%s%u,", i % 16 == 0 ? "\n   " : " ", numbers[i]);
        source += word;
    }
    return source + "\n};\n" +
           write_rom_font("static const RomFont " + name, job, font, file_bytes, name + "_GLYPHS");
}

// The C++ source of a code page's characters (a blank where it has none),
// its fonts and its row of CODE_PAGES.
std::string write_code_page(const CodePageJob& code_page, const std::vector<FontJob>& jobs,
                            std::string& row) {
    std::string prefix = "CP" + code_page.name;
    std::string source = "static const char32_t " + prefix + "_POINTS[] = {\n";
    for (unsigned code = 0; code < 256; code += 8) {
        source += "   ";
        for (unsigned i = code; i < code + 8; ++i) {
            char word[16];
            std::snprintf(
                word, sizeof word, " 0x%04X,",
                static_cast<unsigned>(code_page.points[i] != 0 ? code_page.points[i] : 0x20));
            source += word;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, " // %02X\n", code);
        source += comment;
    }
    source += "};\nstatic const CodePageFont " + prefix + "_FONTS[] = {\n";
    for (const FontJob& job : jobs)
        source += "    {&" + job.name + ", &" + job.name + "_" + prefix + "},\n";
    source += "};\n\n";
    row = "    {\"" + code_page.name + "\", " + prefix + "_POINTS, " + prefix + "_FONTS, " +
          std::to_string(jobs.size()) + "},\n";
    return source;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<CodePageJob> code_pages;
    int first = 2;
    while (first + 1 < argc && std::strcmp(argv[first], "--code-page") == 0) {
        code_pages.push_back(convert_code_page(argv[first + 1]));
        first += 2;
    }
    if (argc < first + 3 || (argc - first) % 3 != 0) {
        std::fprintf(stderr, "usage: make_cp437_glyphs OUTPUT.cpp [--code-page NAME]... NAME "
                             "FONT.ttf WIDTHxHEIGHT...\n");
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) fail("FreeType cannot be started");
    std::string source = "// Generated by make_cp437_glyphs from the fonts of the Debian package "
                         "fonts-pc\n// (the Ultimate Oldschool PC Font Pack by VileR, "
                         "CC BY-SA 4.0): do not edit.\n"
                         "#include \"formats/picture/code_page_glyphs.h\"\n\n";
    std::vector<FontJob> jobs;
    std::vector<std::string> code_page_sources(code_pages.size());
    for (int i = first; i + 2 < argc; i += 3) {
        FontJob job;
        job.name = argv[i];
        job.path = argv[i + 1];
        read_cell_size(argv[i + 2], job);
        OpenFont font = open_font(library, job);
        GlyphPool pool = start_pool(job, rasterise_cp437(font, job));
        std::vector<std::vector<unsigned>> numbers;
        for (const CodePageJob& code_page : code_pages)
            numbers.push_back(
                add_code_page_glyphs(pool, code_page, rasterise_high_codes(font, job, code_page)));
        size_t file_bytes = 0;
        source += write_font(job, font, pool, file_bytes);
        for (size_t page = 0; page < code_pages.size(); ++page)
            code_page_sources[page] +=
                write_code_page_font(job, font, file_bytes, code_pages[page], numbers[page]);
        FT_Done_Face(font.face);
        jobs.push_back(job);
    }
    FT_Done_FreeType(library);
    std::string rows;
    for (size_t page = 0; page < code_pages.size(); ++page) {
        std::string row;
        source += code_page_sources[page] + write_code_page(code_pages[page], jobs, row);
        rows += row;
    }
    if (rows.empty()) rows = "    {nullptr, nullptr, nullptr, 0},\n";
    source += "const CodePage CODE_PAGES[] = {\n" + rows +
              "};\nconst size_t CODE_PAGE_COUNT = " + std::to_string(code_pages.size()) + ";\n";

    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[1]);
    return 0;
}
