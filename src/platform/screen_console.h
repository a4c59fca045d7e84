// Console output that always reaches the emulated screen.
#pragma once

// Prints text (up to its first zero byte) through the console's ANSI driver
// onto the screen, as it would reach it with standard output on the screen,
// also where it is not: headless, or with standard output redirected. Where a
// terminal shows the screen, the picture is painted there as it is drawn.
void print_onto_screen(const char* text);
