// The platform the program runs on, put together from the emulated machine,
// its DOS console and the terminal that shows it. The text the program prints
// as a picture is drawn by the emulated console, whatever standard output is;
// messages reach the user's standard output, and are drawn by the console too
// while a terminal shows the machine through standard output. Keys come from
// the terminal or standard input, and tones and waits are heard and felt
// where a person is watching.
#include "platform/platform.h"

#include "console/console.h"
#include "files/files.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "platform/signals.h"
#include "terminal/terminal.h"
#include "text/cp437.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned CONSOLE_BELL_HZ = 896; // the PC's console beep: 896 Hz for 31/64 s
constexpr unsigned CONSOLE_BELL_MS = 484;
constexpr uint64_t BELL_WAIT_LIMIT_MS = 2000; // the bells of one run wait this long at most

struct PlatformState {
    bool display_open = false;        // a terminal shows the machine
    bool display_held = false;        // the terminal is not brought up to date
    bool console_is_terminal = false; // standard output is that terminal
    bool start_screen_known = true;   // the start screen is what the user saw
    bool output_written = false;      // something reached standard output
    char last_output_byte = '\n';     // the last byte that did
    uint64_t bell_wait_ms = 0;        // waited for bells so far
    bool bell_rung = false;           // a bell has sounded ...
    uint64_t cells_at_last_bell = 0;  // ... with this many cells stored before it
    std::string error_lines;          // lines for standard error, written at the end
    bool messages_to_stderr = false;  // standard output carries a picture
    char last_message_byte = '\n';    // the last byte of a message sent there
    bool waits_held = false;          // tones and waits are not heard or felt
    int lost_output_errno = 0;        // why a message did not reach standard output
    bool run_kept = false;            // a kept run: nothing reaches the descriptors
    std::string kept_errors;          // what a kept run gave standard error
    DosConsole console;               // the machine's console, which draws on its screen
};

PlatformState platform;

// Whether the printed bytes stay in the process (a kept run, a test's
// stand-in) rather than reach standard output and standard error.
bool output_kept() {
    return platform.run_kept || machine.stand_ins.take_output != nullptr;
}

// Whether waits are waited for really: where a terminal shows the machine
// and no test keeps the clock.
bool waits_real() {
    return platform.display_open && machine.stand_ins.record_event == nullptr;
}

// Notes bytes printed on the console, for a test's stand-in too.
void note_console_bytes(const char* bytes, size_t n) {
    machine.console_bytes += n;
    if (machine.stand_ins.take_output != nullptr)
        machine.stand_ins.take_output(OutputStream::CONSOLE, bytes, n);
}

// Notes bytes for standard error: a kept run keeps them, a test's stand-in
// takes them.
void note_error_bytes(const char* bytes, size_t n) {
    if (platform.run_kept) platform.kept_errors.append(bytes, n);
    if (machine.stand_ins.take_output != nullptr)
        machine.stand_ins.take_output(OutputStream::ERROR, bytes, n);
}

// Waits for real, when a person can see the screen.
void wait_real_ms(unsigned wait_ms) {
    timespec left{static_cast<time_t>(wait_ms / 1000),
                  static_cast<long>(wait_ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        update_display(); // a signal may have asked for the screen again
    }
}

// Draws console output on a screen through a console, sounding its bells;
// `shown_as_text` notes each stretch of it as shown on the user's screen as
// it stands.
void draw_console_bytes(DosConsole& console, TextScreen& screen, const char* bytes, size_t n,
                        bool shown_as_text) {
    for (;;) {
        ConsoleWrite done = write_dos_console(console, screen, bytes, n);
        if (shown_as_text) note_terminal_text_shown();
        if (!done.bell) return;
        bytes += done.taken;
        n -= done.taken;
        sound_bell(CONSOLE_BELL_HZ, CONSOLE_BELL_MS);
    }
}

// Draws console output on the emulated screen through the machine's console;
// the cursor goes where the console moved it.
void draw_on_console(const char* bytes, size_t n, bool shown_as_text) {
    TextScreen screen = get_text_screen();
    draw_console_bytes(platform.console, screen, bytes, n, shown_as_text);
    const ScreenGeometry now = get_screen_geometry();
    if (screen.cursor_column != now.cursor_column || screen.cursor_row != now.cursor_row)
        set_cursor_position(screen.cursor_column, screen.cursor_row);
}

// Bytes that may reach a terminal as they stand: a control byte of a name
// would move the cursor, clear the screen or retitle the window, so every
// control (C0, DEL and C1) but the line moves of the messages themselves,
// and every byte that is no part of a whole, shortest-form UTF-8 character,
// becomes '?'; UTF-8 letters pass.
std::string terminal_safe(const char* bytes, size_t n) {
    return mask_unsafe_bytes(bytes, n, true);
}

// A name as every message shows it, whatever standard output is: each of its
// control characters (C0, DEL and C1, line ends among them) and each byte
// that is no part of a whole, shortest-form UTF-8 character becomes '?',
// since on its way to a terminal (through a pipe, a file shown later) it
// would move the cursor, clear the screen or retitle the window.
std::string name_shown(const char* name) {
    return mask_unsafe_bytes(name, std::strlen(name), false);
}

// The text of a message: the format's own bytes as they are, each %s a name
// as name_shown gives it, %u an unsigned number, %c a byte, %% a '%'.
std::string format_message(const char* format, va_list arguments) {
    std::string text;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%' || at[1] == '\0') {
            text.push_back(*at);
            continue;
        }
        switch (*++at) {
        case 's':
            text += name_shown(va_arg(arguments, const char*));
            break;
        case 'u':
            text += std::to_string(va_arg(arguments, unsigned));
            break;
        case 'c':
            text.push_back(static_cast<char>(va_arg(arguments, int)));
            break;
        default: // %% and anything else: the byte after the '%'
            text.push_back(*at);
            break;
        }
    }
    return text;
}

// Hands message bytes to the user's standard output: the terminal that
// shows the machine, or whatever standard output is.
void deliver_to_stdout(const char* bytes, size_t n) {
    if (n == 0) return;
    if (platform.display_open && platform.console_is_terminal) {
        std::string text = terminal_safe(bytes, n);
        write_tty_as_stdout(text.data(), text.size());
    } else if (!output_kept()) {
        bool whole = true;
        if (::isatty(STDOUT_FILENO)) {
            std::string text = terminal_safe(bytes, n);
            whole = write_all_bytes(STDOUT_FILENO, text.data(), text.size());
        } else {
            whole = write_all_bytes(STDOUT_FILENO, bytes, n);
        }
        // Told at the end of the run, which then fails.
        if (!whole && platform.lost_output_errno == 0) platform.lost_output_errno = errno;
    }
    platform.output_written = true;
    platform.last_output_byte = bytes[n - 1];
}

// Whether standard output is a terminal the user reads.
bool stdout_reaches_terminal() {
    if (platform.display_open) return platform.console_is_terminal;
    return !output_kept() && ::isatty(STDOUT_FILENO);
}

// Writes a message to standard error (kept there in tests), with no control
// byte of a name reaching a terminal.
void deliver_to_stderr(const char* bytes, size_t n) {
    if (n == 0) return;
    note_error_bytes(bytes, n);
    if (!output_kept()) {
        if (::isatty(STDERR_FILENO)) {
            std::string text = terminal_safe(bytes, n);
            write_all_bytes(STDERR_FILENO, text.data(), text.size());
        } else {
            write_all_bytes(STDERR_FILENO, bytes, n);
        }
    }
    platform.last_message_byte = bytes[n - 1];
}

// Ends the line of a message on standard error that did not end its own,
// before the lines that name a file and its cause.
void end_stderr_message_line() {
    if (platform.messages_to_stderr && platform.last_message_byte != '\n')
        deliver_to_stderr("\n", 1);
}

// A message: handed to the user, and drawn by the console where the
// terminal shows the machine. Its names carry no control byte (name_shown);
// none of its upper-half bytes that a terminal could take for a control is
// drawn or reaches a terminal as it is (a file or a pipe gets those bytes).
void write_message(const char* bytes, size_t n) {
    if (platform.messages_to_stderr) {
        deliver_to_stderr(bytes, n);
        return;
    }
    note_console_bytes(bytes, n);
    if (platform.display_open && platform.console_is_terminal && terminal_showing()) {
        std::string safe = terminal_safe(bytes, n);
        if (terminal_untouched()) {
            // Nothing drawn yet (a refusal): the text reaches the user's
            // screen where the cursor stands, and is what the terminal shows.
            deliver_to_stdout(safe.data(), safe.size());
            draw_on_console(safe.data(), safe.size(), true);
        } else {
            draw_on_console(safe.data(), safe.size(), false); // the picture carries it
            paint_terminal();
        }
        return;
    }
    deliver_to_stdout(bytes, n);
}

// Stores the cells that the terminal showed at start into the screen buffer,
// as far as both reach; a Linux console's size is first made the text mode.
void store_start_screen(const ScreenCells& screen, bool is_text_mode) {
    if (is_text_mode)
        set_screen_geometry(static_cast<uint8_t>(std::clamp(screen.rows, 1, 255)),
                            static_cast<uint8_t>(std::clamp(screen.columns, 1, 255)));
    ScreenGeometry geometry = get_screen_geometry();
    size_t screen_columns = static_cast<size_t>(std::max(screen.columns, 0));
    size_t rows = std::min<size_t>(geometry.rows, static_cast<size_t>(std::max(screen.rows, 0)));
    size_t columns = std::min<size_t>(geometry.columns, screen_columns);
    if (screen.cells.size() < 2 * rows * screen_columns) return;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            size_t at = 2 * (row * screen_columns + column);
            store_cell(row * geometry.columns + column, screen.cells[at], screen.cells[at + 1]);
        }
    }
}

// Sets the machine from what the terminal showed at start: its cells (and a
// Linux console's own text mode), or the cursor alone.
void apply_terminal_start(const TerminalStart& found) {
    platform.console_is_terminal = found.console_is_terminal;
    platform.start_screen_known = found.screen_read;
    if (found.screen_read) store_start_screen(found.screen, found.screen_is_text_mode);
    ScreenGeometry geometry = get_screen_geometry();
    int row = std::min(found.cursor_row + 1, static_cast<int>(geometry.rows));
    int column = std::min(found.cursor_column + 1, static_cast<int>(geometry.columns));
    set_cursor_position(column, row);
    size_t under_cursor =
        static_cast<size_t>(row - 1) * geometry.columns + static_cast<size_t>(column - 1);
    set_text_attribute(load_cell(under_cursor).attribute & 0x7F);
}

// The user's lines of standard error, written once the terminal is theirs.
void write_error_lines() {
    if (platform.error_lines.empty()) return;
    if (!output_kept()) {
        // After a message that did not end its line, on the same screen.
        if (platform.output_written && platform.last_output_byte != '\n' &&
            stdout_reaches_terminal() && ::isatty(STDERR_FILENO))
            deliver_to_stdout("\n", 1);
        write_all_bytes(STDERR_FILENO, platform.error_lines.data(), platform.error_lines.size());
    }
    platform.error_lines.clear();
}

// Adds the notes that the file layer kept to the lines for standard error.
void report_file_notes() {
    std::string note_name;
    std::string note_text;
    while (take_file_note(note_name, note_text))
        report_failure(note_name.c_str(), note_text.c_str());
}

// Exit hook, the last to run: the terminal as the user had it, the last line
// of output ended on a terminal, what the terminal could not show, and the
// lines for standard error.
void end_platform() {
    if (platform.display_open) {
        int shown_rows = 0;
        int shown_columns = 0;
        bool cut = terminal_cut(shown_rows, shown_columns);
        if (terminal_released() && platform.console_is_terminal && platform.output_written &&
            platform.last_output_byte != '\n')
            deliver_to_stdout("\n", 1); // the prompt starts on its own line
        close_terminal();
        platform.display_open = false;
        if (cut) {
            ScreenGeometry geometry = get_screen_geometry();
            char line[96];
            std::snprintf(line, sizeof line,
                          "vortanex: the terminal showed %d x %d of the %d x %d screen\n",
                          shown_columns, shown_rows, geometry.columns, geometry.rows);
            platform.error_lines = line + platform.error_lines;
        }
    } else if (stdout_reaches_terminal() && platform.output_written &&
               platform.last_output_byte != '\n') {
        deliver_to_stdout("\n", 1);
    }
    report_file_notes();
    // A message that standard output did not take (a full disk, no standard
    // output at all) fails a run that would have ended well.
    if (platform.lost_output_errno != 0) {
        report_typed_failure("standard output", std::strerror(platform.lost_output_errno));
        fail_ending_run();
    }
    end_stderr_message_line();
    write_error_lines_now();
}

} // namespace

// ---- Console and keyboard --------------------------------------------------

void write_console(const char* bytes, size_t n) {
    note_console_bytes(bytes, n);
    draw_on_console(bytes, n, false);
    update_display();
}

bool console_ice_colours() {
    return console_asks_ice_colours(platform.console);
}

void wrap_console_as_terminals(bool deferred) {
    platform.console.rules.deferred_wrap = deferred;
}

void draw_on_own_console(DosConsole& console, TextScreen& screen, const char* bytes, size_t n) {
    draw_console_bytes(console, screen, bytes, n, false);
}

void print_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_message(format, arguments);
    va_end(arguments);
    write_message(text.data(), text.size());
}

void print_line(const char* text) {
    std::string line(text);
    line.push_back('\n');
    write_message(line.data(), line.size());
}

bool write_standard_output(const char* bytes, size_t n) {
    note_console_bytes(bytes, n);
    bool whole = true;
    if (!output_kept()) {
        // Nothing to write still tells whether there is a standard output.
        whole = n > 0 ? write_all_bytes(STDOUT_FILENO, bytes, n)
                      : ::write(STDOUT_FILENO, bytes, 0) == 0;
    }
    if (n == 0) return whole;
    platform.output_written = true;
    platform.last_output_byte = bytes[n - 1];
    return whole;
}

void send_messages_to_standard_error() {
    platform.messages_to_stderr = true;
}

void report_failure(const char* name, const char* reason) {
    report_typed_failure(host_file_name(name), reason);
}

void report_typed_failure(const char* typed_name, const char* reason) {
    platform.error_lines += failure_line(typed_name, reason);
}

std::string failure_line(const char* typed_name, const char* reason) {
    std::string line = "vortanex: " + name_shown(typed_name) + ": " + reason;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = '?';
    return line + "\n";
}

void report_failure_lines(const std::string& lines) {
    platform.error_lines += lines;
}

void write_error_lines_now() {
    note_error_bytes(platform.error_lines.data(), platform.error_lines.size());
    write_error_lines();
}

bool key_available() {
    update_display();
    if (machine.stand_ins.read_key != nullptr) return true;
    if (platform.display_open) return terminal_key_waiting();
    // Headless: a byte of standard input, or its end, is always at hand.
    return true;
}

int read_key() {
    update_display();
    if (machine.stand_ins.read_key != nullptr) return machine.stand_ins.read_key();
    if (platform.display_open) return read_terminal_key();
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
    if (platform.display_open && !platform.waits_held) sound_terminal_tone(frequency_hz);
}

void tone_off() {
    record_machine_event(MachineEvent::TONE_OFF, 0);
    if (platform.display_open && !platform.waits_held) silence_terminal_tone();
}

void delay_ms(unsigned wait_ms) {
    update_display();
    record_machine_event(MachineEvent::DELAY, wait_ms);
    advance_clock_ms(wait_ms);
    if (waits_real() && !platform.waits_held) wait_real_ms(wait_ms);
}

void sleep_seconds(unsigned seconds) {
    update_display();
    record_machine_event(MachineEvent::SLEEP, seconds);
    advance_clock_ms(1000ULL * seconds);
    if (waits_real() && !platform.waits_held) wait_real_ms(seconds * 1000U);
}

void sound_bell(unsigned frequency_hz, unsigned duration_ms) {
    bool nothing_drawn_since = platform.bell_rung && cells_stored() == platform.cells_at_last_bell;
    if (nothing_drawn_since || platform.bell_wait_ms + duration_ms > BELL_WAIT_LIMIT_MS) return;
    platform.bell_wait_ms += duration_ms;
    tone_on(frequency_hz);
    delay_ms(duration_ms);
    tone_off();
    platform.bell_rung = true;
    platform.cells_at_last_bell = cells_stored();
}

// ---- Display -------------------------------------------------------------------

void update_display() {
    if (platform.display_open && !platform.display_held) paint_terminal();
}

void hold_display(bool held) {
    platform.display_held = held;
    update_display();
}

void give_back_display() {
    if (platform.display_open) release_terminal();
}

bool display_shown() {
    return platform.display_open;
}

bool start_screen_known() {
    return platform.start_screen_known;
}

// ---- Pictures of any size, keys as sequences ---------------------------------

bool display_size(int& rows, int& columns) {
    if (!platform.display_open) return false;
    read_terminal_window(rows, columns);
    return true;
}

void show_picture(const ScreenView& picture, bool ice_colours, int still_bottom_rows,
                  size_t window_columns) {
    if (!platform.display_open) return;
    PaintScreen screen{
        picture.cells, static_cast<int>(picture.rows), static_cast<int>(picture.columns), 1, 1,
        false};
    paint_terminal_picture(screen, ice_colours, still_bottom_rows,
                           static_cast<int>(std::min<size_t>(window_columns, picture.columns)));
}

void show_pc_colours(bool pc_colours) {
    choose_terminal_colours(pc_colours);
}

void report_mouse_wheel() {
    if (platform.display_open) report_terminal_mouse_wheel();
}

KeyPress wait_key_press(int wait_ms) {
    KeyPress key;
    if (platform.display_open && machine.stand_ins.read_key == nullptr) {
        key = read_terminal_key_press(wait_ms);
        // Without real time, the wait that ran out moves the virtual clock.
        if (key.name == KeyName::NONE && !waits_real() && wait_ms > 0)
            advance_clock_ms(static_cast<uint64_t>(wait_ms));
        return key;
    }
    int byte = read_key();
    key.name = byte < 0 ? KeyName::HANG_UP : KeyName::CHARACTER;
    key.character = static_cast<uint8_t>(byte < 0 ? 0 : byte);
    return key;
}

uint64_t clock_now_ms() {
    if (!waits_real()) return machine.clock_ms;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void hold_waits(bool held) {
    platform.waits_held = held;
}

void reset_console() {
    platform.console = DosConsole{};
}

// ---- Setting up --------------------------------------------------------------

bool open_display() {
    TerminalStart found;
    if (!open_terminal(found)) return false;
    apply_terminal_start(found);
    begin_terminal_session();
    platform.display_open = true;
    return true;
}

void reset_platform() {
    if (platform.display_open) close_terminal();
    platform = PlatformState{};
    register_exit_hook(end_platform);
}

void start_headless_platform() {
    reset_machine();
    reset_file_layer();
    reset_platform();
    install_ending_handlers();
}

void start_kept_run() {
    reset_machine();
    reset_file_layer();
    reset_platform();
    platform.run_kept = true;
}

void end_kept_run() {
    report_file_notes();
    write_error_lines_now();
}

const std::string& kept_error_lines() {
    return platform.kept_errors;
}

void start_platform() {
    reset_machine();
    reset_file_layer();
    reset_platform();
    // First, so that a signal while the terminal is asked where its cursor
    // stands gives the keyboard modes back too.
    install_ending_handlers();
    if (open_display()) install_terminal_handlers();
}
