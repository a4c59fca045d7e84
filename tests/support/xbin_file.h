// XBin files made by the tests: the header, the runs of compressed rows, and
// a plain compressor that uses every kind of run where it fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xbin_file {

constexpr uint8_t PALETTE = 0x01;
constexpr uint8_t FONT = 0x02;
constexpr uint8_t COMPRESSED = 0x04;
constexpr uint8_t NON_BLINK = 0x08;
constexpr uint8_t GLYPHS_512 = 0x10;
constexpr size_t MOST_RUN_CELLS = 64;

// The 11 bytes of a header.
inline std::string header(uint16_t columns, uint16_t rows, uint8_t font_height, uint8_t flags) {
    std::string bytes = "XBIN\x1a";
    for (uint16_t word : {columns, rows}) {
        bytes.push_back(static_cast<char>(word & 0xFF));
        bytes.push_back(static_cast<char>(word >> 8));
    }
    bytes.push_back(static_cast<char>(font_height));
    bytes.push_back(static_cast<char>(flags));
    return bytes;
}

// The counter byte of a run: its kind (0 to 3) and its count (1 to 64).
inline char counter(unsigned kind, size_t count) {
    return static_cast<char>(kind << 6 | (count - 1));
}
// A run of pairs (character, attribute) as they stand.
inline std::string pairs_run(const std::string& pairs) {
    return counter(0, pairs.size() / 2) + pairs;
}
// A run of one character in the attributes given.
inline std::string character_run(char character, const std::string& attributes) {
    return std::string{counter(1, attributes.size()), character} + attributes;
}
// A run of the characters given in one attribute (the attribute first).
inline std::string attribute_run(char attribute, const std::string& characters) {
    return std::string{counter(2, characters.size()), attribute} + characters;
}
// A run of one cell, count times.
inline std::string cell_run(char character, char attribute, size_t count) {
    return std::string{counter(3, count), character, attribute};
}

// The image of a picture (cells of two bytes, row by row) compressed: in each
// row, the longest run of one cell where it is two cells or more, else of one
// character, else of one attribute, else of pairs up to a cell that begins
// such a run; each at most 64 cells.
inline std::string compress_rows(const std::vector<uint8_t>& cells, size_t columns, size_t rows) {
    std::string image;
    auto character = [&](size_t cell) { return static_cast<char>(cells[2 * cell]); };
    auto attribute = [&](size_t cell) { return static_cast<char>(cells[2 * cell + 1]); };
    for (size_t row = 0; row < rows; ++row) {
        size_t at = row * columns;
        size_t end = at + columns;
        while (at < end) {
            auto span = [&](auto same) {
                size_t n = 1;
                while (at + n < end && n < MOST_RUN_CELLS && same(at + n))
                    ++n;
                return n;
            };
            size_t cell_span = span([&](size_t c) {
                return character(c) == character(at) && attribute(c) == attribute(at);
            });
            size_t character_span = span([&](size_t c) { return character(c) == character(at); });
            size_t attribute_span = span([&](size_t c) { return attribute(c) == attribute(at); });
            std::string part;
            size_t n = 0;
            if (cell_span >= 2) {
                n = cell_span;
                image += cell_run(character(at), attribute(at), n);
            } else if (character_span >= 2) {
                n = character_span;
                for (size_t c = at; c < at + n; ++c)
                    part.push_back(attribute(c));
                image += character_run(character(at), part);
            } else if (attribute_span >= 2) {
                n = attribute_span;
                for (size_t c = at; c < at + n; ++c)
                    part.push_back(character(c));
                image += attribute_run(attribute(at), part);
            } else {
                // Pairs, up to a cell that begins a run of another kind.
                auto begins_run = [&](size_t c) {
                    return c + 1 < end &&
                           (character(c) == character(c + 1) || attribute(c) == attribute(c + 1));
                };
                while (at + n < end && n < MOST_RUN_CELLS && !begins_run(at + n)) {
                    part += {character(at + n), attribute(at + n)};
                    ++n;
                }
                image += pairs_run(part);
            }
            at += n;
        }
    }
    return image;
}

} // namespace xbin_file
