// The built-in help screens, stored scrambled inside the program.
#pragma once

#include <cstdint>

// Which of the two built-in help screens help mode shows.
enum class BuiltInScreen { COLOUR, MONOCHROME };

// Restores a stored built-in screen to its plain display-file image, in place.
void unscramble_screen(uint8_t* image, uint16_t length);
// The plain display-file image of a built-in screen and its length: the
// stored image, unscrambled in place the first time it is asked for.
const uint8_t* take_plain_help_image(BuiltInScreen screen, uint16_t& length);
// Puts both stored images back in their scrambled form, as the program holds
// them at start.
void reset_help_screens();
