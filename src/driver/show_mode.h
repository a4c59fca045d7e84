// Show mode: one file drawn on the screen until a key is pressed.
#pragma once

// Draws the file open on handle in colour or monochrome, waits for a key and
// ends the process.
[[noreturn]] void show_file(int handle, bool colour_flag);
