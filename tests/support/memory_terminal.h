// A terminal held in memory, linked in place of the real terminal device for
// tests and tools: what the terminal layer sends is appended to `output`, keys
// are taken from `keys`.
#pragma once

#include "terminal/tty.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MemoryTerminal {
    bool present = false; // there is a controlling terminal
    int rows = 25;
    int columns = 80;
    int cursor_row = 1; // where the terminal's cursor stands at start, from 1
    int cursor_column = 1;
    bool console_is_terminal = true; // standard output is this terminal
    bool answers_cursor = true;      // it answers the question where its cursor is
    bool has_console_screen = false; // a Linux console whose screen device holds `console_screen`
    ScreenCells console_screen;
    bool in_tmux = false; // a tmux pane whose capture is `tmux_pane`
    TmuxPane tmux_pane;
    std::string output;
    // Each write of the terminal layer: the machine's clock then, and the
    // output's length after it.
    std::vector<std::pair<uint64_t, size_t>> writes;
    std::string keys;
    // The keys come once the machine's clock reaches this time: a wait with
    // a limit before then runs out, a wait without one moves the clock there.
    uint64_t keys_at_ms = 0;
};

// The one memory terminal; absent (headless) until a test sets it up.
extern MemoryTerminal memory_terminal;

// Makes the memory terminal the machine's display, as the real program opens
// the controlling terminal; the terminal as given (present is set).
void open_memory_terminal(const MemoryTerminal& terminal);
