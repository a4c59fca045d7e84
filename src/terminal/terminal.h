// The Linux terminal as a window onto the emulated screen: what it shows at
// start, the take-over (alternate screen, keyboard raw) once the screen
// changes, painting, keys, the bell, and the user's screen given back on
// every end. It reads the machine's screen and never writes the machine.
#pragma once

#include "pc/key_press.h"
#include "terminal/painter.h"
#include "terminal/tty.h"

#include <cstddef>
#include <string>

// What the terminal showed when it was opened, for the start-up to apply to
// the machine: whatever reader found its screen (a Linux console's screen
// device, a tmux pane's capture), the screen comes as cells.
struct TerminalStart {
    int rows = 25; // the terminal's size
    int columns = 80;
    int cursor_row = 0; // where its cursor stood, from 0
    int cursor_column = 0;
    bool console_is_terminal = false; // standard output is this terminal
    bool screen_read = false;         // what the terminal showed is in `screen`
    bool screen_is_text_mode = false; // a Linux console: `screen`'s size is its text mode
    ScreenCells screen;
};

// Looks for a controlling terminal and notes what it shows; false when
// headless.
bool open_terminal(TerminalStart& found);
// Begins the session once the start-up has set the machine from what was
// found: the screen as it stands now is what the terminal shows.
void begin_terminal_session();
// Whether the terminal is open, and has not been given back.
bool terminal_showing();
// Whether the emulated screen still shows what the terminal showed at start
// (nothing drawn yet, the terminal not taken over).
bool terminal_untouched();
// Notes that console text reached the user's screen as it stands, so that the
// emulated screen with that text is what the terminal shows.
void note_terminal_text_shown();
// Whether the terminal was ever smaller than the screen while it showed it;
// the smallest size it had then.
bool terminal_cut(int& rows, int& columns);
// Whether the user's screen has been given back.
bool terminal_released();
// Paints what changed on the emulated screen (takes the terminal over first,
// once the screen differs from what the terminal showed at start).
void paint_terminal();
// Gives the user's own screen back; later output goes to the normal screen.
void release_terminal();
// Leaves the terminal as it was found, whatever state it is in; a picture that
// was never given back stays visible on the normal screen.
void close_terminal();
// Whether a key is waiting on the terminal; sleeps until a key or a signal
// comes when none is there, so that a loop on it takes no CPU.
bool terminal_key_waiting();
// Waits for a key on the terminal and reads it; -1 when none can be read.
int read_terminal_key();
// Asks the terminal for reports of the mouse wheel (SGR form, mode 1006)
// whenever it is taken over, from now until it is given back.
void report_terminal_mouse_wheel();
// The terminal's size as it now stands (after a resize, the next picture is
// painted on a cleared screen).
void read_terminal_window(int& rows, int& columns);
// Paints a picture of its own in place of the emulated screen, from the
// terminal's top-left corner as far as the terminal reaches (takes the
// terminal over first): the blink bit as a bright background with iCE
// colours, and the picture's `still_bottom_rows` rows left in place when the
// rows above them scroll. Of the rows above those, only the first
// `window_columns` columns are painted when it is not 0: the rest keeps the
// terminal's own colours. A picture of another size, or of another window
// width, is painted afresh.
void paint_terminal_picture(const PaintScreen& picture, bool ice_colours, int still_bottom_rows,
                            int window_columns = 0);
// Chooses how the terminal shows colours from now on: the PC's own as 24-bit
// SGR, or the terminal's sixteen (what is shown is painted again in them).
void choose_terminal_colours(bool pc_colours);
// Waits up to wait_ms (-1: as long as it takes) for a key and reads it whole:
// a character, or a sequence that names a key (an Esc alone once no more of
// a sequence comes within a short wait). NONE when no key came in time or a
// signal came first; HANG_UP when the terminal is gone.
KeyPress read_terminal_key_press(int wait_ms);
// Sounds the terminal's bell or speaker at a frequency.
void sound_terminal_tone(unsigned frequency_hz);
// Silences the speaker.
void silence_terminal_tone();

// For signal handlers (give_back.cpp), each async-signal-safe: gives the
// terminal back (normal screen, cursor, keyboard modes, silent speaker); the
// same before a stop, noting that the terminal is to be taken again when the
// process continues; notes a continue; notes a resize.
void give_back_terminal_from_signal();
void give_back_terminal_for_stop();
void note_continued_from_signal();
void note_resized_from_signal();
// Tells the handlers whether the terminal is taken over, and whether the
// mouse reports are to be turned off when it is given back.
void note_taken_over_for_handlers(bool taken_over);
void note_mouse_reports_for_handlers(bool reporting);
// Whether a signal asked for the whole screen to be painted again (resize,
// continue after a stop); clears the request.
bool take_repaint_request();
// Whether the process continued after a stop while the terminal was open
// (taken over or not); clears the request.
bool take_continue_request();
