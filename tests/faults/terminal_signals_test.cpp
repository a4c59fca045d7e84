// Signals that reach the program while it waits on a terminal: at the key in
// show and help mode, in the hold of a conversion and in the pauses of a
// scrolling picture. Each must leave the terminal's settings as they were and
// every file as it was, with the target of a conversion already complete.
#include "fault_helpers.h"
#include "support/test_machine.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

// The system call a process is blocked in, by number, or -1 while it runs.
long blocked_in(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    syscall >> number;
    if (number.empty() || number == "running") return -1;
    try {
        return std::stol(number);
    } catch (...) {
        return -1;
    }
}

// System calls in which the program waits: reads and polls of the keyboard,
// and sleeps.
bool is_wait(long number, bool want_sleep) {
    const long sleeps[] = {35, 230};          // nanosleep, clock_nanosleep
    const long keys[] = {0, 7, 23, 270, 271}; // read, poll, select, pselect6, ppoll
    for (long n : want_sleep ? std::vector<long>(std::begin(sleeps), std::end(sleeps))
                             : std::vector<long>(std::begin(keys), std::end(keys)))
        if (n == number) return true;
    return false;
}

// A run of the program on a terminal of its own.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
    std::string slave_name;
    std::atomic<bool> done{false};
    std::mutex output_lock;
    std::string output; // all the program sent to the terminal
    std::thread drain;  // keeps reading it, so that the program never blocks
    ~TerminalRun() {    // a test that stops early still ends the program and the reader
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        done = true;
        if (master >= 0) ::close(master);
        if (drain.joinable()) drain.join();
    }
};

// How the program's process is set up besides its terminal.
struct Around {
    bool stdout_to_closed_pipe = false; // standard output a pipe whose reader is gone (| true)
    int ignored_signal = 0;             // a signal ignored from the start (nohup)
};

// Starts the program on a new pseudo-terminal, in the current folder.
void start_on_terminal(TerminalRun& run, const std::vector<std::string>& arguments,
                       Around around = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[128] = {};
    run.pid = ::forkpty(&run.master, name, nullptr, &size);
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        faults::reset_signals();
        if (around.ignored_signal != 0) std::signal(around.ignored_signal, SIG_IGN);
        if (around.stdout_to_closed_pipe) {
            int gone[2];
            if (::pipe(gone) != 0) ::_exit(126);
            ::close(gone[0]);
            ::dup2(gone[1], STDOUT_FILENO);
            ::close(gone[1]);
        }
        std::vector<std::string> words = {VORTANEX_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::setenv("TERM", "xterm", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    run.slave_name = name;
    run.drain = std::thread([&run] {
        char chunk[4096];
        ssize_t got;
        while (!run.done && (got = ::read(run.master, chunk, sizeof chunk)) > 0) {
            std::lock_guard<std::mutex> hold(run.output_lock);
            run.output.append(chunk, static_cast<size_t>(got));
        }
    });
}

// What the program has sent to its terminal so far.
std::string output_so_far(TerminalRun& run) {
    std::lock_guard<std::mutex> hold(run.output_lock);
    return run.output;
}

// Waits until the condition holds or the program ends (20 s at most); gives
// whether the condition held while the program still ran.
template <typename Condition> bool wait_until(TerminalRun& run, int* status, Condition holds) {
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

// How a signalled run ended: the signal that ended it, its exit code, and the
// terminal's settings afterwards (read while the terminal is still open).
struct RunEnd {
    int ended_by = 0;
    int exit_code = -1;
    bool settings_read = false;
    termios settings{};
};

// Sends a signal to the program (unless it has ended) and waits for its end.
RunEnd signal_and_end(TerminalRun& run, int signal, int status);

// The settings of a terminal that no program has changed.
termios fresh_settings() {
    termios settings{};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &settings);
        ::close(master);
        ::close(slave);
    }
    return settings;
}

// The terminal's settings as the slave side has them.
bool read_settings(const std::string& slave, termios* settings) {
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    bool good = ::tcgetattr(fd, settings) == 0;
    ::close(fd);
    return good;
}

RunEnd signal_and_end(TerminalRun& run, int signal, int status) {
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
    RunEnd end;
    end.settings_read = read_settings(run.slave_name, &end.settings);
    end.ended_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.pid = -1;
    run.done = true;
    ::close(run.master);
    run.master = -1;
    run.drain.join();
    return end;
}

// True when two terminal settings agree in what a program changes.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A colour-code text of many lines, which scrolls with a pause per line.
std::string scrolling_text() {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "@1E@a line that scrolls\r\n";
    return text;
}

TEST(TerminalSignals, EachSignalAtEachWait) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    write_bytes("long.txt", scrolling_text());
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool sleeps; // the wait is a sleep (hold, pause), not the key
        const char* target;
    } waits[] = {
        {"the key in show mode", {"pic.txt", "/c"}, false, nullptr},
        {"the key in help mode", {}, false, nullptr},
        {"the hold of a conversion", {"pic.txt", "out.pvx"}, true, "out.pvx"},
        {"a scroll pause", {"long.txt", "/c"}, true, nullptr},
    };
    const termios before = fresh_settings();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const auto& w : waits) {
            std::string what = std::string(w.what) + ", " + strsignal(signal);
            ::unlink("out.pvx");
            TerminalRun run;
            start_on_terminal(run, w.arguments);
            int status = 0;
            // The wait proper: the program has taken the screen over and sleeps or polls.
            bool waiting = wait_until(run, &status, [&] {
                return output_so_far(run).find("\x1b[?1049h") != std::string::npos &&
                       is_wait(blocked_in(run.pid), w.sleeps);
            });
            EXPECT_TRUE(waiting) << what << ": the program waits";
            RunEnd end = signal_and_end(run, signal, status);
            EXPECT_EQ(end.ended_by, signal) << what << ": the signal ends the program";
            EXPECT_TRUE(end.settings_read) << what;
            EXPECT_TRUE(same_settings(before, end.settings))
                << what << ": the terminal is given back";
            EXPECT_NE(output_so_far(run).rfind("\x1b[?1049l"), std::string::npos)
                << what << ": the normal screen is back";
            if (w.target != nullptr) {
                EXPECT_EQ(read_bytes(w.target).size(), 4010u)
                    << what << ": written before the hold";
            }
            EXPECT_EQ(read_bytes("pic.txt"), "@1F@a picture\r\n") << what;
        }
    }
}

// Every catchable signal that would end the program, at the key in show mode
// with the screen taken over: the terminal's settings and its normal screen
// come back before the signal ends the program.
TEST(TerminalSignals, EveryEndingSignalGivesTheTerminalBack) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    const termios before = fresh_settings();
    for (int signal : {SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                       SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMIN + 5}) {
        std::string what = strsignal(signal);
        TerminalRun run;
        start_on_terminal(run, {"pic.txt", "/c"});
        int status = 0;
        bool waiting = wait_until(run, &status, [&] {
            return output_so_far(run).find("\x1b[?1049h") != std::string::npos &&
                   is_wait(blocked_in(run.pid), false);
        });
        EXPECT_TRUE(waiting) << what << ": the program waits";
        RunEnd end = signal_and_end(run, signal, status);
        EXPECT_EQ(end.ended_by, signal) << what << ": the signal ends the program";
        EXPECT_TRUE(end.settings_read && same_settings(before, end.settings))
            << what << ": the terminal's settings are back";
        EXPECT_NE(output_so_far(run).rfind("\x1b[?1049l"), std::string::npos)
            << what << ": the normal screen is back";
    }
}

// With standard output a pipe whose reader has gone (vortanex ... | true), a
// message cannot be written: SIGPIPE is ignored, so the write fails, the run
// ends as it would have, and the terminal is given back.
TEST(TerminalSignals, AMessageToAClosedPipeDoesNotEndTheProgram) {
    TempFolder folder;
    write_bytes("long.txt",
                repeat_bytes("@1E@a line that scrolls\r\n", 30)); // taken over at a scroll
    const termios before = fresh_settings();
    TerminalRun run;
    Around around;
    around.stdout_to_closed_pipe = true;
    start_on_terminal(run, {"long.txt", "nodir/x.txt"}, around);
    int status = 0;
    wait_until(run, &status, [] { return false; }); // to its end
    RunEnd end = signal_and_end(run, 0, status);
    EXPECT_EQ(end.ended_by, 0) << "ended by " << strsignal(end.ended_by);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_TRUE(end.settings_read && same_settings(before, end.settings));
    EXPECT_NE(output_so_far(run).rfind("\x1b[?1049l"), std::string::npos);
}

// A signal ignored when the program starts stays ignored: under nohup, a
// hang-up leaves the run going, and its key ends it as usual.
TEST(TerminalSignals, ASignalIgnoredAtStartStaysIgnored) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    TerminalRun run;
    Around around;
    around.ignored_signal = SIGHUP;
    start_on_terminal(run, {"pic.txt", "/c"}, around);
    int status = 0;
    bool waiting = wait_until(run, &status, [&] {
        return output_so_far(run).find("\x1b[?1049h") != std::string::npos &&
               is_wait(blocked_in(run.pid), false);
    });
    ASSERT_TRUE(waiting);
    ::kill(run.pid, SIGHUP);
    ::usleep(100000);
    EXPECT_EQ(::waitpid(run.pid, &status, WNOHANG), 0) << "the hang-up ended the program";
    ASSERT_EQ(::write(run.master, "k", 1), 1);
    RunEnd end = signal_and_end(run, 0, status);
    EXPECT_EQ(end.ended_by, 0);
    EXPECT_EQ(end.exit_code, 0);
}

// Names that carry control sequences, in every message that prints a name:
// not one of their control bytes reaches the terminal, before the screen is
// taken over or after it is given back, on standard output or standard error.
TEST(TerminalNames, NoControlByteOfANameReachesTheTerminal) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    // (The program's painter moves the cursor with H, never with f.)
    const std::string hostile = "\x1b]2;PWNED\a\x1b[2J\x1b[3;7f\x9b"
                                "31m";
    ASSERT_EQ(::symlink("/dev/full", ("full" + hostile + ".pvx").c_str()), 0);
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a refused name", {"x" + hostile + ".exe", "/c"}},
        {"a display-file target that cannot be created",
         {"pic.txt", "/nonexistent/" + hostile + ".pvx"}},
        {"a colour-code text target that cannot be created",
         {"pic.txt", "/nonexistent/" + hostile + ".txt"}},
        {"a target that cannot be written", {"pic.txt", "full" + hostile + ".pvx"}},
        {"a source that cannot be opened", {hostile + ".txt", "/c"}},
    };
    for (const auto& c : cases) {
        TerminalRun run;
        start_on_terminal(run, c.arguments);
        int status = 0;
        wait_until(run, &status, [] { return false; }); // to its end
        RunEnd end = signal_and_end(run, 0, status);
        std::string sent = output_so_far(run);
        EXPECT_EQ(end.exit_code, 1) << c.what;
        EXPECT_EQ(sent.find("\x1b]"), std::string::npos) << c.what << ": a title was set";
        EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos) << c.what << ": the screen was cleared";
        EXPECT_EQ(sent.find("\x1b[3;7f"), std::string::npos) << c.what << ": the cursor was moved";
        EXPECT_EQ(sent.find("\x9b"), std::string::npos) << c.what;
        EXPECT_NE(sent.find("PWNED"), std::string::npos) << c.what << ": the name is not shown";
        if (std::string(c.what) == "a refused name") {
            EXPECT_EQ(sent.find("\x1b[?1049h"), std::string::npos)
                << c.what << ": the refusal took the screen over";
        }
    }
}

// At start-up the program asks the terminal where its cursor stands and waits
// a moment for the answer, with echo and line editing off. A signal in that
// wait must give the terminal its settings back too.
TEST(TerminalSignals, ASignalWhileTheTerminalIsAskedWhereItsCursorIs) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    const termios before = fresh_settings();
    bool signalled_in_the_question = false;
    // The program waits up to half a second; tries until the signal lands in it.
    for (int attempt = 0; attempt < 5 && !signalled_in_the_question; ++attempt) {
        TerminalRun run;
        start_on_terminal(run, {"pic.txt", "/c"});
        int status = 0;
        bool asked = wait_until(
            run, &status, [&] { return output_so_far(run).find("\x1b[6n") != std::string::npos; });
        ASSERT_TRUE(asked) << "the program asks for the cursor position";
        RunEnd end = signal_and_end(run, SIGINT, status);
        if (output_so_far(run).find("\x1b[?1049h") != std::string::npos) continue; // too late
        signalled_in_the_question = true;
        EXPECT_EQ(end.ended_by, SIGINT);
        EXPECT_TRUE(end.settings_read);
        EXPECT_TRUE(same_settings(before, end.settings))
            << "echo and line editing are back (local modes " << std::hex << end.settings.c_lflag
            << ", before " << before.c_lflag << ")";
    }
    EXPECT_TRUE(signalled_in_the_question);
}

} // namespace
