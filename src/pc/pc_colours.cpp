// The nearest PC colour to a colour of 24 bits.
#include "pc/pc_colours.h"

// One linear search of PC_PALETTE by squared distance serves the whole file: an exact match is a
// nearest entry at distance 0.
uint32_t measure_colour_distance(const RgbColour& a, const RgbColour& b) {
    auto square = [](int level) { return static_cast<uint32_t>(level * level); };
    return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue);
}

uint8_t find_nearest_pc_colour(const RgbColour& colour, int count) {
    uint8_t best = 0;
    uint32_t best_distance = UINT32_MAX;
    // A count of 0 or less leaves colour 0 as the answer.
    for (int pc = 0; pc < count && pc < 16; ++pc) {
        uint32_t distance = measure_colour_distance(colour, PC_PALETTE[pc]);
        if (distance < best_distance) {
            best = static_cast<uint8_t>(pc);
            best_distance = distance;
        }
    }
    return best;
}

bool is_pc_colour(const RgbColour& colour, int count) {
    return measure_colour_distance(colour, PC_PALETTE[find_nearest_pc_colour(colour, count)]) == 0;
}

uint8_t find_nearest_pc_attribute(const RgbColour& foreground, const RgbColour& background,
                                  bool ice_colours) {
    // Limiting the search to 8 keeps bit 7 clear, so nothing blinks; dark grey (0x55 each) then
    // becomes brown, 14450 away against black's 21675.
    uint8_t back = find_nearest_pc_colour(background, ice_colours ? 16 : 8);
    return static_cast<uint8_t>(back << 4 | find_nearest_pc_colour(foreground));
}
