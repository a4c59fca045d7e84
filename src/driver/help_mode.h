// Help mode: the built-in screen, until a key is pressed; the usage where no
// terminal shows it.
#pragma once

#include "formats/display/help_screen.h"

// Draws a built-in screen (every cell in attribute 7 when the colour flag is
// false), waits for a key, puts the user's screen back and ends the process
// with exit code 1.
[[noreturn]] void show_help_screen(BuiltInScreen screen, bool colour_flag);
// Where no terminal would show the help screen: puts the user's screen back,
// writes the usage on standard error and ends the process with exit code 1.
[[noreturn]] void show_usage_for_help();
