// The PC as the program sees it: the emulated machine (pc.h) with its console
// and keyboard, its speaker and clock as a person meets them, and the
// terminal that shows it where there is one. The program includes this file
// and nothing below it.
#pragma once

#include "pc/pc.h"

#include <cstddef>

// ---- Console and keyboard --------------------------------------------------

// Writes bytes to the console (standard output).
void write_console(const char* bytes, size_t n);
// Formatted console output; understands %s, %u, %c and %%.
void print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Console output of a text followed by one "\n".
void print_line(const char* text);
// Tells whether a key is waiting, without waiting.
bool key_available();
// Waits for a key and reads it, without echo.
int read_key();

// ---- Sound and time ----------------------------------------------------------

// Starts a tone of frequency_hz; 18 Hz or less is ignored.
void tone_on(unsigned frequency_hz);
// Stops the tone.
void tone_off();
// Waits delay_ms milliseconds.
void delay_ms(unsigned delay_ms);
// Waits whole seconds.
void sleep_seconds(unsigned seconds);

// ---- Display -------------------------------------------------------------------

// Shows the screen where a person could see it (a no-op when headless).
void update_display();
// Hands the user's own terminal screen back (a no-op when headless).
void give_back_display();

// ---- Setting up --------------------------------------------------------------

// Sets the machine up for the real process: headless, or shown on the
// controlling terminal when there is one.
void start_platform();
// Sets the machine up for the real process headless, even where there is a
// terminal: nothing is shown, asked of the terminal or waited for.
void start_headless_platform();
// Opens the controlling terminal as the machine's display and sets the
// machine from what it shows; false when there is none (headless).
bool open_display();
// Starts the platform's own state afresh (no display, the console reset);
// the machine itself is reset by reset_machine.
void reset_platform();
