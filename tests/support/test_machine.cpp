#include "support/test_machine.h"

#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "files/files.h"
#include "formats/display/display_file.h"
#include "platform/platform.h"
#include "support/memory_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORTANEX_BINARY
// Used when the build does not define the path. run_binary hands it to execv, which does not
// search PATH, so a relative path counts from the folder the child has entered.
#define VORTANEX_BINARY "vortanex"
#endif

TestRun test_run;

namespace {

// The keyboard: the test's keys in turn, then their end.
int read_test_key() {
    // Once the keys are used up, every further read gives -1. The cast below keeps a key byte of
    // 0xFF as 255, distinct from that end.
    if (test_run.keys_read >= test_run.keys.size()) return -1;
    return static_cast<unsigned char>(test_run.keys[test_run.keys_read++]);
}

// Standard output and standard error, kept for the test.
void take_test_output(OutputStream stream, const char* bytes, size_t n) {
    (stream == OutputStream::ERROR ? test_run.error_output : test_run.console_output)
        .append(bytes, n);
}

// The speaker's and the clock's record, kept for the test.
void record_test_event(const MachineEvent& event) {
    test_run.events.push_back(event);
}

// The end of the run, thrown.
void end_test_process(int code) {
    throw ProcessExit{code};
}

} // namespace

// Replaces test_run whole, so keys set before this call are lost; a test sets them afterwards.
void install_test_stand_ins() {
    test_run = TestRun{};
    machine.stand_ins =
        DeviceStandIns{read_test_key, take_test_output, record_test_event, end_test_process};
}

void prepare_test_machine(const MachineSetup& setup) {
    reset_machine(setup);
    reset_file_layer();
    reset_platform(); // lets go of a memory terminal a test left open
    memory_terminal = MemoryTerminal{};
    install_test_stand_ins();
    // The copy is freed before the record is overwritten, since the assignment below drops the
    // only pointer used here to free it.
    if (saved_screen.copy != nullptr) free_block(saved_screen.copy);
    saved_screen = SavedScreen{};
}

void run_vortanex(int argc, char** argv) {
    run_command_line(read_command_line(argc, argv));
}

int run_program(const std::vector<std::string>& arguments) {
    if (saved_screen.copy != nullptr) free_block(saved_screen.copy);
    saved_screen = SavedScreen{};
    // argv needs writable, zero-terminated strings, so each argument is copied. The pointers are
    // collected only once storage is complete and has stopped growing.
    std::vector<std::vector<char>> storage;
    storage.emplace_back(std::vector<char>{'v', 'o', 'r', 't', 'a', 'n', 'e', 'x', '\0'});
    for (const std::string& argument : arguments) {
        storage.emplace_back(argument.begin(), argument.end());
        storage.back().push_back('\0');
    }
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    // The closing null is not counted in argc: two arguments give argc 3 and four entries in argv.
    argv.push_back(nullptr);
    return catch_exit_code([&] { run_vortanex(static_cast<int>(storage.size()), argv.data()); });
}

std::string attribute_row(size_t row, size_t cells) {
    std::string text;
    // Two digits and the terminating zero; attributes 07 and 1F give "071F".
    char hex[3];
    for (size_t c = 0; c < cells; ++c) {
        std::snprintf(hex, sizeof hex, "%02X", cell_attribute(row, c));
        text += hex;
    }
    return text;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, row 1, column 2 is
// cell 82: its character is byte 164, its attribute byte 165.
uint8_t cell_character(size_t row, size_t column) {
    return screen_buffer()[2 * (row * machine.columns + column)];
}

uint8_t cell_attribute(size_t row, size_t column) {
    return screen_buffer()[2 * (row * machine.columns + column) + 1];
}

void draw_rows(const std::vector<std::string>& rows, uint8_t attribute) {
    for (size_t r = 0; r < machine.rows; ++r)
        for (size_t c = 0; c < machine.columns; ++c) {
            // Cells beyond a short or absent row become blanks; text beyond the screen's edges is
            // never reached.
            char ch = r < rows.size() && c < rows[r].size() ? rows[r][c] : ' ';
            store_cell(r * machine.columns + c, static_cast<uint8_t>(ch), attribute);
        }
}

void prepare_users_screen() {
    prepare_test_machine();
    // Drawing and placing the cursor come after the preparation, which resets the machine.
    draw_rows({USERS_ROW}, 0x07);
    machine.cursor_column = 1;
    machine.cursor_row = 5;
}

std::string display_header() {
    // The length is given, so a zero byte in the header would not end the string.
    return std::string(reinterpret_cast<const char*>(DISPLAY_HEADER), DISPLAY_HEADER_BYTES);
}

std::string display_file_with(const std::vector<uint8_t>& records) {
    return display_header() + std::string(records.begin(), records.end());
}

std::string display_file_cells(const std::string& file) {
    // The fill makes cells that no record draws recognisable. The view below writes straight into
    // this string, which must therefore hold 25 x 80 cells of two bytes.
    std::string cells(2 * DISPLAY_FILE_CELLS, '\x2A');
    ScreenView view{reinterpret_cast<uint8_t*>(cells.data()), 25, 80, nullptr};
    render_display_records(view, reinterpret_cast<const uint8_t*>(file.data()),
                           static_cast<int32_t>(file.size()), true);
    return cells;
}

// "AB" in attribute 07 gives the header followed by 41 07 42 07.
std::string display_file_of(const std::string& characters, uint8_t attribute) {
    std::string bytes = display_header();
    for (char c : characters) {
        bytes.push_back(c);
        bytes.push_back(static_cast<char>(attribute));
    }
    return bytes;
}

std::string repeat_bytes(const std::string& piece, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += piece;
    return bytes;
}

TempFolder::TempFolder() {
    // An array and not a literal pointer, because mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/vortanex-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    // getcwd allocates the buffer here, hence the free below. The working directory belongs to the
    // whole process, so nested folders must be destroyed in reverse order of their creation.
    char* here = ::getcwd(nullptr, 0);
    previous = here != nullptr ? here : "/";
    std::free(here);
    if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempFolder::~TempFolder() {
    // Goes back before removing the folder, so that the process is not left in a deleted
    // directory. A failure here or in the removal does not stop the destructor.
    if (::chdir(previous.c_str()) != 0) {
    }
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just as an empty file does; file_exists
// tells the two apart.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool file_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(folder);
    }
    // readdir promises no order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> event_log() {
    std::vector<std::string> lines;
    // Tones and delays keep their own value while the time is always in milliseconds: a SLEEP of 2
    // at 500 gives "sleep 2 s at 500 ms".
    for (const MachineEvent& event : test_run.events) {
        std::string at = " at " + std::to_string(event.at_ms) + " ms";
        switch (event.kind) {
        case MachineEvent::TONE_ON:
            lines.push_back("tone_on " + std::to_string(event.value) + at);
            break;
        case MachineEvent::TONE_OFF:
            lines.push_back("tone_off" + at);
            break;
        case MachineEvent::DELAY:
            lines.push_back("delay " + std::to_string(event.value) + " ms" + at);
            break;
        case MachineEvent::SLEEP:
            lines.push_back("sleep " + std::to_string(event.value) + " s" + at);
            break;
        }
    }
    return lines;
}

// On a non-blocking pipe this may stop early with errno EAGAIN; errno tells why only when the
// count is less than n.
size_t write_child_input(int fd, const char* bytes, size_t n) {
    // SIGPIPE blocked for this thread while it writes; one raised by a
    // write to a pipe with no reader is then taken off before it is unblocked.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    size_t written = 0;
    bool broken = false;
    while (written < n) {
        ssize_t done = ::write(fd, bytes + written, n - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EPIPE) broken = true;
        if (done <= 0) break;
        written += static_cast<size_t>(done);
    }
    // The signal calls below may change errno, which run_binary examines after the return.
    int saved_errno = errno;
    // If the caller already had SIGPIPE blocked, a pending one is left to the caller. The zero
    // timeout makes the wait return at once when none is pending.
    if (broken && !sigismember(&before, SIGPIPE)) {
        timespec no_wait{0, 0};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
    return written;
}

BinaryRun run_binary(const std::vector<std::string>& arguments, const std::string& input,
                     const std::string& folder) {
    int to_child[2];
    int from_child[2];
    int errors_from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0 || ::pipe(errors_from_child) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid(); // no controlling terminal: the program runs headless
        ::dup2(to_child[0], STDIN_FILENO);
        ::dup2(from_child[1], STDOUT_FILENO);
        ::dup2(errors_from_child[1], STDERR_FILENO);
        ::close(to_child[1]);
        ::close(from_child[0]);
        ::close(errors_from_child[0]);
        // Exit codes 126 and 127 mark a failed chdir and a failed exec. _exit leaves the test
        // runner's exit handlers and copied stdio buffers alone in the child.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        std::string binary = VORTANEX_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies(arguments);
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::close(errors_from_child[1]);
    // The input is fed as the child takes it, while both outputs are read as
    // they come, so that no pipe fills up; a child that ends before it has
    // read all of its input ends the feeding.
    int input_fd = to_child[1];
    size_t fed = 0;
    // Closing at once gives a child without input its end of file. Otherwise the pipe is made
    // non-blocking: a blocking write of a large input could wait on a child that is itself waiting
    // for its output to be read.
    if (input.empty()) {
        ::close(input_fd);
        input_fd = -1;
    } else {
        ::fcntl(input_fd, F_SETFL, ::fcntl(input_fd, F_GETFL) | O_NONBLOCK);
    }
    BinaryRun run;
    // poll skips negative descriptors, so setting fd to -1 retires an entry once its pipe is
    // closed.
    pollfd watched[3] = {
        {from_child[0], POLLIN, 0}, {errors_from_child[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
    std::string* into[2] = {&run.output, &run.errors};
    int open_outputs = 2;
    while (open_outputs > 0 || input_fd >= 0) {
        watched[2].fd = input_fd;
        if (::poll(watched, 3, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included: remaining bytes are still collected,
            // and a read of 0 then closes the pipe.
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            char chunk[4096];
            ssize_t got = ::read(watched[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                into[i]->append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(watched[i].fd);
                watched[i].fd = -1;
                --open_outputs;
            }
        }
        if (input_fd >= 0 && watched[2].revents != 0) {
            size_t done = write_child_input(input_fd, input.data() + fed, input.size() - fed);
            fed += done;
            // Nothing written for a reason other than a full pipe or an interruption, such as
            // EPIPE, means that the child takes no more.
            bool stuck = done == 0 && errno != EAGAIN && errno != EINTR;
            if (fed == input.size() || stuck || (watched[2].revents & (POLLERR | POLLHUP)) != 0) {
                ::close(input_fd);
                input_fd = -1;
            }
        }
    }
    // The child is waited for only after both outputs have ended; waiting earlier could hang on a
    // child blocked by a full pipe.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL (9) gives 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
