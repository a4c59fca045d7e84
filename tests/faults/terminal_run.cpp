// Runs of the real program on a pseudo-terminal of its own.
#include "terminal_run.h"

#include "fault_helpers.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

// The terminal's settings as the slave side has them.
bool read_settings(const std::string& slave, termios* settings) {
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process
    // itself.
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    bool good = ::tcgetattr(fd, settings) == 0;
    ::close(fd);
    return good;
}

// In the child, before the program starts: the process set up as `around` says.
void set_up_child(const Around& around) {
    faults::reset_signals();
    // An ignored signal stays ignored across execv, where a handler would not, so the program
    // inherits this. It follows the reset so that the reset cannot undo it.
    if (around.ignored_signal != 0) std::signal(around.ignored_signal, SIG_IGN);
    if (around.stdout_to_closed_pipe) {
        int gone[2];
        if (::pipe(gone) != 0) ::_exit(126);
        ::close(gone[0]);
        ::dup2(gone[1], STDOUT_FILENO);
        ::close(gone[1]);
    }
    ::setenv("TERM", "xterm", 1);
    // The terminal's name, for the stand-ins of tools that the program starts.
    const char* terminal = ::ttyname(STDIN_FILENO);
    // Standard input is still the terminal here, even when standard output has just been replaced
    // by the pipe.
    if (terminal != nullptr) ::setenv("TEST_TERMINAL", terminal, 1);
    for (const auto& [name, value] : around.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
}

} // namespace

TerminalRun::~TerminalRun() {
    // A pid of -1 means the child has already been reaped; passing -1 to kill would signal every
    // process it may reach.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    done = true;
    if (master >= 0) ::close(master);
    // Destroying a thread that is still joinable would terminate the whole test program.
    if (drain.joinable()) drain.join();
}

void start_on_terminal(TerminalRun& run, const std::vector<std::string>& arguments, Around around) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[128] = {};
    run.pid = ::forkpty(&run.master, name, nullptr, &size);
    // On failure this returns from this function only, so the caller goes on with pid at -1.
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        set_up_child(around);
        std::vector<std::string> words = {VORTANEX_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The pointers are taken once the list is complete, since growing it could move the
        // strings.
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    run.slave_name = name;
    run.drain = std::thread([&run] {
        char chunk[4096];
        ssize_t got;
        // The read blocks without the lock, so output_so_far can copy in the meantime. It fails or
        // gives 0 once every slave side is closed, which ends the loop.
        while (!run.done && (got = ::read(run.master, chunk, sizeof chunk)) > 0) {
            std::lock_guard<std::mutex> hold(run.output_lock);
            run.output.append(chunk, static_cast<size_t>(got));
        }
        run.drained = true;
    });
}

std::string output_so_far(TerminalRun& run) {
    std::lock_guard<std::mutex> hold(run.output_lock);
    return run.output;
}

// The status is filled in only when the program is found ended; pid then becomes -1, and
// signal_and_end must be given that status to decode.
bool wait_until(TerminalRun& run, int* status, const std::function<bool()>& holds) {
    for (int i = 0; i < 20000; ++i) {
        if (holds()) return true;
        if (::waitpid(run.pid, status, WNOHANG) == run.pid) {
            run.pid = -1;
            return false;
        }
        ::usleep(1000);
    }
    return false;
}

bool wait_for_output(TerminalRun& run, const std::function<bool(const std::string&)>& holds) {
    for (int i = 0; i < 30000; ++i) {
        if (holds(output_so_far(run))) return true;
        ::usleep(1000);
    }
    // One last look, for output that came during the final sleep.
    return holds(output_so_far(run));
}

termios fresh_settings() {
    termios settings{};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &settings);
        ::close(master);
        ::close(slave);
    }
    // If no terminal could be opened, these are all zero.
    return settings;
}

RunEnd signal_and_end(TerminalRun& run, int signal, int status) {
    // With signal 0, kill delivers nothing and this simply waits for the exit. A run that outlasts
    // the wait reports SIGKILL in ended_by, not the signal asked for.
    if (run.pid > 0) {
        ::kill(run.pid, signal);
        bool ended = false;
        for (int i = 0; i < 20000 && !ended; ++i) { // 20 s at most, then it is killed
            ended = ::waitpid(run.pid, &status, WNOHANG) == run.pid;
            if (!ended) ::usleep(1000);
        }
        if (!ended) {
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &status, 0);
        }
    }
    // What the program wrote last is read before the terminal is closed: its
    // reader ends once the program's side is closed (10 s at most, for a
    // process that the program left holding it).
    for (int i = 0; i < 10000 && !run.drained; ++i)
        ::usleep(1000);
    RunEnd end;
    // The slave can be opened by name only while the master is open, so this comes before the
    // close.
    end.settings_read = read_settings(run.slave_name, &end.settings);
    // A death by SIGINT gives ended_by 2 and exit_code -1; a plain exit with 1 gives 0 and 1.
    end.ended_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.pid = -1;
    run.done = true;
    ::close(run.master);
    // With master and pid at -1 and the reader joined, the destructor finds nothing left to do.
    run.master = -1;
    run.drain.join();
    return end;
}

bool same_settings(const termios& a, const termios& b) {
    // The control modes (c_cflag) and line speeds are not compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
