// The controlling terminal: /dev/tty with its keyboard modes, its size, its
// input, the Linux console's speaker and screen device.
#include "terminal/tty.h"

#include "pc/host.h"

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
constexpr size_t CHUNK_BYTES = 64;

// What signal handlers need as well, kept where they may read it.
volatile sig_atomic_t tty_fd = -1;
volatile sig_atomic_t modes_changed = 0; // the keyboard modes are not the user's
volatile sig_atomic_t speaker = 0;       // a Linux console whose speaker may be driven
termios user_modes{};
termios raw_modes{};

// Sets keyboard modes, noting first that they are not the user's, so that a
// signal in between puts the user's back.
void set_modes(const termios& modes) {
    modes_changed = 1;
    ::tcsetattr(tty_fd, TCSADRAIN, &modes);
}

// The device number of the process's controlling terminal; 0 when unknown.
unsigned long controlling_terminal_device() {
    std::FILE* status = std::fopen("/proc/self/stat", "r");
    if (status == nullptr) return 0;
    char line[1024] = {};
    bool got_line = std::fgets(line, sizeof line, status) != nullptr;
    std::fclose(status);
    const char* after_name = got_line ? std::strrchr(line, ')') : nullptr;
    unsigned long device = 0;
    if (after_name == nullptr || std::sscanf(after_name, ") %*c %*d %*d %*d %lu", &device) != 1)
        return 0;
    return device;
}

} // namespace

bool open_tty() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::tcgetattr(fd, &user_modes) != 0) {
        ::close(fd);
        return false;
    }
    raw_modes = user_modes;
    raw_modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw_modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    int keyboard_type = 0;
    speaker = ::ioctl(fd, KDGKBTYPE, &keyboard_type) == 0 && ::ioctl(fd, KIOCSOUND, 0) == 0;
    modes_changed = 0;
    tty_fd = fd;
    return true;
}

void close_tty() {
    int fd = tty_fd;
    tty_fd = -1;
    if (fd >= 0) ::close(fd);
}

bool stdout_is_tty() {
    // A terminal that has a session (tcgetsid, with the answer in a variable
    // of our own so that checkers see it written).
    pid_t session = -1;
    return ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGSID, &session) == 0 &&
           session != -1;
}

bool read_tty_size(int& rows, int& columns) {
    winsize size{};
    if (::ioctl(tty_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

bool read_tty_console_screen(ConsoleScreen& screen) {
    // The device of the controlling terminal (opened as /dev/tty, which names none).
    unsigned long device = controlling_terminal_device();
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
    size_t cell_bytes = 2 * static_cast<size_t>(lines) * static_cast<size_t>(columns);
    if (static_cast<size_t>(got) < 4 + cell_bytes) return false;
    screen.rows = lines;
    screen.columns = columns;
    screen.cursor_column = bytes[2];
    screen.cursor_row = bytes[3];
    screen.cells.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(cell_bytes));
    return true;
}

bool ask_tty_cursor(int& row, int& column, std::string& keys) {
    termios quiet = user_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    modes_changed = 1;
    if (::tcsetattr(tty_fd, TCSANOW, &quiet) != 0) {
        modes_changed = 0;
        return false;
    }
    write_all_bytes(tty_fd, "\x1b[6n", 4);
    bool answered = false;
    std::string got;
    for (int waited_polls = 0; waited_polls < 10 && !answered; ++waited_polls) {
        pollfd wait{tty_fd, POLLIN, 0};
        if (::poll(&wait, 1, CURSOR_REPORT_WAIT_MS / 10) <= 0) continue;
        char chunk[CHUNK_BYTES];
        ssize_t n = ::read(tty_fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
        size_t report = got.rfind("\x1b[");
        if (report == std::string::npos) continue;
        size_t end = got.find('R', report);
        if (end == std::string::npos) continue;
        int report_row = 0;
        int report_column = 0;
        if (std::sscanf(got.c_str() + report, "\x1b[%d;%dR", &report_row, &report_column) == 2 &&
            report_row > 0 && report_column > 0) {
            row = report_row - 1;
            column = report_column - 1;
            keys += got.substr(0, report) + got.substr(end + 1);
            answered = true;
        }
    }
    ::tcsetattr(tty_fd, TCSANOW, &user_modes);
    modes_changed = 0;
    return answered;
}

void write_tty(const std::string& bytes) {
    write_all_bytes(tty_fd, bytes.data(), bytes.size());
}

void write_tty_as_stdout(const char* bytes, size_t n) {
    write_all_bytes(STDOUT_FILENO, bytes, n);
}

void set_tty_raw_modes() {
    set_modes(raw_modes);
}

void set_tty_user_modes() {
    ::tcsetattr(tty_fd, TCSADRAIN, &user_modes);
    modes_changed = 0;
}

bool wait_tty_input() {
    pollfd wait{tty_fd, POLLIN, 0};
    return ::poll(&wait, 1, -1) >= 0; // sleeps until a key, a hang-up or a signal
}

size_t read_tty_input(char* into, size_t n) {
    for (;;) {
        ssize_t got = ::read(tty_fd, into, n);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<size_t>(got) : 0;
    }
}

bool tty_has_speaker() {
    return speaker != 0;
}

void sound_tty_speaker(unsigned frequency_hz) {
    if (!speaker) return;
    ::ioctl(tty_fd, KIOCSOUND, frequency_hz == 0 ? 0 : static_cast<int>(PIT_HZ / frequency_hz));
}

void write_tty_from_signal(const char* bytes, size_t n) {
    if (tty_fd >= 0) write_all_bytes(tty_fd, bytes, n);
}

void restore_tty_modes_from_signal() {
    if (tty_fd >= 0 && modes_changed) ::tcsetattr(tty_fd, TCSADRAIN, &user_modes);
}

void set_tty_raw_modes_from_signal() {
    if (tty_fd >= 0) {
        modes_changed = 1;
        ::tcsetattr(tty_fd, TCSADRAIN, &raw_modes);
    }
}

void silence_tty_from_signal() {
    if (tty_fd >= 0 && speaker) ::ioctl(tty_fd, KIOCSOUND, 0);
}
