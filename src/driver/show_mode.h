// Show mode: one file drawn on the screen until a key is pressed.
#pragma once

#include "driver/linux_options.h"

// Draws the file open on handle in colour or monochrome (its texts read and
// its kind chosen as the command line's --cp437, --utf8 and --from say),
// waits for a key and ends the process.
[[noreturn]] void show_file(int handle, bool colour_flag, const CommandLine& line = CommandLine{});
