// The controlling terminal: /dev/tty with its keyboard modes, its size, its
// input, the Linux console's speaker and screen device.
#include "terminal/tty.h"

#include "pc/host.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ; // what tmux is started with, as the process has it

namespace {

constexpr int CONSOLE_MAJOR = 4;           // Linux virtual consoles: /dev/tty1 to /dev/tty63
constexpr unsigned PIT_HZ = 1193180;       // the PC timer that drives the speaker
constexpr int CURSOR_REPORT_WAIT_MS = 500; // how long the terminal may take to report its cursor
constexpr size_t CHUNK_BYTES = 64;
constexpr int TMUX_ANSWER_WAIT_MS = 3000; // how long tmux may take to answer, all told
// The most that tmux may write: a pane's capture takes a few hundred KB at most.
constexpr size_t TMUX_OUTPUT_LIMIT_BYTES = 1024 * 1024;
constexpr long CHILD_END_POLL_NS = 1000000; // how often a child's end is looked for

// What signal handlers need as well, kept where they may read it.
volatile sig_atomic_t tty_fd = -1;
volatile sig_atomic_t modes_changed = 0; // the keyboard modes are not the user's
volatile sig_atomic_t speaker = 0;       // a Linux console whose speaker may be driven
termios user_modes{};
termios raw_modes{};

// Sets keyboard modes until they hold (async-signal-safe). A process in the
// background of a shell that sets them is stopped (SIGTTOU), and its call is
// interrupted once it continues: it sets them again then, and is stopped
// again while it is still in the background. False on any other error.
bool set_modes_until_held(int when, const termios& modes) {
    while (::tcsetattr(tty_fd, when, &modes) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Sets keyboard modes, noting first that they are not the user's, so that a
// signal in between puts the user's back.
void set_modes(const termios& modes) {
    modes_changed = 1;
    set_modes_until_held(TCSADRAIN, modes);
}

// The device number of the process's controlling terminal, as the kernel
// encodes it in /proc (tty_nr); 0 when unknown.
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

// The major and minor numbers of a device number as the kernel encodes it in /proc.
unsigned proc_major(unsigned long device) {
    return (device >> 8) & 0xFFF;
}
unsigned proc_minor(unsigned long device) {
    return (device & 0xFF) | ((device >> 12) & 0xFFF00);
}

// The pane that TMUX_PANE names ("%" and digits); empty when it names none.
std::string tmux_pane_id() {
    const char* server = std::getenv("TMUX");
    const char* pane = std::getenv("TMUX_PANE");
    if (server == nullptr || *server == '\0' || pane == nullptr || pane[0] != '%' ||
        pane[1] == '\0')
        return "";
    for (const char* c = pane + 1; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return "";
    return pane;
}

// The paths that a program of this name is looked for at, in the order of
// PATH (the system's default path where PATH is unset). An empty or relative
// entry, which would name the current folder, is skipped.
std::vector<std::string> program_paths(const char* name) {
    const char* path = std::getenv("PATH");
    std::string entries = path != nullptr ? path : "/bin:/usr/bin";
    std::vector<std::string> paths;
    size_t start = 0;
    while (start <= entries.size()) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        std::string entry = entries.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') paths.push_back(entry + "/" + name);
        start = end + 1;
    }
    return paths;
}

// The time of the monotonic clock, in milliseconds.
int64_t monotonic_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Starts the program at the first of `paths` that runs, with these arguments,
// standard input and error /dev/null and standard output `out`; gives its
// process id, -1 when it cannot be started. The child dies with this
// process, and starts with every signal as a fresh process has it: none
// blocked, no handler, SIGPIPE and SIGXFSZ (which this process ignores) at
// their default.
pid_t start_child(const std::vector<std::string>& paths, char* const argv[], int out) {
    pid_t parent = ::getpid();
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before); // no handler of ours runs in the child
    pid_t child = ::fork();
    if (child != 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return child;
    }
    // The child: async-signal-safe calls only, up to the exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127); // the parent ended before the line above
    struct sigaction initial {};
    initial.sa_handler = SIG_DFL;
    sigemptyset(&initial.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction now {};
        if (::sigaction(signal_number, nullptr, &now) != 0) continue;
        bool ours = signal_number == SIGPIPE || signal_number == SIGXFSZ;
        if (ours || (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN))
            ::sigaction(signal_number, &initial, nullptr);
    }
    int nothing_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int nothing_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing_in < 0 || nothing_out < 0 || ::dup2(nothing_in, STDIN_FILENO) < 0 ||
        ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(nothing_out, STDERR_FILENO) < 0)
        ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const std::string& path : paths)
        ::execve(path.c_str(), argv, environ);
    ::_exit(127);
}

// Whether a child ended by the deadline, with exit code 0; one that has not
// is killed. The child is reaped either way.
bool child_ended_well(pid_t child, int64_t deadline_ms) {
    int status = 0;
    for (;;) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        if (monotonic_ms() >= deadline_ms) break;
        timespec pause{0, CHILD_END_POLL_NS};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

// Runs tmux with these arguments (no shell in between) and gives what it
// writes on standard output; false when it cannot be started, fails, writes
// more than any pane's capture holds, or has not ended by the deadline.
bool run_tmux(const std::vector<std::string>& arguments, int64_t deadline_ms, std::string& output) {
    std::vector<std::string> paths = program_paths("tmux");
    if (paths.empty()) return false;
    std::vector<std::string> words = {"tmux"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    pid_t child = start_child(paths, argv.data(), out[1]);
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return false;
    }
    bool whole = false;
    char chunk[4096];
    for (;;) {
        int64_t left_ms = deadline_ms - monotonic_ms();
        if (left_ms <= 0) break; // no whole answer in time
        pollfd wait{out[0], POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        if (output.size() + static_cast<size_t>(got) > TMUX_OUTPUT_LIMIT_BYTES) break;
        output.append(chunk, static_cast<size_t>(got));
    }
    ::close(out[0]);
    bool ended_well = child_ended_well(child, whole ? deadline_ms : 0);
    return whole && ended_well;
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

bool read_tty_console_screen(ScreenCells& screen) {
    // The device of the controlling terminal (opened as /dev/tty, which names none).
    unsigned long device = controlling_terminal_device();
    unsigned major_number = proc_major(device);
    unsigned minor_number = proc_minor(device);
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

bool read_tty_tmux_pane(TmuxPane& pane) {
    std::string id = tmux_pane_id();
    if (id.empty()) return false;
    int64_t deadline_ms = monotonic_ms() + TMUX_ANSWER_WAIT_MS; // for both questions
    std::string facts;
    if (!run_tmux({"display-message", "-p", "-t", id,
                   "#{pane_tty} #{pane_width} #{pane_height} #{cursor_x} #{cursor_y}"},
                  deadline_ms, facts))
        return false;
    char pane_tty[256] = {};
    if (std::sscanf(facts.c_str(), "%255s %d %d %d %d", pane_tty, &pane.columns, &pane.rows,
                    &pane.cursor_column, &pane.cursor_row) != 5 ||
        pane.columns <= 0 || pane.rows <= 0)
        return false;
    // The pane must be this process's own terminal (not one that a program
    // started inside tmux, such as script, made for it).
    struct stat pane_device {};
    unsigned long own = controlling_terminal_device();
    if (::stat(pane_tty, &pane_device) != 0 || !S_ISCHR(pane_device.st_mode) || own == 0 ||
        major(pane_device.st_rdev) != proc_major(own) ||
        minor(pane_device.st_rdev) != proc_minor(own))
        return false;
    std::string text;
    if (!run_tmux({"capture-pane", "-p", "-e", "-N", "-t", id}, deadline_ms, text)) return false;
    pane.lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        pane.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool ask_tty_cursor(int& row, int& column, std::string& keys) {
    termios quiet = user_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    modes_changed = 1;
    if (!set_modes_until_held(TCSANOW, quiet)) {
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
    set_modes_until_held(TCSANOW, user_modes);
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
    set_modes_until_held(TCSADRAIN, user_modes);
    modes_changed = 0;
}

bool wait_tty_input() {
    pollfd wait{tty_fd, POLLIN, 0};
    return ::poll(&wait, 1, -1) >= 0; // sleeps until a key, a hang-up or a signal
}

int wait_tty_input_ms(int timeout_ms) {
    pollfd wait{tty_fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, timeout_ms < 0 ? -1 : timeout_ms);
    return ready > 0 ? 1 : ready == 0 ? 0 : -1;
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
    if (tty_fd >= 0 && modes_changed) set_modes_until_held(TCSADRAIN, user_modes);
}

void silence_tty_from_signal() {
    if (tty_fd >= 0 && speaker) ::ioctl(tty_fd, KIOCSOUND, 0);
}
