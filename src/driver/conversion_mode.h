// Conversion mode: a source drawn on the screen, then captured into a target.
#pragma once

#include <cstdint>

// Converts argv[1] into argv[2] (argv[3] the optional line count), the
// colour flag of display-file sources and images that of the display, and
// ends the process. The target's form is the one its name asks for, or the
// form of that name ("png", ...) when one is given.
[[noreturn]] void run_conversion(int argc, char** argv, bool colour_display,
                                 const char* target_form = nullptr);
// The rows a target of rows receives: all rows when the count is absent
// (null), 0, or above the rows after its low eight bits are taken.
uint8_t choose_line_count(const char* count_argument, uint8_t rows);
