// Signals that reach the program while it waits on a terminal: at the key in
// show and help mode, in the hold of a conversion and in the pauses of a
// scrolling picture. Each must leave the terminal's settings as they were and
// every file as it was, with the target of a conversion already complete.
#include "support/test_machine.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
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
    std::thread drain; // keeps reading what the program draws, so it never blocks
};

// Starts the program on a new pseudo-terminal, in the current folder.
void start_on_terminal(TerminalRun& run, const std::vector<std::string>& arguments) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[128] = {};
    run.pid = ::forkpty(&run.master, name, nullptr, &size);
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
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
    int master = run.master;
    std::atomic<bool>* done = &run.done;
    run.drain = std::thread([master, done] {
        char chunk[4096];
        while (!*done && ::read(master, chunk, sizeof chunk) > 0) {
        }
    });
}

// The terminal's settings as the slave side has them.
bool read_settings(const std::string& slave, termios* settings) {
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    bool good = ::tcgetattr(fd, settings) == 0;
    ::close(fd);
    return good;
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
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const auto& w : waits) {
            std::string what = std::string(w.what) + ", " + strsignal(signal);
            ::unlink("out.pvx");
            TerminalRun run;
            start_on_terminal(run, w.arguments);
            termios before{};
            // The settings as the terminal had them before the program changed them
            // are those of a fresh terminal: read them from a second one.
            {
                int master = -1;
                int slave = -1;
                ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
                ASSERT_EQ(::tcgetattr(slave, &before), 0);
                ::close(master);
                ::close(slave);
            }
            bool waiting = false;
            bool ended = false;
            int status = 0;
            for (int i = 0; i < 20000 && !waiting && !ended; ++i) { // until it waits (20 s at most)
                waiting = is_wait(blocked_in(run.pid), w.sleeps);
                ended = !waiting && ::waitpid(run.pid, &status, WNOHANG) == run.pid;
                if (!waiting && !ended) ::usleep(1000);
            }
            EXPECT_TRUE(waiting) << what << ": the program waits";
            if (!ended) {
                ::kill(run.pid, signal);
                ::waitpid(run.pid, &status, 0);
            }
            // Read the settings once the program has ended but the terminal is still open.
            termios after{};
            EXPECT_TRUE(read_settings(run.slave_name, &after)) << what;
            int ended_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.done = true;
            ::close(run.master);
            run.drain.join();
            EXPECT_TRUE(ended_by == signal || exit_code != -1) << what;
            EXPECT_TRUE(same_settings(before, after)) << what << ": the terminal is given back";
            if (w.target != nullptr) {
                EXPECT_EQ(read_bytes(w.target).size(), 4010u)
                    << what << ": written before the hold";
            }
            EXPECT_EQ(read_bytes("pic.txt"), "@1F@a picture\r\n") << what;
        }
    }
}

} // namespace
