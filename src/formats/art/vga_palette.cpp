// The VGA's colour registers: checked, and widened to 8 bits a level.
#include "formats/art/vga_palette.h"

bool check_vga_levels(const uint8_t* levels, size_t count, std::string& reason) {
    // Counts single levels, not colours: index 10 is colour 10 / 3 = 3, and 10 % 3 = 1 names its
    // green.
    for (size_t i = 0; i < VGA_COLOUR_BYTES * count; ++i) {
        if (levels[i] <= MOST_VGA_LEVEL) continue;
        static constexpr const char* LEVELS[] = {"red", "green", "blue"};
        reason = "palette: colour " + std::to_string(i / VGA_COLOUR_BYTES) + " has a " +
                 LEVELS[i % VGA_COLOUR_BYTES] + " level of " + std::to_string(levels[i]) +
                 ", above 63";
        return false;
    }
    return true;
}

RgbColour widen_vga_colour(const uint8_t* levels) {
    // Expects levels that check_vga_levels has passed: 32 gives 128 | 2 = 130, but the cast would
    // drop the top bit of 64 << 2.
    auto widen = [](uint8_t level) { return static_cast<uint8_t>(level << 2 | level >> 4); };
    return RgbColour{widen(levels[0]), widen(levels[1]), widen(levels[2])};
}
