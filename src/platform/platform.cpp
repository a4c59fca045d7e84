// The platform the program runs on, put together from the emulated machine,
// its DOS console and the terminal that shows it: console output reaches the
// console or standard output, keys come from the terminal or standard input,
// and tones and waits are heard and felt where a person is watching.
#include "platform/platform.h"

#include "console/console.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned CONSOLE_BELL_HZ = 896; // the PC's console beep: 896 Hz for 31/64 s
constexpr unsigned CONSOLE_BELL_MS = 484;

// Whether a terminal shows the machine.
bool display_open = false;

// Waits for real, when a person can see the screen.
void wait_real_ms(unsigned wait_ms) {
    timespec left{static_cast<time_t>(wait_ms / 1000),
                  static_cast<long>(wait_ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        update_display(); // a signal may have asked for the screen again
    }
}

// Sounds the console's bell.
void ring_console_bell() {
    tone_on(CONSOLE_BELL_HZ);
    delay_ms(CONSOLE_BELL_MS);
    tone_off();
}

// Draws console output on the emulated screen through the DOS console,
// sounding its bells; `shown_as_text` notes each stretch of it as shown on
// the user's screen as it stands.
void draw_on_console(const char* bytes, size_t n, bool shown_as_text) {
    for (;;) {
        ConsoleWrite done = write_dos_console(bytes, n);
        if (shown_as_text) note_terminal_text_shown();
        if (!done.bell) return;
        bytes += done.taken;
        n -= done.taken;
        ring_console_bell();
    }
}

// Console output while a terminal shows the machine.
void write_shown_console(const char* bytes, size_t n) {
    if (terminal_released()) {
        write_tty_as_stdout(bytes, n); // the user's own screen, at its cursor
        return;
    }
    if (terminal_untouched()) {
        // Nothing drawn yet (a refusal): the text reaches the user's screen
        // where the cursor stands, without control bytes other than line moves.
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 ? c != 0x7F : (c == '\n' || c == '\r' || c == '\t' || c == '\b'))
                text.push_back(static_cast<char>(c));
        }
        write_tty_as_stdout(text.data(), text.size());
        draw_on_console(bytes, n, true);
        return;
    }
    draw_on_console(bytes, n, false);
    paint_terminal();
}

// Exit hook: leaves the terminal as the user had it.
void close_display() {
    if (!display_open) return;
    close_terminal();
    display_open = false;
}

// Sets the machine from what the terminal showed at start.
void apply_terminal_start(const TerminalStart& found) {
    // Narrower than the 80-column text mode: the program sees a 40-column mode.
    if (found.columns < 80) machine.columns = 40;
    if (found.console_is_terminal) machine.console_sink = ConsoleSink::ANSI;
    if (found.screen_read) {
        int rows = std::min<int>(found.screen.rows, machine.rows);
        int columns = std::min<int>(found.screen.columns, machine.columns);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                size_t at = 2 * (static_cast<size_t>(row) * found.screen.columns +
                                 static_cast<size_t>(column));
                store_cell(static_cast<size_t>(row) * machine.columns + static_cast<size_t>(column),
                           found.screen.cells[at], found.screen.cells[at + 1]);
            }
        }
    }
    int row = std::min(found.cursor_row + 1, static_cast<int>(machine.rows));
    int column = std::min(found.cursor_column + 1, static_cast<int>(machine.columns));
    set_cursor_position(column, row);
    size_t under_cursor =
        static_cast<size_t>(row - 1) * machine.columns + static_cast<size_t>(column - 1);
    set_text_attribute(load_cell(under_cursor).attribute & 0x7F);
}

} // namespace

// ---- Console and keyboard --------------------------------------------------

void write_console(const char* bytes, size_t n) {
    machine.console_output.append(bytes, n);
    switch (machine.console_sink) {
    case ConsoleSink::BYTES:
        write_all_bytes(STDOUT_FILENO, bytes, n);
        break;
    case ConsoleSink::ANSI:
        if (display_open)
            write_shown_console(bytes, n);
        else
            draw_on_console(bytes, n, false);
        break;
    case ConsoleSink::CAPTURE:
        break;
    }
}

void print_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    write_console(text.data(), text.size());
}

void print_line(const char* text) {
    std::string line(text);
    line.push_back('\n');
    write_console(line.data(), line.size());
}

bool key_available() {
    update_display();
    if (machine.keys_scripted) return true;
    if (display_open) return terminal_key_waiting();
    // Headless: a byte of standard input, or its end, is always at hand.
    return true;
}

int read_key() {
    update_display();
    if (machine.keys_scripted) {
        if (machine.keys_read >= machine.keys.size()) return -1;
        return static_cast<unsigned char>(machine.keys[machine.keys_read++]);
    }
    if (display_open) return read_terminal_key();
    unsigned char key = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got == 1) return key;
        if (got < 0 && errno == EINTR) continue;
        return -1; // end of input, or no readable input: counts as a key
    }
}

// ---- Sound and time ----------------------------------------------------------

void tone_on(unsigned frequency_hz) {
    if (frequency_hz <= 18) return;
    record_machine_event(MachineEvent::TONE_ON, frequency_hz);
    if (display_open) sound_terminal_tone(frequency_hz);
}

void tone_off() {
    record_machine_event(MachineEvent::TONE_OFF, 0);
    if (display_open) silence_terminal_tone();
}

void delay_ms(unsigned wait_ms) {
    update_display();
    record_machine_event(MachineEvent::DELAY, wait_ms);
    advance_clock_ms(wait_ms);
    if (machine.real_time) wait_real_ms(wait_ms);
}

void sleep_seconds(unsigned seconds) {
    update_display();
    record_machine_event(MachineEvent::SLEEP, seconds);
    advance_clock_ms(1000ULL * seconds);
    if (machine.real_time) wait_real_ms(seconds * 1000U);
}

// ---- Display -------------------------------------------------------------------

void update_display() {
    if (display_open) paint_terminal();
}

void give_back_display() {
    if (display_open) release_terminal();
}

// ---- Setting up --------------------------------------------------------------

bool open_display() {
    TerminalStart found;
    if (!open_terminal(found)) return false;
    apply_terminal_start(found);
    begin_terminal_session();
    display_open = true;
    register_exit_hook(close_display);
    return true;
}

void reset_platform() {
    close_display();
    reset_dos_console();
}

void start_headless_platform() {
    reset_machine();
    reset_platform();
    machine.console_sink = ConsoleSink::BYTES;
}

void start_platform() {
    reset_machine();
    reset_platform();
    // A file-size limit must show as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    machine.console_sink = ConsoleSink::BYTES;
    if (open_display()) machine.real_time = true;
}
