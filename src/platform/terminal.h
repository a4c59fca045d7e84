// The terminal layer: shows the emulated screen on the user's terminal, reads
// its keyboard and hands the terminal back. Used by the platform only while
// Machine::display_active is set.
#pragma once

#include <cstddef>
#include <string>

// Looks for a controlling terminal and prepares it; false when headless.
// Sets the machine's screen, cursor, columns and console sink from it.
bool open_terminal();
// Paints what changed on the emulated screen (takes the terminal over first,
// once the screen differs from what the terminal showed at start).
void paint_terminal();
// Console output while the layer is open: draws it on the emulated screen and
// paints, or, while nothing has been drawn, lets it reach the terminal as text.
void write_terminal_console(const char* bytes, size_t n);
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
// Sounds the terminal's bell or speaker at a frequency.
void sound_terminal_tone(unsigned frequency_hz);
// Silences the speaker.
void silence_terminal_tone();

// A terminal held in memory, for tests and the measuring tool: what the layer
// sends is appended to `output`, keys are taken from `keys`.
struct MemoryTerminal {
    int rows = 25;
    int columns = 80;
    int cursor_row = 1; // where the terminal's cursor stands at start, from 1
    int cursor_column = 1;
    bool console_is_terminal = true; // standard output is this terminal
    std::string output;
    std::string keys;
};
// Opens the layer on a memory terminal, as open_terminal does on a real one,
// and marks the machine's display active.
void open_memory_terminal(MemoryTerminal* terminal);
