// The terminal device held in memory: every operation of tty.h on the one
// MemoryTerminal.
#include "support/memory_terminal.h"

#include "pc/machine.h"
#include "platform/platform.h"
#include "terminal/tty.h"

MemoryTerminal memory_terminal;

// The given terminal replaces the whole state, output and keys of an earlier test included. It
// must be in place, with present set, before open_display(), since open_tty() answers from it.
void open_memory_terminal(const MemoryTerminal& terminal) {
    memory_terminal = terminal;
    memory_terminal.present = true;
    open_display();
}

bool open_tty() {
    return memory_terminal.present;
}

// Nothing is cleared, so a test can still read the output after the close.
void close_tty() {}

bool stdout_is_tty() {
    return memory_terminal.console_is_terminal;
}

bool read_tty_size(int& rows, int& columns) {
    rows = memory_terminal.rows;
    columns = memory_terminal.columns;
    return true;
}

bool read_tty_console_screen(ScreenCells& screen) {
    if (!memory_terminal.has_console_screen) return false;
    screen = memory_terminal.console_screen;
    return true;
}

bool read_tty_tmux_pane(TmuxPane& pane) {
    if (!memory_terminal.in_tmux) return false;
    pane = memory_terminal.tmux_pane;
    return true;
}

// The fields count from 1 and the answer from 0: cursor_row 25 is given as 24.
bool ask_tty_cursor(int& row, int& column, std::string& /*keys*/) {
    if (!memory_terminal.answers_cursor) return false;
    row = memory_terminal.cursor_row - 1;
    column = memory_terminal.cursor_column - 1;
    return true;
}

void write_tty(const std::string& bytes) {
    memory_terminal.output += bytes;
    // One write's bytes lie between the previous entry's length and its own; bytes appended by the
    // stdout and signal writers have no entry and fall into the next one.
    memory_terminal.writes.emplace_back(machine.clock_ms, memory_terminal.output.size());
}

void write_tty_as_stdout(const char* bytes, size_t n) {
    // A terminal in its normal modes: each line feed goes out as CR LF.
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n') memory_terminal.output.push_back('\r');
        memory_terminal.output.push_back(bytes[i]);
    }
}

void set_tty_raw_modes() {}

void set_tty_user_modes() {}

bool wait_tty_input() {
    return true;
}

int wait_tty_input_ms(int timeout_ms) {
    if (memory_terminal.keys.empty()) return timeout_ms < 0 ? 1 : 0; // no more: a hang-up
    if (machine.clock_ms >= memory_terminal.keys_at_ms) return 1;
    // A limited wait leaves the clock alone: at clock 100 with keys due at 500, it gives 0 until
    // something else moves the clock to 500.
    if (timeout_ms >= 0) return 0;
    machine.clock_ms = memory_terminal.keys_at_ms;
    return 1;
}

// Gives one byte a call whatever n is, so an escape sequence takes several calls. The due time is
// not checked here, only in the wait.
size_t read_tty_input(char* into, size_t n) {
    if (memory_terminal.keys.empty() || n == 0) return 0;
    into[0] = memory_terminal.keys[0];
    memory_terminal.keys.erase(0, 1);
    return 1;
}

bool tty_has_speaker() {
    return false;
}

void sound_tty_speaker(unsigned /*frequency_hz*/) {}

void write_tty_from_signal(const char* bytes, size_t n) {
    memory_terminal.output.append(bytes, n);
}

void restore_tty_modes_from_signal() {}

void silence_tty_from_signal() {}
