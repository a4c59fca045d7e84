// The console's ANSI driver: console output drawn into the screen buffer from
// the cursor, as the PC's console and its ANSI driver drew it.
#pragma once

#include <cstddef>

// Resets the driver's state: attribute 07, wrapping on, the saved position
// at the top-left corner, no sequence begun.
void reset_ansi_console();
// Draws console output into the screen buffer, moving the cursor.
void write_ansi_console(const char* bytes, size_t n);
