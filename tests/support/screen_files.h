// The screen loaded from and written to the PC's own files, for tests and
// tools: each ends the run (exit_process) on a failure, in the program's
// words, as the run modes end it.
#pragma once

#include <cstdint>

// Opens, checks and draws a display file on the screen (every cell in
// attribute 7 when the colour flag is false).
void load_display_file(const char* name, bool colour_flag);
// Writes the screen to a display file.
void write_display_file(const char* name);
// Writes the top line_count rows of the screen to a colour-code text file.
void write_color_text(const char* name, uint8_t line_count);
