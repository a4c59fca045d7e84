// The terminal device itself: the controlling terminal (/dev/tty), its
// keyboard modes, size, input, speaker and, on a Linux virtual console, its
// screen. tty.cpp is the one file of the program that touches them; tests
// link a terminal held in memory in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A screen as cells, as a reader of the terminal's screen finds it (a Linux
// virtual console's screen device, a tmux pane's capture).
struct ScreenCells {
    int rows = 0;
    int columns = 0;
    int cursor_row = 0; // from 0
    int cursor_column = 0;
    std::vector<uint8_t> cells; // rows x columns cells, character then attribute
};

// The pane of tmux that the terminal is, as tmux captures it: each line of
// text with the SGR sequences of its colours.
struct TmuxPane {
    int rows = 0;
    int columns = 0;
    int cursor_row = 0; // from 0
    int cursor_column = 0;
    std::vector<std::string> lines;
};

// Opens the controlling terminal and notes its keyboard modes; false when
// there is none (headless).
bool open_tty();
// Lets go of the terminal.
void close_tty();
// Whether standard output is the controlling terminal.
bool stdout_is_tty();
// The terminal's size; false when it cannot be told.
bool read_tty_size(int& rows, int& columns);
// Reads the screen of a Linux virtual console; false on any other terminal.
bool read_tty_console_screen(ScreenCells& screen);
// Reads the tmux pane that the controlling terminal is (tmux's own capture of
// it); false outside tmux, or when tmux does not answer.
bool read_tty_tmux_pane(TmuxPane& pane);
// Asks the terminal where its cursor stands (from 0); the keys that come with
// the answer are appended to `keys`. False when no answer came in time.
bool ask_tty_cursor(int& row, int& column, std::string& keys);
// Writes bytes to the terminal.
void write_tty(const std::string& bytes);
// Writes console text to standard output, which is the terminal, in its
// normal modes (each line feed reaches the screen as CR LF).
void write_tty_as_stdout(const char* bytes, size_t n);
// Sets the keyboard raw (no echo, no line editing, output unprocessed; Ctrl-C
// and Ctrl-Z still signal).
void set_tty_raw_modes();
// Puts the user's keyboard modes back.
void set_tty_user_modes();
// Sleeps until a key or a hang-up comes (true) or a signal (false).
bool wait_tty_input();
// Sleeps until a key or a hang-up comes (1), for timeout_ms at most (0; -1:
// no limit), or until a signal comes (-1).
int wait_tty_input_ms(int timeout_ms);
// Reads the bytes that are waiting (at least one, waiting for it); 0 at the
// end of input or on an error.
size_t read_tty_input(char* into, size_t n);
// Whether the terminal is a Linux console whose speaker may be driven.
bool tty_has_speaker();
// Drives the speaker at a frequency, or silences it (0).
void sound_tty_speaker(unsigned frequency_hz);

// For signal handlers, each async-signal-safe: writes bytes to the terminal;
// puts the user's keyboard modes back when anything changed them; silences
// the speaker.
void write_tty_from_signal(const char* bytes, size_t n);
void restore_tty_modes_from_signal();
void silence_tty_from_signal();
