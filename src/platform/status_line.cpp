// The status line on standard error: a carriage return, the text, and an
// erase of the rest of the row.
#include "platform/status_line.h"

#include "pc/host.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr char ERASE_ROW[] = "\r\x1b[K";
constexpr char ERASE_TO_END[] = "\x1b[K";
constexpr size_t ASSUMED_COLUMNS = 80; // where the terminal tells no width

// Whether a status line is on the terminal now.
volatile sig_atomic_t line_shown = 0;

// The columns of the terminal on standard error.
size_t standard_error_columns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return ASSUMED_COLUMNS;
}

} // namespace

bool status_line_possible() {
    return ::isatty(STDERR_FILENO) == 1;
}

void draw_status_line(const std::string& text) {
    // A run in the background draws nothing over what the shell shows.
    if (::tcgetpgrp(STDERR_FILENO) != ::getpgrp()) return;
    size_t room = standard_error_columns() - 1;
    std::string line(1, '\r');
    line.append(text, 0, room);
    line.append(ERASE_TO_END);
    line_shown = 1;
    write_all_bytes(STDERR_FILENO, line.data(), line.size());
}

void clear_status_line() {
    if (line_shown == 0) return;
    write_all_bytes(STDERR_FILENO, ERASE_ROW, sizeof ERASE_ROW - 1);
    line_shown = 0;
}

void clear_status_line_from_signal() {
    clear_status_line();
}
