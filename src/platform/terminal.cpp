// The terminal layer (stand-in: always headless).
#include "platform/terminal.h"

bool open_terminal() { return false; }
void paint_terminal() {}
void release_terminal() {}
void close_terminal() {}
bool terminal_key_waiting() { return true; }
int read_terminal_key() { return -1; }
void sound_terminal_tone(unsigned) {}
void silence_terminal_tone() {}
