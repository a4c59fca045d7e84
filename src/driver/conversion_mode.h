// Conversion mode: a source drawn on the screen, then captured into a target.
#pragma once

#include "driver/linux_options.h"
#include "driver/sources.h"
#include "picture/picture_colours.h"
#include "picture/picture_face.h"

#include <cstddef>
#include <cstdint>

// Converts argv[1] into argv[2] (argv[3] the optional line count), the
// colour flag of display-file sources and images that of the display, and
// ends the process. The target's form is the one its name asks for, or the
// form that --to names.
[[noreturn]] void run_conversion(int argc, char** argv, bool colour_display,
                                 const CommandLine& line);
// The rows a target of rows receives of a picture of `rows` rows: all rows
// when the count is absent (null), 0, or above them after its low eight
// bits are taken.
size_t choose_line_count(const char* count_argument, size_t rows);
// How images and pages show a source's attributes: with the display's
// colour flag, and iCE colours when the source asked for them (--ice and
// --blink decide instead when given).
PictureColours choose_picture_colours(bool colour_display, const DrawnSource& drawn,
                                      const CommandLine& line);
// How images and pages draw a source's cells: the font --font names (one
// that is not known, or not in code page 437, told on standard error under
// the source's name, the VGA's or code page 437 used), 8- or 9-dot cells,
// the aspect and the scale.
PictureFace choose_picture_face(const char* source, const CommandLine& line);
