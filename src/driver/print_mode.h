// Print mode: a source drawn as a conversion draws it, then written to
// standard output as coloured text.
#pragma once

#include "driver/linux_options.h"

// Draws argv[1] (argv[2] the optional line count; display files with the
// colour flag of the display), writes the top rows of the whole drawing (of
// the screen with --screen) to standard output as UTF-8 text with SGR
// colours and ends the process, with no hold and no wait: exit code 0, or 1
// when standard output takes not all of it.
[[noreturn]] void run_print(int argc, char** argv, bool colour_display, const CommandLine& line);
