// The PC's graphic rendition rule: what one SGR number (ESC [ n m) does to
// an attribute byte, as the DOS console's ANSI driver applies it; and the
// colours of today's terminals' codes, with the PC colour nearest to each.
// The console and the terminal's readers of a screen share them.
#pragma once

#include "pc/pc_text.h"

#include <cstddef>
#include <cstdint>

// The attribute after one graphic rendition number; a number the rule does
// not know leaves the attribute as it was.
uint8_t attribute_after_rendition(uint8_t attribute, int number);

// The colour of an entry of the 256-colour palette of today's terminals: 0 to
// 15 the sixteen colours (the PC's, in ANSI order, 8 to 15 the bright ones),
// 16 to 231 a 6 x 6 x 6 cube of the levels 0, 95, 135, 175, 215 and 255, 232
// to 255 the greys 8, 18, ..., 238.
RgbColour find_palette_256_colour(int index);
// The colour of an SGR 38 or 48 (a foreground or background of today's
// terminals) from the numbers that follow it, numbers[at] on: 5 and an
// entry of the 256-colour palette, or 2 and red, green and blue (each kept to
// 0-255). Gives how many numbers it took, 0 when they are not one of those
// two, or not whole (the 38 or 48 then means nothing).
template <typename Number>
size_t read_extended_colour(const Number* numbers, size_t count, size_t at, RgbColour& colour) {
    constexpr int PALETTE_FORM = 5;
    constexpr int RGB_FORM = 2;
    auto level = [](Number number) {
        auto value = static_cast<long>(number);
        return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    if (at < count && numbers[at] == PALETTE_FORM && at + 1 < count) {
        colour = find_palette_256_colour(level(numbers[at + 1]));
        return 2;
    }
    if (at < count && numbers[at] == RGB_FORM && at + 3 < count) {
        colour = RgbColour{level(numbers[at + 1]), level(numbers[at + 2]), level(numbers[at + 3])};
        return 4;
    }
    return 0;
}
