// The viewer (--view): files drawn whole, as a conversion draws them, and
// looked through in the terminal one after another.
#pragma once

#include "driver/linux_options.h"

// Shows the files that the command line names (its arguments after the
// program's name), one at a time, until the user leaves; the display's
// colour flag is that of display files. Ends the process: exit code 1 when
// a file that it came to could not be read, or when there is no terminal to
// show them on, else 0.
[[noreturn]] void view_files(const CommandLine& line, bool colour_display);
