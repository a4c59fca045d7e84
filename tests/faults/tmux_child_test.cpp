// The tmux that the program asks for the pane it runs in, when it is not the
// tmux it should be: stand-ins named tmux, on a PATH that the test sets, that
// answer, write too much, write slowly, keep running, or lie in the current
// folder. The program waits for tmux three seconds in all, takes no
// more than a pane's worth of its output, never runs a tmux found through an
// empty or relative entry of PATH, starts it with its signals as a fresh
// process has them, and does not leave it running when it ends.
#include "support/test_machine.h"
#include "terminal_run.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char CANNOT_READ[] = "VORTANEX cannot read the screen of this terminal!";

// Writes a stand-in for tmux at `path`: it runs `first` whatever it is asked,
// answers the question for the pane's facts (the program's own terminal,
// 80 x 25, the cursor on row 3) and runs `capture` for the capture of the pane.
void write_fake_tmux(const std::string& path, const std::string& capture,
                     const std::string& first = "") {
    write_bytes(path, "#!/bin/sh\n"
                      "PATH=/usr/bin:/bin\n" +
                          first +
                          "\n"
                          "case $1 in\n"
                          "display-message) echo \"$TEST_TERMINAL 80 25 0 2\" ;;\n"
                          "capture-pane) " +
                          capture +
                          " ;;\n"
                          "esac\n");
    ::chmod(path.c_str(), 0755);
}

// How a run of `vortanex SCREEN shot.pvx` in tmux (as the environment says)
// ended, on a PATH of these entries.
struct ScreenRun {
    bool ended = false; // of itself, within 20 s
    int exit_code = -1;
    std::string sent; // what it sent to its terminal
};
ScreenRun run_screen_capture(const std::string& path) {
    Around around;
    around.environment = {{"PATH", path}, {"TMUX", "/tmp/no-such-tmux,1,0"}, {"TMUX_PANE", "%1"}};
    TerminalRun run;
    start_on_terminal(run, {"SCREEN", "shot.pvx"}, around);
    int status = 0;
    ScreenRun result;
    wait_until(run, &status, [] { return false; }); // to its end, 20 s at most
    result.ended = run.pid < 0;
    RunEnd end = signal_and_end(run, SIGKILL, status);
    result.exit_code = end.exit_code;
    result.sent = output_so_far(run);
    return result;
}

// Whether a process has ended (gone, or a zombie that nobody reaped yet).
bool process_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t after_name = line.rfind(')');
    return after_name != std::string::npos && line.compare(after_name, 3, ") Z") == 0;
}

// Waits until a process has ended (20 s at most).
bool wait_for_end(pid_t pid) {
    for (int i = 0; i < 20000 && !process_ended(pid); ++i)
        ::usleep(1000);
    return process_ended(pid);
}

// The process id that a stand-in wrote into a file; 0 until it has.
pid_t pid_in(const std::string& file) {
    std::ifstream in(file);
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
}

} // namespace

// A stand-in that answers: the pane is read from it. Found through an
// absolute entry of PATH after a relative one, it is the one that runs.
TEST(TmuxChild, AnAnswerIsReadFromTheFirstTmuxOnAnAbsoluteEntryOfPath) {
    TempFolder folder;
    ::mkdir("bin", 0755);
    write_fake_tmux(folder.file("bin/tmux"), "printf 'FAKE PANE\\n'");
    write_fake_tmux("tmux", "touch ran-from-the-current-folder");
    for (const std::string& path : {folder.file("bin"), ".:" + folder.file("bin"),
                                    ":" + folder.file("bin"), "bin:" + folder.file("bin")}) {
        ::unlink("shot.pvx");
        ScreenRun run = run_screen_capture(path);
        EXPECT_TRUE(run.ended) << path;
        EXPECT_EQ(run.exit_code, 0) << path;
        EXPECT_EQ(read_bytes("shot.pvx").substr(10, 8), "F\x07"
                                                        "A\x07"
                                                        "K\x07"
                                                        "E\x07")
            << path << ": the stand-in's pane is the screen";
        EXPECT_FALSE(file_exists("ran-from-the-current-folder")) << path;
    }
}

// Stand-ins that never give a whole answer, and PATHs on which the one tmux
// lies in the current folder: each run ends on its own, within the time
// that tmux is given, with the screen refused as unreadable.
TEST(TmuxChild, ATmuxThatGivesNoAnswerOrLiesInTheCurrentFolderIsNotWaitedForOrRun) {
    TempFolder folder;
    ::mkdir("bin", 0755);
    ::mkdir("empty", 0755);
    write_fake_tmux("tmux", "touch ran-from-the-current-folder; printf 'FAKE PANE\\n'");
    ::mkdir("current", 0755);
    write_fake_tmux("current/tmux", "touch ran-from-the-current-folder; printf 'FAKE PANE\\n'");
    const struct {
        const char* what;
        std::string capture; // the stand-in in bin/ does this for the capture
        std::string path;
    } cases[] = {
        // (64 MiB, far more than a pane's capture, and yet an amount that a
        // program without a cap would hold without harm to the machine.)
        {"a tmux that writes far more than a pane holds",
         "yes 'a line of a pane that never ends' | head -c 67108864", folder.file("bin")},
        {"a tmux that writes a byte a second for ever", "while printf x; do sleep 1; done",
         folder.file("bin")},
        {"a tmux that closes its output and runs on", "exec >&-; exec sleep 60",
         folder.file("bin")},
        {"PATH with an empty entry", "", ":" + folder.file("empty")},
        {"PATH with a relative entry", "", "current:" + folder.file("empty")},
        {"PATH of a dot", "", "."},
    };
    for (const auto& c : cases) {
        write_fake_tmux(folder.file("bin/tmux"), c.capture.empty() ? "true" : c.capture);
        ::unlink("shot.pvx");
        ScreenRun run = run_screen_capture(c.path);
        EXPECT_TRUE(run.ended) << c.what << ": the run hangs";
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_NE(run.sent.find(CANNOT_READ), std::string::npos) << c.what << ":\n" << run.sent;
        EXPECT_FALSE(file_exists("shot.pvx")) << c.what;
        EXPECT_FALSE(file_exists("ran-from-the-current-folder")) << c.what;
    }
}

// The stand-in's signals: none ignored or blocked that a fresh process would
// not have (the program itself ignores SIGPIPE and SIGXFSZ).
TEST(TmuxChild, TmuxStartsWithTheSignalsOfAFreshProcess) {
    TempFolder folder;
    // The masks as the stand-in's first act, with the shell's own commands,
    // so that it has them however slowly it is started.
    write_fake_tmux(
        folder.file("tmux"), "printf 'FAKE PANE\\n'",
        "while read -r key value; do case $key in SigIgn:|SigBlk:) echo \"$key $value\" ;; "
        "esac; done </proc/$$/status >>signals");
    ScreenRun run = run_screen_capture(folder.path);
    EXPECT_TRUE(run.ended);
    std::vector<std::string> masks;
    for (int i = 0; i < 20000 && masks.size() < 4; ++i) { // both lines, 20 s at most
        std::ifstream signals("signals");
        std::string word;
        masks.clear();
        while (signals >> word)
            masks.push_back(word);
        if (masks.size() < 4) ::usleep(1000);
    }
    ASSERT_GE(masks.size(), 4u) << "the stand-in did not run";
    for (size_t k = 0; k + 1 < 4; k += 2) {
        const std::string& name = masks[k];
        const std::string& mask = masks[k + 1];
        unsigned long long bits = std::stoull(mask, nullptr, 16);
        EXPECT_EQ(bits & (1ULL << (SIGPIPE - 1)), 0u) << name << " " << mask << ": SIGPIPE";
        EXPECT_EQ(bits & (1ULL << (SIGXFSZ - 1)), 0u) << name << " " << mask << ": SIGXFSZ";
        if (name == "SigBlk:") {
            EXPECT_EQ(bits, 0u) << mask;
        }
    }
}

// A program killed while tmux is slow to answer does not leave tmux behind.
// (The stand-in writes nothing, so that no broken pipe ends it, and ignores
// the hang-up that the end of the terminal's session sends.)
TEST(TmuxChild, TmuxEndsWithTheProgram) {
    TempFolder folder;
    write_fake_tmux(folder.file("tmux"), "trap '' HUP; echo $$ >tmux.pid; exec sleep 60");
    Around around;
    around.environment = {
        {"PATH", folder.path}, {"TMUX", "/tmp/no-such-tmux,1,0"}, {"TMUX_PANE", "%1"}};
    TerminalRun run;
    start_on_terminal(run, {"SCREEN", "shot.pvx"}, around);
    int status = 0;
    ASSERT_TRUE(wait_until(run, &status, [] { return pid_in("tmux.pid") > 0; }))
        << "the stand-in did not start";
    pid_t tmux = pid_in("tmux.pid");
    RunEnd end = signal_and_end(run, SIGKILL, status);
    EXPECT_EQ(end.ended_by, SIGKILL);
    bool ended = wait_for_end(tmux);
    EXPECT_TRUE(ended) << "tmux outlives the program";
    if (!ended) ::kill(tmux, SIGKILL);
}
