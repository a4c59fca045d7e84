// The PC as the program sees it: the emulated machine (pc.h) with its console
// and keyboard, its speaker and clock as a person meets them, and the
// terminal that shows it where there is one. The program includes this file
// and nothing below it.
#pragma once

#include "console/console.h"
#include "pc/key_press.h"
#include "pc/pc.h"
#include "pc/text_screen.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Console and keyboard --------------------------------------------------

// Writes text to the console: the emulated console draws it (the ANSI text
// of a source); it does not reach the user's standard output.
void write_console(const char* bytes, size_t n);
// Whether the console output so far turned iCE colours on (ESC [ ? 33 h, not
// turned off again): the blink bit then stands for a bright background.
bool console_ice_colours();
// Whether the console wraps a glyph in the last column as today's terminals
// do (at the next glyph, for a text of today's in UTF-8) rather than at once,
// as the PC's console does (as at start).
void wrap_console_as_terminals(bool deferred);
// Draws console output through a console of its own on a screen of its own
// (a drawing of its own size, not the machine's), its bells sounded as the
// machine's console sounds them.
void draw_on_own_console(DosConsole& console, TextScreen& screen, const char* bytes, size_t n);
// A formatted message; understands %s, %u, %c and %%, a %s being a file
// name, whose control characters are shown as '?'. It reaches the user's
// standard output: drawn on the picture by the console while a terminal shows
// the machine through it, else written there.
void print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message followed by one "\n", as print_format.
void print_line(const char* text);
// Writes bytes to standard output as they are (the coloured text of print
// mode); the console does not draw them. False, with errno set, when
// standard output did not take them all.
bool write_standard_output(const char* bytes, size_t n);
// Tells the user on standard error which file failed and why, in one line
// "vortanex: NAME: REASON", the name as it was typed; the lines are written
// when the program ends, once the terminal is the user's again.
void report_failure(const char* name, const char* reason);
// As report_failure, for a name as it was typed (one that two arguments
// share once upper-cased would be named by the first of them).
void report_typed_failure(const char* typed_name, const char* reason);
// The line that report_typed_failure adds for a name as typed and a reason.
std::string failure_line(const char* typed_name, const char* reason);
// Adds whole lines, made as failure_line makes them (by another run), to the
// lines for standard error.
void report_failure_lines(const std::string& lines);
// Writes the lines for standard error kept so far now, rather than at the
// end (those of a batch's files, before its summary).
void write_error_lines_now();
// From now on every message goes to standard error instead, as it is (with
// no control byte of a name reaching a terminal): standard output carries
// a picture.
void send_messages_to_standard_error();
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
// Sounds a bell: a tone for duration_ms, then silence. A bell right after
// another, with nothing drawn between them, is not sounded again, and the
// bells of one run wait two seconds in all at most: later ones are silent.
void sound_bell(unsigned frequency_hz, unsigned duration_ms);

// ---- Display -------------------------------------------------------------------

// Shows the screen where a person could see it (a no-op when headless).
void update_display();
// While held, the screen is not shown as it changes (sounds and waits go on);
// the release shows it as it then stands.
void hold_display(bool held);
// Hands the user's own terminal screen back (a no-op when headless).
void give_back_display();
// Whether a terminal shows the machine: false headless.
bool display_shown();
// Whether the screen as it was at start is the screen the user saw: true
// headless (the emulated start screen) and on a terminal whose screen could
// be read (a Linux console, a tmux pane); false on any other terminal.
bool start_screen_known();

// ---- Pictures of any size, keys as sequences ---------------------------------

// The display's size (rows and columns); false headless.
bool display_size(int& rows, int& columns);
// Shows a picture (of any size) in place of the screen, from the display's
// top-left corner as far as the display reaches: with iCE colours the blink
// bit as a bright background; its `still_bottom_rows` bottom rows (a status
// row) stay where they are when the rows above them scroll. Of the rows above
// those, only the first `window_columns` columns are shown when it is not 0
// (a window onto a picture narrower than the status row below it): the rest
// of them keeps the display's own colours.
void show_picture(const ScreenView& picture, bool ice_colours, int still_bottom_rows,
                  size_t window_columns = 0);
// Chooses how the display shows colours: the PC's own exactly (24-bit), or
// the terminal's sixteen as its theme sets them.
void show_pc_colours(bool pc_colours);
// Asks the display for the turns of the mouse wheel, as keys, until the
// display is given back.
void report_mouse_wheel();
// Waits up to wait_ms (-1: as long as it takes) for a key and reads it whole
// (see KeyPress): NONE when none came in time or a signal asked for the
// picture anew, HANG_UP when no key will come. Headless, a byte of standard
// input is a character and its end a hang-up.
KeyPress wait_key_press(int wait_ms);
// The time in milliseconds, for waits that a person feels: the real
// (monotonic) clock where waits are real, the virtual clock otherwise.
uint64_t clock_now_ms();
// While held, tones and waits are neither heard nor felt (the virtual clock
// still moves): a picture drawn unseen, to be shown whole.
void hold_waits(bool held);
// Starts the console afresh, as a run starts with it: attribute 07, wrapping
// on, no sequence begun, no iCE colours asked for.
void reset_console();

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
// Starts the machine and the platform afresh for one more headless run in
// this process (a batch's next file; the signal handlers stay): nothing is
// shown or waited for, and the run's messages and its lines for standard
// error are kept rather than written.
void start_kept_run();
// Ends a kept run that returned rather than ended the process: the file
// layer's notes and the run's lines for standard error are kept as its end
// would keep them.
void end_kept_run();
// The lines for standard error that the kept run gave so far (all of them
// once it has ended).
const std::string& kept_error_lines();
// Starts the platform's own state afresh after reset_machine: no display
// (one left open is let go), the console reset, and the platform's exit hook
// registered (it gives the terminal back and writes standard error's lines).
void reset_platform();
