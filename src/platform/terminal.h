// The terminal layer: shows the emulated screen on the user's terminal, reads
// its keyboard and hands the terminal back. Used by the platform only while
// Machine::display_active is set.
#pragma once

#include <cstddef>

// Looks for a controlling terminal and prepares it; false when headless.
bool open_terminal();
// Paints what changed on the emulated screen (takes the terminal over first).
void paint_terminal();
// Gives the user's own screen back; later output goes to the normal screen.
void release_terminal();
// Leaves the terminal as it was found, whatever state it is in.
void close_terminal();
// Whether a key is waiting on the terminal.
bool terminal_key_waiting();
// Waits for a key on the terminal and reads it; -1 when none can be read.
int read_terminal_key();
// Sounds the terminal's bell or speaker at a frequency.
void sound_terminal_tone(unsigned frequency_hz);
// Silences the speaker.
void silence_terminal_tone();
