// The built-in help screens, stored scrambled inside the program.
#pragma once

#include <cstdint>
#include <vector>

// Which of the two built-in help screens help mode shows.
enum class BuiltInScreen { COLOUR, MONOCHROME };

// Restores a stored built-in screen to its plain display-file image, in place.
void unscramble_screen(uint8_t* image, uint16_t length);
// The plain display-file image of a built-in screen: a copy of the stored
// image, unscrambled.
std::vector<uint8_t> take_plain_help_image(BuiltInScreen screen);
