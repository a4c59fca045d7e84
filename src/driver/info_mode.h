// Info mode: what a file's SAUCE record says, one field a line.
#pragma once

#include "driver/linux_options.h"

// Reads the file (an upper-cased name) as a conversion reads it (a name that
// holds .PVX read as any other), writes what its SAUCE record says to
// standard output ("no SAUCE record" when it has none) and ends the process:
// exit code 0, or the refusals of a source that cannot be read.
[[noreturn]] void show_source_info(const char* source, const CommandLine& line);
