// Info mode: what a file's SAUCE record says, one field a line.
#pragma once

// Reads the file (an upper-cased name) as a text source is read, writes what
// its SAUCE record says to standard output ("no SAUCE record" when it has
// none) and ends the process: exit code 0, or the refusals of a text source.
[[noreturn]] void show_source_info(const char* source);
