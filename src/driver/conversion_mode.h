// Conversion mode: a source drawn on the screen, then captured into a target.
#pragma once

#include <cstdint>

// Converts argv[1] into argv[2] (argv[3] the optional line count) and ends
// the process.
[[noreturn]] void run_conversion(int argc, char** argv);
// The rows a colour-code text target receives: all rows when the count is
// absent (null), 0, or above the rows after its low eight bits are taken.
uint8_t choose_line_count(const char* count_argument, uint8_t rows);
// Draws a conversion's source (an upper-cased name) on the screen, cursor
// hidden and text attribute 15: a display file, the screen as it is,
// colour-code text or ANSI text. Ends the process when the source cannot be
// drawn (or is the screen of a terminal whose screen cannot be read).
void draw_conversion_source(const char* source);
