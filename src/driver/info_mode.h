// Info mode: what a file's SAUCE record says, one field a line; with --json,
// the facts of each source (a pack's members among them) as JSON.
#pragma once

#include "driver/linux_options.h"

// Reads each source of the command line as a conversion reads it (without
// --json, a name that holds .PVX read as any other; a pack as its members,
// in its order), writes what its SAUCE record says to standard output ("no
// SAUCE record" when it has none; a member's under its name PACK:MEMBER),
// or with --json one line of JSON a source, and ends the process: exit code
// 0, or 1 when a source could not be read (without --json, a single source's
// failure ends the run with its message).
[[noreturn]] void show_source_info(const CommandLine& line);
