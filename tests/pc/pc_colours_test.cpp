// The nearest PC colour to a colour of 24 bits: by the squared distance in
// sRGB, the lower number of two as near, backgrounds among eight or sixteen.
#include "pc/pc_colours.h"

#include <gtest/gtest.h>

namespace {

TEST(NearestPcColour, IsTheColourAtTheLeastSquaredDistance) {
    const struct {
        RgbColour colour;
        int count;
        uint8_t nearest;
    } cases[] = {
        {{0, 0, 0}, 16, 0},
        {{255, 255, 255}, 16, 15},
        {{170, 85, 0}, 16, 6},
        {{255, 0, 0}, 16, 4},
        {{255, 40, 40}, 16, 12},
        {{120, 120, 120}, 16, 8},
        {{140, 140, 140}, 16, 7},
        {{0, 0, 200}, 8, 1},
        {{255, 255, 85}, 8, 7},
        {{255, 255, 85}, 16, 14},
        {{128, 128, 128}, 16, 7},
        // As near to blue (1) as to light grey (7): the lower number.
        {{85, 85, 255}, 8, 1},
        // Either side of the middle of black (0) and dark grey (8, 55 55 55).
        {{0x2A, 0x2A, 0x2A}, 16, 0},
        {{0x2B, 0x2B, 0x2B}, 16, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_nearest_pc_colour(c.colour, c.count), c.nearest)
            << int(c.colour.red) << " " << int(c.colour.green) << " " << int(c.colour.blue)
            << " of " << c.count;
    for (int pc = 0; pc < 16; ++pc)
        EXPECT_EQ(find_nearest_pc_colour(PC_PALETTE[pc]), pc) << "the PC's own colour " << pc;
}

TEST(NearestPcColour, AnAttributeTakesBothAndTheBrightBackgroundOnlyWithIce) {
    EXPECT_EQ(find_nearest_pc_attribute({255, 255, 255}, {0, 0, 170}), 0x1F);
    EXPECT_EQ(find_nearest_pc_attribute({255, 255, 255}, {85, 85, 255}), 0x1F);
    EXPECT_EQ(find_nearest_pc_attribute({255, 255, 255}, {85, 85, 255}, true), 0x9F);
    EXPECT_EQ(measure_colour_distance({1, 2, 3}, {4, 6, 15}), 9u + 16u + 144u);
}

} // namespace
