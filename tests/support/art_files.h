// ArtWorx, iCE Draw and TundraDraw files made by the tests: each header and
// the commands of its image, from fields given one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace art_files {

// A little-endian number of two bytes.
inline std::string word(uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A big-endian number of four bytes.
inline std::string long_word(uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF),
                       static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}

// The levels of `count` colours, each colour's red, green and blue from a
// seed (0 to 63).
inline std::string vga_levels(size_t count, unsigned seed) {
    std::string levels;
    for (size_t i = 0; i < 3 * count; ++i)
        levels.push_back(static_cast<char>((seed + 7 * i + i / 3) % 64));
    return levels;
}

// A font of 256 glyphs of 8 x 16: glyph g's rows from g.
inline std::string vga_font() {
    std::string font;
    for (size_t glyph = 0; glyph < 256; ++glyph)
        for (size_t row = 0; row < 16; ++row)
            font.push_back(static_cast<char>(glyph * 13 + row * 29));
    return font;
}

// An ArtWorx file: version, 64 registers, font, then the cells.
inline std::string artworx(const std::string& cells, uint8_t version = 1,
                           const std::string& registers = vga_levels(64, 5)) {
    return std::string(1, static_cast<char>(version)) + registers + vga_font() + cells;
}

// An iCE Draw header: the identifier and the corners.
inline std::string icedraw_header(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                                  const char* version = "1.4") {
    return "\x04" + std::string(version) + word(x1) + word(y1) + word(x2) + word(y2);
}

// A run of iCE Draw: 01 00, the count, the pair.
inline std::string icedraw_run(uint16_t count, char character, char attribute) {
    return std::string("\x01\x00", 2) + word(count) + character + attribute;
}

// An iCE Draw file: header, image, font, palette.
inline std::string icedraw(const std::string& header, const std::string& image,
                           const std::string& palette = vga_levels(16, 9)) {
    return header + image + vga_font() + palette;
}

// TundraDraw: the identifier, and the commands of its stream.
inline std::string tundra_header() {
    return std::string("\x18TUNDRA24");
}
inline std::string tundra_colour(uint8_t red, uint8_t green, uint8_t blue) {
    return std::string{'\0', static_cast<char>(red), static_cast<char>(green),
                       static_cast<char>(blue)};
}
inline std::string tundra_move(uint32_t row, uint32_t column) {
    return "\x01" + long_word(row) + long_word(column);
}
inline std::string tundra_foreground(char character, uint8_t red, uint8_t green, uint8_t blue) {
    return "\x02" + std::string(1, character) + tundra_colour(red, green, blue);
}
inline std::string tundra_background(char character, uint8_t red, uint8_t green, uint8_t blue) {
    return "\x04" + std::string(1, character) + tundra_colour(red, green, blue);
}
inline std::string tundra_both(char character, const std::string& foreground,
                               const std::string& background) {
    return "\x06" + std::string(1, character) + foreground + background;
}

} // namespace art_files
