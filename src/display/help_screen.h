// The built-in help screens, stored scrambled inside the program.
#pragma once

#include <cstdint>

// Restores a stored built-in screen to its plain display-file image, in place.
void unscramble_screen(uint8_t* image, uint16_t length);
// Puts both stored images back in their scrambled form, as the program holds
// them at start.
void reset_help_screens();
// Help mode: draws the built-in screen, waits for a key and ends the process.
[[noreturn]] void show_help_screen();
