// The status line: one line on standard error that a long run redraws in
// place to show how far it is, where standard error is a terminal, and
// nowhere else.
#pragma once

#include <string>

// Whether standard error is a terminal that a status line may be drawn on.
bool status_line_possible();
// Draws the status line over the one drawn before, cut to the terminal's
// width (its last column left free, so that the line never wraps), while
// the process is in the terminal's foreground.
void draw_status_line(const std::string& text);
// Takes the status line off the terminal, the cursor at the start of its row.
void clear_status_line();
// From a signal handler (async-signal-safe): takes the status line off.
void clear_status_line_from_signal();
