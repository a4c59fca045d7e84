// make_code_page_glyphs OUTPUT.cpp CODE_PAGE HEIGHT FONT [CODE_PAGE HEIGHT FONT]...
//
// Builds the glyph tables of the code pages other than 437 that SAUCE names
// ("IBM VGA 850", "IBM EGA 865", ...) from the console fonts of the Debian
// package console-data (/usr/share/consolefonts): a PSF font of version 1,
// gzip'd or not (cp850-8x16.psf.gz), or a DOS code-page font file with
// several sizes (737.cp), whose HEIGHT chooses one. Each font must hold 256
// glyphs eight pixels wide in the code page's own order; the glyphs are taken
// as they stand, position for position. Where a PSF font carries a Unicode
// table, each of its positions 0x20 to 0xFE must name the code page's
// character there; a DOS code-page file must name its code page. The code
// page's characters come from the C library's converter (iconv, "CP850"):
// 0x00 to 0x1F and 0x7F show the glyphs of CP437 there, as every one of these
// fonts draws them, and a position that the code page leaves undefined is a
// blank. The codes 0x00, 0x20 and 0xFF (the no-break space) must be blank.
// The output is the C++ source of one RomFont a font (8 x HEIGHT, the
// leftmost pixel in bit 15, no outline file) and of CODE_PAGES: one CodePage
// a code page, with its 256 code points and its fonts of 16, 14 and 8 rows.
// Exit code 0 on success, 1 with a message on the error output.
#include "text/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <iconv.h>
#include <zlib.h>

namespace {

constexpr const char* PACKAGE_HINT = "install the Debian package console-data "
                                     "(tools/install-dependencies does)";
constexpr size_t GLYPHS = 256;

// Ends the generator with a message on the error output.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_code_page_glyphs: %s\n", message.c_str());
    std::exit(1);
}

// A whole file, gunzipped where it is gzip'd (zlib reads a plain file as it is).
std::vector<uint8_t> read_font_file(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) fail("cannot read the font " + path + ": " + PACKAGE_HINT);
    std::vector<uint8_t> bytes;
    uint8_t block[8192];
    int got = 0;
    while ((got = gzread(file, block, sizeof block)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    bool broken = got < 0;
    gzclose(file);
    if (broken) fail("cannot read the font " + path + ": " + PACKAGE_HINT);
    return bytes;
}

// The Unicode code points of a code page's 256 characters, by iconv.
std::vector<char32_t> convert_code_page(unsigned code_page) {
    std::string name = "CP" + std::to_string(code_page);
    iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        fail("the C library cannot convert from " + name);
    std::vector<char32_t> points(GLYPHS, 0x20);
    for (unsigned code = 0; code < GLYPHS; ++code) {
        if (code < 0x20 || code == 0x7F) {
            points[code] = cp437_code_point(static_cast<uint8_t>(code));
            continue;
        }
        char in = static_cast<char>(code);
        unsigned char out[8] = {};
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(out);
        size_t in_left = 1;
        size_t out_left = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) ||
            out_left != sizeof out - 4)
            continue; // undefined in this code page: a blank
        points[code] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
    iconv_close(converter);
    return points;
}

// One font to take, as the command line names it.
struct FontJob {
    unsigned code_page = 0;
    size_t height_pixels = 0;
    std::string path;
};

// Checks a PSF font's Unicode table, which follows its glyphs, against the
// code page: every position from 0x20 to 0xFE but 0x7F names its character.
void check_unicode_table(const FontJob& job, const std::vector<uint8_t>& bytes, size_t at,
                         const std::vector<char32_t>& points) {
    for (unsigned code = 0; code < GLYPHS; ++code) {
        bool named = false;
        bool sequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) fail(job.path + ": its Unicode table is cut short");
            auto point = static_cast<char32_t>(bytes[at] | bytes[at + 1] << 8);
            at += 2;
            if (point == 0xFFFF) break;
            if (point == 0xFFFE) sequence = true;
            if (!sequence && point == points[code]) named = true;
        }
        bool undefined = points[code] == 0x20 && code != 0x20;
        if (code >= 0x20 && code != 0x7F && code != 0xFF && !undefined && !named) {
            char which[96];
            std::snprintf(which, sizeof which, " position 0x%02X is not U+%04X of code page %u",
                          code, static_cast<unsigned>(points[code]), job.code_page);
            fail(job.path + ":" + which + ": the font is not in the code page's order");
        }
    }
}

// The glyphs of a PSF font of version 1: HEIGHT bytes a glyph.
std::vector<uint8_t> read_psf_glyphs(const FontJob& job, const std::vector<uint8_t>& bytes,
                                     const std::vector<char32_t>& points) {
    constexpr size_t HEADER = 4;
    constexpr uint8_t MODE_512 = 0x01;
    constexpr uint8_t MODE_TABLE = 0x02 | 0x04;
    uint8_t mode = bytes[2];
    size_t height = bytes[3];
    if ((mode & MODE_512) != 0) fail(job.path + ": a font of 512 glyphs, not of a code page");
    if (height != job.height_pixels)
        fail(job.path + ": " + std::to_string(height) + " rows a glyph, not " +
             std::to_string(job.height_pixels));
    size_t end = HEADER + GLYPHS * height;
    if (bytes.size() < end) fail(job.path + ": its glyphs are cut short");
    if ((mode & MODE_TABLE) != 0) check_unicode_table(job, bytes, end, points);
    return std::vector<uint8_t>(bytes.begin() + HEADER, bytes.begin() + static_cast<long>(end));
}

// The glyphs of one size from a DOS code-page font file: an entry header
// (its code page at byte 16), then the count of fonts at byte 30 and from
// byte 34 each font: height, width, two aspect bytes, the count of glyphs
// (16 bits), HEIGHT bytes a glyph.
std::vector<uint8_t> read_code_page_file_glyphs(const FontJob& job,
                                                const std::vector<uint8_t>& bytes) {
    constexpr size_t CODE_PAGE_AT = 16;
    constexpr size_t FONT_COUNT_AT = 30;
    constexpr size_t FIRST_FONT_AT = 34;
    constexpr size_t FONT_HEADER = 6;
    if (bytes.size() < FIRST_FONT_AT) fail(job.path + ": not a code-page font file");
    unsigned code_page = bytes[CODE_PAGE_AT] | bytes[CODE_PAGE_AT + 1] << 8;
    if (code_page != job.code_page)
        fail(job.path + ": the fonts of code page " + std::to_string(code_page) + ", not " +
             std::to_string(job.code_page));
    unsigned fonts = bytes[FONT_COUNT_AT] | bytes[FONT_COUNT_AT + 1] << 8;
    size_t at = FIRST_FONT_AT;
    for (unsigned font = 0; font < fonts; ++font) {
        if (at + FONT_HEADER > bytes.size()) break;
        size_t height = bytes[at];
        size_t width = bytes[at + 1];
        size_t glyphs = bytes[at + 4] | bytes[at + 5] << 8;
        at += FONT_HEADER;
        size_t end = at + glyphs * height;
        if (end > bytes.size()) break;
        if (height == job.height_pixels && width == 8 && glyphs == GLYPHS)
            return std::vector<uint8_t>(bytes.begin() + static_cast<long>(at),
                                        bytes.begin() + static_cast<long>(end));
        at = end;
    }
    fail(job.path + ": no font of 256 glyphs 8 x " + std::to_string(job.height_pixels));
}

// A font's glyphs, one byte a row, checked for the blanks of 0x00, 0x20 and 0xFF.
std::vector<uint8_t> read_glyphs(const FontJob& job, const std::vector<char32_t>& points) {
    std::vector<uint8_t> bytes = read_font_file(job.path);
    std::vector<uint8_t> glyphs;
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04)
        glyphs = read_psf_glyphs(job, bytes, points);
    else
        glyphs = read_code_page_file_glyphs(job, bytes);
    for (unsigned code = 0; code < GLYPHS; ++code) {
        bool undefined = points[code] == 0x20 && code != 0x20 && code >= 0x20;
        if (code != 0x00 && code != 0x20 && code != 0xFF && !undefined) continue;
        for (size_t row = 0; row < job.height_pixels; ++row)
            if (glyphs[code * job.height_pixels + row] != 0) {
                char which[64];
                std::snprintf(which, sizeof which, ": the glyph of 0x%02X is not blank", code);
                fail(job.path + which);
            }
    }
    return glyphs;
}

// The C++ name of a code page's font of a height: CP850_16.
std::string font_name(const FontJob& job) {
    return "CP" + std::to_string(job.code_page) + "_" + std::to_string(job.height_pixels);
}

// The C++ source of one font's table and its RomFont.
std::string write_font(const FontJob& job, const std::vector<uint8_t>& glyphs,
                       const std::vector<char32_t>& points) {
    std::string name = font_name(job);
    std::string source = "static const uint16_t " + name + "_ROWS[] = {\n";
    for (unsigned code = 0; code < GLYPHS; ++code) {
        source += "    ";
        for (size_t row = 0; row < job.height_pixels; ++row) {
            char word[12];
            std::snprintf(word, sizeof word, "0x%04X,",
                          static_cast<unsigned>(glyphs[code * job.height_pixels + row]) << 8);
            source += word;
        }
        char comment[40];
        std::snprintf(comment, sizeof comment, " // 0x%02X U+%04X\n", code,
                      static_cast<unsigned>(points[code]));
        source += comment;
    }
    source += "};\n";
    std::string file = job.path.substr(job.path.rfind('/') + 1);
    source += "static const RomFont " + name + "_FONT = {\"" + file + "\", 8, " +
              std::to_string(job.height_pixels) + ", 0, " + name + "_ROWS, nullptr, 0};\n\n";
    return source;
}

// The C++ source of a code page's code points.
std::string write_code_points(unsigned code_page, const std::vector<char32_t>& points) {
    std::string source = "static const char32_t CP" + std::to_string(code_page) + "_POINTS[] = {\n";
    for (unsigned code = 0; code < GLYPHS; code += 8) {
        source += "   ";
        for (unsigned i = code; i < code + 8; ++i) {
            char word[12];
            std::snprintf(word, sizeof word, " 0x%04X,", static_cast<unsigned>(points[i]));
            source += word;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, " // %02X\n", code);
        source += comment;
    }
    return source + "};\n\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: make_code_page_glyphs OUTPUT.cpp CODE_PAGE HEIGHT FONT...\n");
        return 1;
    }
    // The code pages in the order named, each with its fonts by height.
    std::vector<unsigned> code_pages;
    std::map<unsigned, std::map<size_t, std::string>> fonts_of;
    std::string source = "// Generated by make_code_page_glyphs from the console fonts of the "
                         "Debian package\n// console-data (GPL-2): do not edit.\n"
                         "#include \"formats/picture/code_page_glyphs.h\"\n\n";
    std::map<unsigned, std::vector<char32_t>> points_of;
    for (int i = 2; i + 2 < argc; i += 3) {
        FontJob job;
        job.code_page = static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10));
        job.height_pixels = std::strtoul(argv[i + 1], nullptr, 10);
        job.path = argv[i + 2];
        if (job.code_page == 0 || job.code_page == 437)
            fail(std::string("not a code page other than 437: ") + argv[i]);
        if (job.height_pixels != 8 && job.height_pixels != 14 && job.height_pixels != 16)
            fail(std::string("not a height of 8, 14 or 16 rows: ") + argv[i + 1]);
        if (fonts_of[job.code_page].count(job.height_pixels) != 0)
            fail("two fonts of code page " + std::to_string(job.code_page) + " in " +
                 std::to_string(job.height_pixels) + " rows");
        if (points_of.count(job.code_page) == 0) {
            points_of[job.code_page] = convert_code_page(job.code_page);
            code_pages.push_back(job.code_page);
            source += write_code_points(job.code_page, points_of[job.code_page]);
        }
        const std::vector<char32_t>& points = points_of[job.code_page];
        source += write_font(job, read_glyphs(job, points), points);
        fonts_of[job.code_page][job.height_pixels] = font_name(job);
    }
    source += "const CodePage CODE_PAGES[] = {\n";
    for (unsigned code_page : code_pages) {
        std::string number = std::to_string(code_page);
        source += "    {" + number + ", CP" + number + "_POINTS";
        for (size_t height : {16, 14, 8}) {
            auto font = fonts_of[code_page].find(height);
            source += font != fonts_of[code_page].end() ? ", &" + font->second + "_FONT"
                                                        : std::string(", nullptr");
        }
        source += "},\n";
    }
    source += "};\nconst size_t CODE_PAGE_COUNT = " + std::to_string(code_pages.size()) + ";\n";

    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[1]);
    return 0;
}
