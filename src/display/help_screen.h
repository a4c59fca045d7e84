// The built-in help screens, stored scrambled inside the program.
#pragma once

#include <cstdint>

// Restores a stored built-in screen to its plain display-file image, in place.
void unscramble_screen(uint8_t* image, uint16_t length);
// Help mode: draws the built-in screen, waits for a key and ends the process.
[[noreturn]] void show_help_screen();
