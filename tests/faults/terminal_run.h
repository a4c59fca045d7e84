// Runs of the real program on a pseudo-terminal of its own, for the tests
// that need a controlling terminal: what the program sends to it, waits on
// the run, the signal that ends it and the terminal's settings afterwards.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

// A run of the program on a terminal of its own.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
    std::string slave_name;
    std::atomic<bool> done{false};
    std::atomic<bool> drained{false}; // the reader met the terminal's end (every slave closed)
    std::mutex output_lock;
    std::string output; // all the program sent to the terminal
    std::thread drain;  // keeps reading it, so that the program never blocks
    TerminalRun() = default;
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;
    ~TerminalRun(); // a test that stops early still ends the program and the reader
};

// How the program's process is set up besides its terminal.
struct Around {
    bool stdout_to_closed_pipe = false; // standard output a pipe whose reader is gone (| true)
    int ignored_signal = 0;             // a signal ignored from the start (nohup)
    std::vector<std::pair<std::string, std::string>> environment = {}; // variables set
};

// Starts the program on a new pseudo-terminal of 80 x 25, in the current
// folder; the terminal's name is in the environment as TEST_TERMINAL.
void start_on_terminal(TerminalRun& run, const std::vector<std::string>& arguments,
                       Around around = {});
// What the program has sent to its terminal so far.
std::string output_so_far(TerminalRun& run);
// Waits until the condition holds or the program ends (20 s at most); gives
// whether the condition held while the program still ran.
bool wait_until(TerminalRun& run, int* status, const std::function<bool()>& holds);
// Waits until what the program has sent to its terminal meets a condition
// (30 s at most), whether or not the program has ended: the last bytes of a
// program that ended may still be on their way through the pseudo-terminal.
// Gives whether it came.
bool wait_for_output(TerminalRun& run, const std::function<bool(const std::string&)>& holds);

// How a signalled run ended: the signal that ended it, its exit code, and the
// terminal's settings afterwards (read while the terminal is still open).
struct RunEnd {
    int ended_by = 0;
    int exit_code = -1;
    bool settings_read = false;
    termios settings{};
};

// Sends a signal to the program (unless it has ended, or the signal is 0) and
// waits for its end (20 s at most, then it is killed).
RunEnd signal_and_end(TerminalRun& run, int signal, int status);
// The settings of a terminal that no program has changed.
termios fresh_settings();
// True when two terminal settings agree in what a program changes.
bool same_settings(const termios& a, const termios& b);
