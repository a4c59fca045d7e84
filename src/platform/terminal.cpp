// The terminal layer: the emulated screen shown on the controlling terminal,
// its keyboard read raw, the bell, and the terminal given back as it was found
// on every end of the process, signals included.
#include "platform/terminal.h"

#include "platform/ansi_console.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/terminal_paint.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int CONSOLE_MAJOR = 4;           // Linux virtual consoles: /dev/tty1 to /dev/tty63
constexpr unsigned PIT_HZ = 1193180;       // the PC timer that drives the speaker
constexpr int CURSOR_REPORT_WAIT_MS = 500; // how long the terminal may take to report its cursor
constexpr size_t KEY_CHUNK_BYTES = 64;

// Sequences of the layer's own.
constexpr char ENTER_SCREEN[] = "\x1b[?1049h";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char CLEAR_SCREEN[] = "\x1b[0m\x1b[2J";
constexpr char NORMAL_PEN_AND_CURSOR[] = "\x1b[0m\x1b[?25h";

struct TerminalState {
    bool open = false;
    int fd = -1;                      // the terminal; -1 for a memory terminal
    MemoryTerminal* memory = nullptr; // the memory terminal, when one is used
    bool console_is_terminal = false; // standard output is this terminal
    bool taken_over = false;          // on the alternate screen, keyboard raw
    bool released = false;            // the user's screen has been given back
    bool speaker = false;             // a Linux console whose speaker may be driven
    PaintState paint;
    std::vector<uint8_t> start_cells; // what the terminal showed, as cells
    int start_shape = CURSOR_NORMAL;
    int start_row = 0; // terminal cursor at start, from 0
    int start_column = 0;
    int normal_row_offset = 0;    // terminal row (from 0) of screen row 1 on the normal screen
    int normal_column_offset = 0; // the same for columns
    size_t console_bytes_at_release = 0;
    std::string pending_keys; // keys read before they were asked for
    std::string out;          // one update, written at once
};

TerminalState terminal;

// What signal handlers need, kept where they may read it.
termios user_modes{};
termios raw_modes{};
volatile sig_atomic_t handler_fd = -1;
volatile sig_atomic_t handler_taken_over = 0;
volatile sig_atomic_t handler_modes_changed = 0; // keyboard modes changed before a take-over
volatile sig_atomic_t handler_speaker = 0;
volatile sig_atomic_t repaint_wanted = 0;

// Sends bytes to the terminal.
void send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (terminal.memory != nullptr)
        terminal.memory->output += bytes;
    else
        write_all_bytes(terminal.fd, bytes.data(), bytes.size());
}

// Appends console text to a memory terminal as a terminal in its normal modes
// receives it: each line feed goes out as CR LF.
void append_as_typed_out(std::string& out, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n') out.push_back('\r');
        out.push_back(bytes[i]);
    }
}

// Sends the update collected in terminal.out, in one write.
void send_update() {
    send(terminal.out);
    terminal.out.clear();
}

// Gives the terminal back from inside a signal handler: normal screen, cursor,
// keyboard modes and a silent speaker.
void give_back_from_handler() {
    int fd = handler_fd;
    if (fd < 0) return;
    if (handler_speaker) ::ioctl(fd, KIOCSOUND, 0);
    if (!handler_taken_over) {
        if (handler_modes_changed) ::tcsetattr(fd, TCSADRAIN, &user_modes);
        return;
    }
    write_all_bytes(fd, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    ::tcsetattr(fd, TCSADRAIN, &user_modes);
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and crash signals: the terminal is given
// back and the signal ends the process as it would have (128 + signal).
void end_on_signal(int signal_number) {
    give_back_from_handler();
    std::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// SIGTSTP: the terminal is given back before the process stops; SIGCONT takes it again.
void stop_on_signal(int signal_number) {
    int saved_errno = errno;
    give_back_from_handler();
    std::signal(signal_number, SIG_DFL);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    ::raise(signal_number);
    // Continued: the handler stays for the next stop.
    std::signal(signal_number, stop_on_signal);
    errno = saved_errno;
}

// SIGCONT: takes the terminal again and asks for the whole screen to be painted.
void continue_on_signal(int /*signal_number*/) {
    int saved_errno = errno;
    int fd = handler_fd;
    if (fd >= 0 && handler_taken_over) {
        ::tcsetattr(fd, TCSADRAIN, &raw_modes);
        write_all_bytes(fd, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    }
    repaint_wanted = 1;
    errno = saved_errno;
}

// SIGWINCH: the terminal's size changed; everything is painted again.
void resize_on_signal(int /*signal_number*/) {
    repaint_wanted = 1;
}

// Installs a signal handler.
void handle_signal(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

// Installs the handlers that give the terminal back.
void install_signal_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                              SIGABRT, SIGTRAP, SIGSYS})
        handle_signal(signal_number, end_on_signal, SA_RESETHAND | SA_NODEFER);
    handle_signal(SIGTSTP, stop_on_signal, 0);
    handle_signal(SIGCONT, continue_on_signal, SA_RESTART);
    handle_signal(SIGWINCH, resize_on_signal, SA_RESTART);
}

// Reads the terminal's size into the painter's state.
void read_terminal_size() {
    if (terminal.memory != nullptr) {
        terminal.paint.terminal_rows = terminal.memory->rows;
        terminal.paint.terminal_columns = terminal.memory->columns;
        return;
    }
    winsize size{};
    if (::ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        terminal.paint.terminal_rows = size.ws_row;
        terminal.paint.terminal_columns = size.ws_col;
    }
}

// Reads the screen of a Linux virtual console through its screen device, into
// the screen buffer and the cursor; false where it cannot be read.
bool read_console_screen() {
    // The device of the controlling terminal (opened as /dev/tty, which names none).
    std::FILE* status = std::fopen("/proc/self/stat", "r");
    if (status == nullptr) return false;
    char line[1024] = {};
    bool got_line = std::fgets(line, sizeof line, status) != nullptr;
    std::fclose(status);
    const char* after_name = got_line ? std::strrchr(line, ')') : nullptr;
    unsigned long device = 0;
    if (after_name == nullptr || std::sscanf(after_name, ") %*c %*d %*d %*d %lu", &device) != 1)
        return false;
    unsigned major_number = (device >> 8) & 0xFFF;
    unsigned minor_number = (device & 0xFF) | ((device >> 12) & 0xFFF00);
    if (major_number != CONSOLE_MAJOR || minor_number < 1 || minor_number > 63) return false;
    char path[32];
    std::snprintf(path, sizeof path, "/dev/vcsa%u", minor_number);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<uint8_t> bytes(4 + 2 * 256 * 256);
    ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 4) return false;
    int lines = bytes[0];
    int columns = bytes[1];
    if (got < 4 + 2 * static_cast<ssize_t>(lines) * columns) return false;
    int rows = std::min<int>(lines, machine.rows);
    int shown_columns = std::min<int>(columns, machine.columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < shown_columns; ++column) {
            size_t at = 4 + 2 * (static_cast<size_t>(row) * static_cast<size_t>(columns) +
                                 static_cast<size_t>(column));
            store_cell(static_cast<size_t>(row) * machine.columns + static_cast<size_t>(column),
                       bytes[at], bytes[at + 1]);
        }
    }
    terminal.start_row = bytes[3];
    terminal.start_column = bytes[2];
    return true;
}

// Asks the terminal where its cursor stands (a cursor position report); the
// keys that come with the answer are kept. Leaves the start position at the
// top-left corner when there is no answer.
void ask_cursor_position() {
    termios quiet = user_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    handler_modes_changed = 1;
    if (::tcsetattr(terminal.fd, TCSANOW, &quiet) != 0) {
        handler_modes_changed = 0;
        return;
    }
    write_all_bytes(terminal.fd, "\x1b[6n", 4);
    std::string got;
    for (int waited_polls = 0; waited_polls < 10; ++waited_polls) {
        pollfd wait{terminal.fd, POLLIN, 0};
        if (::poll(&wait, 1, CURSOR_REPORT_WAIT_MS / 10) <= 0) continue;
        char chunk[KEY_CHUNK_BYTES];
        ssize_t n = ::read(terminal.fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
        size_t report = got.rfind("\x1b[");
        if (report == std::string::npos) continue;
        size_t end = got.find('R', report);
        if (end == std::string::npos) continue;
        int row = 0;
        int column = 0;
        if (std::sscanf(got.c_str() + report, "\x1b[%d;%dR", &row, &column) == 2 && row > 0 &&
            column > 0) {
            terminal.start_row = row - 1;
            terminal.start_column = column - 1;
            terminal.pending_keys = got.substr(0, report) + got.substr(end + 1);
            break;
        }
    }
    ::tcsetattr(terminal.fd, TCSANOW, &user_modes);
    handler_modes_changed = 0;
}

// Sets the emulated screen's cursor from where the terminal's stands, inside
// the screen, and notes what the screen starts as.
void start_screen_from_terminal() {
    int row = std::min(terminal.start_row + 1, static_cast<int>(machine.rows));
    int column = std::min(terminal.start_column + 1, static_cast<int>(machine.columns));
    machine.cursor_row = row;
    machine.cursor_column = column;
    size_t under_cursor =
        static_cast<size_t>(row - 1) * machine.columns + static_cast<size_t>(column - 1);
    machine.text_attribute = screen_buffer()[2 * under_cursor + 1] & 0x7F;
    terminal.normal_row_offset = terminal.start_row - (row - 1);
    terminal.normal_column_offset = terminal.start_column - (column - 1);
    terminal.start_cells.assign(screen_buffer(), screen_buffer() + 2 * screen_cells());
    terminal.start_shape = machine.cursor_shape;
}

// Whether the emulated screen still shows what the terminal showed at start.
bool screen_untouched() {
    return machine.cursor_shape == terminal.start_shape &&
           std::equal(terminal.start_cells.begin(), terminal.start_cells.end(), screen_buffer());
}

// The screen as the painter sees it.
PaintScreen paint_screen() {
    return PaintScreen{screen_buffer(),    machine.rows,
                       machine.columns,    machine.cursor_column,
                       machine.cursor_row, machine.cursor_shape != CURSOR_HIDDEN};
}

// The terminal position (from 0) of the emulated cursor on the normal screen.
void append_cursor_on_normal_screen(int screen_row, int screen_column) {
    int row =
        std::min(screen_row - 1 + terminal.normal_row_offset, terminal.paint.terminal_rows - 1);
    int column = std::min(screen_column - 1 + terminal.normal_column_offset,
                          terminal.paint.terminal_columns - 1);
    PaintState unknown;
    append_cursor_move(terminal.out, unknown, std::max(row, 0), std::max(column, 0));
}

// Sets the keyboard raw (no echo, no line editing; Ctrl-C and Ctrl-Z still signal).
void set_raw_modes() {
    if (terminal.memory != nullptr) return;
    ::tcsetattr(terminal.fd, TCSADRAIN, &raw_modes);
}

// Puts the user's keyboard modes back.
void set_user_modes() {
    if (terminal.memory != nullptr) return;
    ::tcsetattr(terminal.fd, TCSADRAIN, &user_modes);
}

// Takes the terminal over: the alternate screen, painted whole from the next update on.
void take_over() {
    set_raw_modes();
    terminal.out += ENTER_SCREEN;
    forget_shown(terminal.paint);
    terminal.taken_over = true;
    handler_taken_over = 1;
}

// Paints the emulated screen onto the normal screen, in the rows it stood on,
// with the pen and cursor left normal.
void leave_picture_on_normal_screen() {
    PaintState normal;
    normal.terminal_rows = terminal.paint.terminal_rows;
    normal.terminal_columns = terminal.paint.terminal_columns;
    normal.row_offset = terminal.normal_row_offset;
    PaintScreen screen = paint_screen();
    screen.cursor_visible = false;
    append_screen_update(terminal.out, normal, screen);
    terminal.out += NORMAL_PEN_AND_CURSOR;
    append_cursor_on_normal_screen(machine.cursor_row, machine.cursor_column);
}

// Common part of opening a terminal, real or in memory.
void start_terminal(bool console_is_terminal) {
    terminal.open = true;
    terminal.console_is_terminal = console_is_terminal;
    read_terminal_size();
    // Narrower than the 80-column text mode: the program sees a 40-column mode.
    if (terminal.paint.terminal_columns < 80) machine.columns = 40;
    machine.console_sink = console_is_terminal ? ConsoleSink::ANSI : ConsoleSink::BYTES;
}

} // namespace

bool open_terminal() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::tcgetattr(fd, &user_modes) != 0) {
        ::close(fd);
        return false;
    }
    terminal = TerminalState{};
    terminal.fd = fd;
    raw_modes = user_modes;
    raw_modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw_modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;

    // Standard output is this terminal when it is the controlling terminal.
    // Standard output is a terminal that has a session (tcgetsid, with the
    // answer in a variable of our own so that checkers see it written).
    pid_t session = -1;
    bool console_is_terminal =
        ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGSID, &session) == 0 && session != -1;
    start_terminal(console_is_terminal);

    int keyboard_type = 0;
    terminal.speaker =
        ::ioctl(fd, KDGKBTYPE, &keyboard_type) == 0 && ::ioctl(fd, KIOCSOUND, 0) == 0;
    // The handlers come first, so that a signal while the terminal is asked
    // where its cursor stands gives the keyboard modes back too.
    handler_fd = fd;
    handler_speaker = terminal.speaker ? 1 : 0;
    handler_taken_over = 0;
    install_signal_handlers();
    if (!read_console_screen()) ask_cursor_position();
    start_screen_from_terminal();
    return true;
}

void open_memory_terminal(MemoryTerminal* memory) {
    terminal = TerminalState{};
    terminal.memory = memory;
    start_terminal(memory->console_is_terminal);
    terminal.start_row = memory->cursor_row - 1;
    terminal.start_column = memory->cursor_column - 1;
    start_screen_from_terminal();
    machine.display_active = true;
}

void paint_terminal() {
    if (!terminal.open || terminal.released) return;
    if (!terminal.taken_over) {
        if (screen_untouched()) return;
        take_over();
    }
    if (repaint_wanted) {
        repaint_wanted = 0;
        read_terminal_size();
        forget_shown(terminal.paint);
        terminal.out += CLEAR_SCREEN;
    }
    append_screen_update(terminal.out, terminal.paint, paint_screen());
    send_update();
}

void write_terminal_console(const char* bytes, size_t n) {
    if (terminal.released) {
        // Only a memory terminal keeps the console after the screen is given back.
        if (terminal.memory != nullptr) append_as_typed_out(terminal.memory->output, bytes, n);
        return;
    }
    if (terminal.open && !terminal.taken_over && !terminal.released && screen_untouched()) {
        // Nothing drawn yet (a refusal): the text reaches the user's screen
        // where the cursor stands, without control bytes other than line moves.
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 ? c != 0x7F : (c == '\n' || c == '\r' || c == '\t' || c == '\b'))
                text.push_back(static_cast<char>(c));
        }
        if (terminal.memory != nullptr)
            append_as_typed_out(terminal.memory->output, text.data(), text.size());
        else
            write_all_bytes(STDOUT_FILENO, text.data(), text.size());
        write_ansi_console(bytes, n);
        terminal.start_cells.assign(screen_buffer(), screen_buffer() + 2 * screen_cells());
        return;
    }
    write_ansi_console(bytes, n);
    paint_terminal();
}

void release_terminal() {
    if (!terminal.open || terminal.released) return;
    silence_terminal_tone();
    if (terminal.taken_over) terminal.out += LEAVE_SCREEN;
    append_cursor_on_normal_screen(machine.cursor_row, machine.cursor_column);
    send_update();
    if (terminal.taken_over) set_user_modes();
    terminal.taken_over = false;
    handler_taken_over = 0;
    terminal.released = true;
    machine.console_sink = ConsoleSink::BYTES;
    if (terminal.memory != nullptr)
        machine.console_sink =
            terminal.console_is_terminal ? ConsoleSink::ANSI : ConsoleSink::CAPTURE;
    terminal.console_bytes_at_release = machine.console_output.size();
}

void close_terminal() {
    if (!terminal.open) return;
    silence_terminal_tone();
    if (terminal.released) {
        // Nothing printed on the normal screen since: the cursor goes back to
        // where it stood at start, so the next prompt lands where it would have.
        if (!terminal.console_is_terminal ||
            machine.console_output.size() == terminal.console_bytes_at_release) {
            PaintState unknown;
            append_cursor_move(terminal.out, unknown, terminal.start_row, terminal.start_column);
        }
    } else if (terminal.taken_over || !screen_untouched()) {
        // The picture is painted with line feeds that must not turn into CR LF.
        if (terminal.taken_over)
            terminal.out += LEAVE_SCREEN;
        else
            set_raw_modes();
        terminal.taken_over = true; // the modes are put back below
        leave_picture_on_normal_screen();
    }
    send_update();
    if (terminal.taken_over) set_user_modes();
    terminal.taken_over = false;
    handler_taken_over = 0;
    handler_fd = -1;
    if (terminal.fd >= 0) ::close(terminal.fd);
    terminal.open = false;
    terminal.fd = -1;
}

bool terminal_key_waiting() {
    if (!terminal.open) return true;
    if (!terminal.taken_over && !terminal.released) {
        // A wait for a key takes the keyboard even when nothing was drawn.
        take_over();
        append_screen_update(terminal.out, terminal.paint, paint_screen());
        send_update();
    }
    if (!terminal.pending_keys.empty()) return true;
    if (terminal.memory != nullptr) return true;
    pollfd wait{terminal.fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, -1); // sleeps until a key, a hang-up or a signal
    if (ready < 0) return false;      // a signal: the caller paints and asks again
    return true;
}

int read_terminal_key() {
    if (!terminal.pending_keys.empty()) {
        int key = static_cast<unsigned char>(terminal.pending_keys[0]);
        terminal.pending_keys.erase(0, 1);
        return key;
    }
    if (terminal.memory != nullptr) {
        if (terminal.memory->keys.empty()) return -1;
        int key = static_cast<unsigned char>(terminal.memory->keys[0]);
        terminal.memory->keys.erase(0, 1);
        return key;
    }
    for (;;) {
        char chunk[KEY_CHUNK_BYTES];
        ssize_t got = ::read(terminal.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        // A key that sends a sequence (ESC first) is one key; other bytes are
        // keys typed ahead.
        if (chunk[0] != '\x1b')
            terminal.pending_keys.assign(chunk + 1, static_cast<size_t>(got - 1));
        return static_cast<unsigned char>(chunk[0]);
    }
}

void sound_terminal_tone(unsigned frequency_hz) {
    if (!terminal.open) return;
    if (terminal.speaker) {
        ::ioctl(terminal.fd, KIOCSOUND, static_cast<int>(PIT_HZ / frequency_hz));
        return;
    }
    send("\a");
}

void silence_terminal_tone() {
    if (terminal.open && terminal.speaker) ::ioctl(terminal.fd, KIOCSOUND, 0);
}
