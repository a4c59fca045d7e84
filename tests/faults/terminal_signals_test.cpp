// Signals that reach the program while it waits on a terminal: at the key in
// show and help mode and in the viewer, in the hold of a conversion, in the
// pauses of a scrolling picture and in the viewer's playback. Each must leave the terminal's
// settings as they were and every file as it was, with the target of a conversion already complete.
#include "fault_helpers.h"
#include "support/test_machine.h"
#include "terminal_run.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
        {"a key in the viewer", {"--view", "pic.txt", "long.txt"}, false, nullptr},
        {"a playback in the viewer", {"--view", "--baud", "300", "long.txt"}, false, nullptr},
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
            if (!w.arguments.empty() && w.arguments[0] == "--view") {
                EXPECT_NE(output_so_far(run).rfind("\x1b[?1000l"), std::string::npos)
                    << what << ": the mouse reports are off";
            }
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
