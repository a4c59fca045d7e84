// The pictures that the benchmarks and the measuring tools draw and write:
// made, not read, so that every run measures the same bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A colour-code text of lines of 80 cells, a colour code every few cells,
// cut to `bytes` bytes.
inline std::vector<uint8_t> make_color_code_text(size_t bytes) {
    std::mt19937 random(7);
    const char hex[] = "0123456789ABCDEF";
    std::string text;
    while (text.size() < bytes) {
        for (int column = 0; column < 80; ++column) {
            if (random() % 6 == 0) {
                text += '@';
                text += hex[random() % 16];
                text += hex[random() % 16];
                text += '@';
            }
            text += static_cast<char>(0x20 + random() % 0x5F);
        }
        text += "\r\n";
    }
    text.resize(bytes);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A full 80 x 25 screen of characters and blanks in mixed attributes.
inline std::vector<uint8_t> make_mixed_screen() {
    std::mt19937 random(11);
    std::vector<uint8_t> cells(80 * 25 * 2);
    for (size_t cell = 0; cell < 80 * 25; ++cell) {
        cells[2 * cell] = random() % 3 == 0 ? 0x20 : static_cast<uint8_t>(0x21 + random() % 0x5E);
        cells[2 * cell + 1] = static_cast<uint8_t>(random() % 8 == 0 ? random() % 256 : 0x1F);
    }
    return cells;
}
