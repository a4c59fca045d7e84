// The PC's graphic rendition rule: each SGR number keeps some bits of the
// attribute and sets others.
#include "pc/rendition.h"

#include "pc/pc_text.h"

#include <array>
#include <cstddef>

namespace {

// What a graphic rendition number does to the attribute: the bits it keeps
// and the bits it then sets. Numbers without a meaning keep everything.
struct RenditionChange {
    uint8_t keep;
    uint8_t set;
};
constexpr std::array<RenditionChange, 256> RENDITION_CHANGES = [] {
    std::array<RenditionChange, 256> change{};
    change.fill(RenditionChange{0xFF, 0x00});
    change[0] = {0x00, NORMAL_ATTRIBUTE};
    change[1] = {0xFF, BRIGHT_BIT};
    change[4] = {0xF8, 0x01}; // underline: blue
    change[5] = {0xFF, BLINK_BIT};
    change[7] = {0xF8, 0x70}; // reverse: black on grey
    change[8] = {0x88, 0x00}; // concealed: black on black
    for (size_t colour = 0; colour < 8; ++colour) {
        change[30 + colour] = {0xF8, ANSI_OF_PC_COLOUR[colour]};
        change[40 + colour] = {0x8F, static_cast<uint8_t>(ANSI_OF_PC_COLOUR[colour] << 4)};
    }
    return change;
}();

} // namespace

uint8_t attribute_after_rendition(uint8_t attribute, int number) {
    if (number < 0 || number > 255) return attribute;
    const RenditionChange& change = RENDITION_CHANGES[static_cast<size_t>(number)];
    return static_cast<uint8_t>((attribute & change.keep) | change.set);
}

RgbColour find_palette_256_colour(int index) {
    constexpr int SIXTEEN = 16;
    constexpr int FIRST_GREY = 232;
    constexpr uint8_t CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
    if (index < SIXTEEN) return PC_PALETTE[ANSI_OF_PC_COLOUR[index & 7] | (index & BRIGHT_BIT)];
    if (index < FIRST_GREY) {
        int cube = index - SIXTEEN;
        return RgbColour{CUBE_LEVELS[cube / 36], CUBE_LEVELS[(cube / 6) % 6],
                         CUBE_LEVELS[cube % 6]};
    }
    auto grey = static_cast<uint8_t>(8 + 10 * (index - FIRST_GREY));
    return RgbColour{grey, grey, grey};
}
