// Helpers of the picture tests: PNG files decoded by libpng, their IDAT
// chunks, the ways the PNG writer compresses, the PC palette
// and the default face's glyphs, a fixture screen of every
// character and attribute, and UTF-8 text read back into CP437.
#pragma once

#include "formats/picture/cp437_glyphs.h"
#include "formats/picture/png_writer.h"
#include "pc/machine.h"
#include "text/cp437.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <png.h>
#include <string>
#include <vector>

namespace picture_checks {

constexpr size_t ROW_CELLS = 80;
constexpr size_t CELL_WIDTH = 8;
constexpr size_t CELL_HEIGHT = 16;

// A PNG file as libpng reads it: its form, and its pixels as RGB.
struct DecodedPng {
    bool read = false;
    unsigned width = 0;
    unsigned height = 0;
    bool palette = false; // colour type PALETTE
    int bit_depth = 0;
    unsigned palette_entries = 0;
    std::vector<uint8_t> rgb; // three bytes a pixel, row by row
    // The RGB of one pixel as 0xRRGGBB.
    uint32_t pixel(size_t x, size_t y) const {
        const uint8_t* p = &rgb[3 * (y * width + x)];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

// Decodes a PNG file's bytes; `read` stays false when libpng refuses them.
inline DecodedPng decode_png(const std::string& bytes) {
    DecodedPng decoded;
    // IHDR is the first chunk: bit depth at byte 24, colour type at byte 25.
    if (bytes.size() < 26) return decoded;
    decoded.bit_depth = static_cast<uint8_t>(bytes[24]);
    decoded.palette = static_cast<uint8_t>(bytes[25]) == PNG_COLOR_TYPE_PALETTE;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.palette_entries = image.colormap_entries;
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    decoded.read = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded;
}

// The lengths of a PNG's IDAT chunks, each read by its length.
inline std::vector<size_t> measure_idat_chunks(const std::string& png) {
    std::vector<size_t> lengths;
    for (size_t at = 8; at + 8 <= png.size();) {
        size_t length = 0;
        for (size_t i = 0; i < 4; ++i)
            length = length << 8 | static_cast<uint8_t>(png[at + i]);
        if (png.compare(at + 4, 4, "IDAT") == 0) lengths.push_back(length);
        at += 12 + length;
    }
    return lengths;
}

// Each way the PNG writer compresses an image's rows: libdeflate on the rows
// held whole, and zlib's streaming (as for an image past the bound), each at
// the default effort and at --fast's.
struct PngWay {
    const char* what;
    PngCompression compression;
    size_t most_whole_bytes;
};
inline constexpr PngWay PNG_WAYS[] = {{"whole", PngCompression::SMALL, MOST_WHOLE_PNG_BYTES},
                                      {"whole, fast", PngCompression::FAST, MOST_WHOLE_PNG_BYTES},
                                      {"streamed", PngCompression::SMALL, 0},
                                      {"streamed, fast", PngCompression::FAST, 0}};

// The PC colour (0-15) as 0xRRGGBB: each of red, green and blue 0xAA when
// its bit is set, 0x55 more for a bright colour; brown's green is 0x55.
inline uint32_t pc_rgb(int colour) {
    int bright = (colour & 8) != 0 ? 0x55 : 0x00;
    auto level = [&](int bit) { return bright + ((colour & bit) != 0 ? 0xAA : 0x00); };
    int red = level(4);
    int green = colour == 6 ? 0x55 : level(2);
    int blue = level(1);
    return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

// The glyph of each CP437 code as the default face draws it (the VGA's
// 8 x 16 glyphs, which the glyph-table test checks against other renderings
// of the font): 16 rows of eight pixels, the left one in the high bit.
inline std::array<std::array<uint8_t, 16>, 256> read_font_glyphs() {
    std::array<std::array<uint8_t, 16>, 256> glyphs{};
    for (size_t code = 0; code < 256; ++code)
        for (size_t row = 0; row < 16; ++row)
            glyphs[code][row] = static_cast<uint8_t>(VGA8_FONT.rows[16 * code + row] >> 8);
    return glyphs;
}

// The fixture: cell i holds character i mod 256 and attribute (13 i + i div
// 256) mod 256, so that the first 256 cells hold every character and every
// attribute, each character with many attributes over the screen.
inline uint8_t fixture_character(size_t cell) {
    return static_cast<uint8_t>(cell & 0xFF);
}
inline uint8_t fixture_attribute(size_t cell) {
    return static_cast<uint8_t>((13 * cell + cell / 256) & 0xFF);
}
// Draws the fixture on the screen of the machine; characters in `avoid` are
// drawn as 'x' instead.
inline void draw_fixture(const std::string& avoid = "") {
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        uint8_t character = fixture_character(cell);
        if (avoid.find(static_cast<char>(character)) != std::string::npos) character = 'x';
        store_cell(cell, character, fixture_attribute(cell));
    }
}

// UTF-8 text read back into CP437 bytes: each glyph as the code that shows it
// (a blank as 0x20); ASCII stays as it is.
inline std::string utf8_to_cp437(const std::string& text) {
    std::map<char32_t, char> code_of;
    for (int code = 0xFE; code >= 0x01; --code)
        code_of[cp437_code_point(static_cast<uint8_t>(code))] = static_cast<char>(code);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<uint8_t>(text[i]);
        char32_t point = lead;
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        if (length == 2) point = (lead & 0x1F) << 6 | (text[i + 1] & 0x3F);
        if (length == 3)
            point = (lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
        out.push_back(point < 0x80 ? static_cast<char>(point) : code_of.at(point));
        i += length;
    }
    return out;
}

} // namespace picture_checks
