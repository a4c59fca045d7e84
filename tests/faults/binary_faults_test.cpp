// Faults met for real by the built program: sources that are folders, FIFOs,
// devices, sockets, link loops or files that change size; targets on a full
// device, under a file-size limit or in a folder that cannot be written; and
// signals while the program waits.
#include "fault_helpers.h"
#include "support/test_machine.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

using faults::reset_signals;

// What an earlier run may have left: colour-code text, which a display-file or
// colour-code text target replaces without --force.
const std::string OLDER_TARGET = "@07@an older target\r\n";

// How the program is started.
struct Launch {
    std::vector<std::string> arguments;
    std::string shell_limits; // run through sh with these commands first (ulimit)
    bool as_nobody = false;   // drop to the unprivileged user first
};

// A started program: its process and the pipes to and from it.
struct Running {
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;
};

// Starts the program without a controlling terminal, in the current folder.
// (Its signals start at their default actions: a test run in the background
// of a shell would hand it SIGINT ignored.)
Running launch(const Launch& how) {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        reset_signals();
        ::dup2(to_child[0], STDIN_FILENO);
        ::dup2(from_child[1], STDOUT_FILENO);
        int quiet =
            ::open("/dev/null", O_WRONLY); // the lines on standard error are not checked here
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        ::close(to_child[1]);
        ::close(from_child[0]);
        if (how.as_nobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
        std::vector<std::string> words;
        if (!how.shell_limits.empty())
            words = {"/bin/sh", "-c", how.shell_limits + "; exec \"$0\" \"$@\"", VORTANEX_BINARY};
        else
            words = {VORTANEX_BINARY};
        words.insert(words.end(), how.arguments.begin(), how.arguments.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    return Running{pid, to_child[1], from_child[0]};
}

// The end of a run: its exit code (128 + the signal when a signal ended it).
struct Ended {
    int exit_code = -1;
    int signal = 0;
    std::string output;
};

// Reads what the program printed, up to the end of its output.
std::string read_output(Running& running) {
    std::string output;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(running.from_child, chunk, sizeof chunk)) > 0)
        output.append(chunk, static_cast<size_t>(got));
    ::close(running.from_child);
    return output;
}

// The end of a run from its wait status.
Ended ended_with(int status, std::string output) {
    Ended ended;
    ended.output = std::move(output);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

// Gives the program its keys, closes its input and waits for its end. The
// program may have ended already (a conversion reads no key): then the keys
// are not taken, and nothing else happens.
Ended finish(Running& running, const std::string& keys = "") {
    write_child_input(running.to_child, keys.data(), keys.size());
    ::close(running.to_child);
    std::string output = read_output(running);
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    return ended_with(status, output);
}

// Sends a signal and waits for the end, with the program's input still open
// (so that it cannot take the end of its input for a key).
Ended finish_by_signal(Running& running, int signal) {
    ::kill(running.pid, signal);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 20000 && !ended; ++i) { // 20 s at most, then it is killed
        ended = ::waitpid(running.pid, &status, WNOHANG) == running.pid;
        if (!ended) ::usleep(1000);
    }
    if (!ended) {
        ::kill(running.pid, SIGKILL);
        ::waitpid(running.pid, &status, 0);
    }
    ::close(running.to_child);
    return ended_with(status, read_output(running));
}

// How to start the program with these arguments, limits and user.
Launch launch_of(std::vector<std::string> arguments, std::string shell_limits = "",
                 bool as_nobody = false) {
    Launch how;
    how.arguments = std::move(arguments);
    how.shell_limits = std::move(shell_limits);
    how.as_nobody = as_nobody;
    return how;
}

// Runs the program to its end with a key waiting.
Ended run(const Launch& how) {
    Running running = launch(how);
    return finish(running, "k");
}

// Runs the program with these arguments to its end, a key waiting.
Ended run(std::vector<std::string> arguments) {
    return run(launch_of(std::move(arguments)));
}

// A colour-code text that fills the screen: 25 rows of text in changing colours.
std::string full_screen_text() {
    std::string text;
    for (int row = 0; row < 25; ++row) {
        char line[96];
        std::snprintf(line, sizeof line, "@%02X@row %02d of a picture that fills the screen\r\n",
                      0x10 + row, row);
        text += line;
    }
    return text;
}

const std::string NO_SUCH_FILE = "\nVORTANEX was unable to open the input file!\n";
const std::string DENIED = "VORTANEX reports permission denied!\n";
const std::string UNKNOWN = "\nVORTANEX reports the dreaded UNKNOWN ERROR!\n";
const std::string NO_DEVICE = "\nVORTANEX reports invalid drive specified!\n";
const std::string SHOW_NO_MEMORY = "\nVORTANEX reports error allocating memory!";
const std::string WOOF = "\nWOOF!  Can't open that puppy!";

// Makes a UNIX socket file at a path.
void make_socket_file(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A key sent to a program that has already ended (a conversion reads none)
// is not taken; the write's broken pipe must not end the test program.
TEST(BinaryRuns, AKeyForAProgramThatHasEndedIsNotTaken) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    Running running = launch(launch_of({"pic.txt", "out.pvx"}));
    siginfo_t info{};
    // Waits for the end without reaping, so that the pipe's reader is gone.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(running.pid), &info, WEXITED | WNOWAIT), 0);
    Ended ended = finish(running, "k");
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(read_bytes("out.pvx").size(), 4010u);
    BinaryRun fed = run_binary({"pic.txt", "again.pvx"}, std::string(1 << 20, 'k'), folder.path);
    EXPECT_EQ(fed.exit_code, 0) << "a megabyte of keys for a program that reads none";
}

TEST(BinarySourceFaults, SourcesThatAreNotPlainFiles) {
    TempFolder folder;
    ASSERT_EQ(::mkdir("a_folder", 0755), 0);
    ASSERT_EQ(::mkdir("folder.pvx", 0755), 0);
    ASSERT_EQ(::symlink("loop", "loop"), 0);
    ASSERT_EQ(::symlink("/dev/zero", "zero.pvx"), 0);
    make_socket_file(folder.file("socket"));
    std::string long_name(300, 'n');
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string output;
    } cases[] = {
        {{"a_folder", "/c"}, 1, DENIED},
        {{"a_folder", "out.txt"}, 1, DENIED},
        {{"folder.pvx", "out.txt"}, 1, WOOF},
        {{"missing/pic.txt", "/c"}, 1, NO_SUCH_FILE},
        {{"loop", "/c"}, 1, UNKNOWN},
        {{"loop", "out.txt"}, 1, UNKNOWN},
        {{long_name, "/m"}, 1, UNKNOWN},
        {{"socket", "/c"}, 1, NO_DEVICE},
        {{"socket", "out.txt"}, 1, NO_DEVICE},
        // Devices are read to their end: an empty one gets no buffer; one
        // that never ends is a text too large to be shown.
        {{"/dev/null", "/c"}, 1, SHOW_NO_MEMORY},
        {{"/dev/zero", "/m"}, 1, "\nVORTANEX reports your file is too large!\n"},
        {{"zero.pvx", "out.txt"}, 1, "\nVORTANEX reports a memory allocation error!\n"},
        {{"/dev/zero", "out.txt"}, 1, "\nVORTANEX reports your file is too large!\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> before = folder_entries();
        Ended ended = run(c.arguments);
        std::string what = c.arguments[0] + " " + c.arguments[1];
        EXPECT_EQ(ended.exit_code, c.exit_code) << what;
        EXPECT_EQ(ended.output, c.output) << what;
        EXPECT_EQ(folder_entries(), before) << what << ": nothing is left on disk";
    }
}

TEST(BinarySourceFaults, AnEmptyDeviceConvertsAsAnEmptyText) {
    TempFolder folder;
    Ended ended = run({"/dev/null", "out.pvx"});
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.output, "");
    EXPECT_EQ(read_bytes("out.pvx"), display_file_of(std::string(2000, ' '), 0x0F))
        << "the cleared screen";
}

// True once the process waits in poll() (x86-64: poll or ppoll).
bool waits_for_input(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    syscall >> number;
    return number == "7" || number == "271";
}

// A FIFO is read to its end, as a file is read whole, however late its
// writer comes: the program waits for it.
TEST(BinarySourceFaults, AFifoIsReadWholeOnceItsWriterComes) {
    TempFolder folder;
    const std::string text = "@1F@AB\r\n";
    const std::string display = display_file_of("A", 0x1F);
    write_bytes("pic.txt", text);
    write_bytes("pic.pvx", display);
    ASSERT_EQ(run({"pic.txt", "from_file.txt"}).exit_code, 0);
    ASSERT_EQ(run({"pic.pvx", "from_display.txt"}).exit_code, 0);
    const struct {
        const char* fifo;
        std::string written;
        std::string target;
        const char* like; // the target of the same bytes from a file
    } cases[] = {
        {"fifo", text, "out.txt", "from_file.txt"},
        {"fifo.pvx", display, "out.txt", "from_display.txt"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::mkfifo(c.fifo, 0644), 0);
        Running running = launch(launch_of({c.fifo, c.target}));
        // The FIFO can be opened for writing once the program has opened it
        // (20 s at most); the bytes come once it waits for them.
        int writer = -1;
        for (int i = 0; i < 20000 && writer < 0; ++i) {
            writer = ::open(c.fifo, O_WRONLY | O_NONBLOCK);
            if (writer < 0) ::usleep(1000);
        }
        ASSERT_GE(writer, 0) << c.fifo << ": the program never opened it";
        ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) & ~O_NONBLOCK);
        bool waiting = false;
        for (int i = 0; i < 20000 && !waiting; ++i) { // 20 s at most
            waiting = waits_for_input(running.pid);
            if (!waiting) ::usleep(1000);
        }
        EXPECT_TRUE(waiting) << c.fifo;
        ASSERT_EQ(write_child_input(writer, c.written.data(), c.written.size()), c.written.size());
        ::close(writer);
        Ended ended = finish(running);
        EXPECT_EQ(ended.exit_code, 0) << c.fifo;
        EXPECT_EQ(ended.output, "") << c.fifo;
        EXPECT_EQ(read_bytes(c.target), read_bytes(c.like)) << c.fifo;
        ::unlink(c.target.c_str());
    }
}

TEST(BinarySourceFaults, AFileReadShorterThanItsLengthDrawsOnlyWhatWasRead) {
    // Attributes of the kernel's report their size as a page, and read shorter.
    const char* source = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat info {};
    if (::stat(source, &info) != 0) GTEST_SKIP() << "no " << source;
    std::string content = read_bytes(source);
    ASSERT_LT(content.size(), static_cast<size_t>(info.st_size));
    TempFolder folder;
    Ended ended = run({source, "out.pvx"});
    EXPECT_EQ(ended.exit_code, 0);
    std::string written = read_bytes("out.pvx");
    ASSERT_EQ(written.size(), 4010u);
    // Not colour-code text: the text read (the file is shorter than its length,
    // so its last byte is read too) is drawn by the console, and nothing
    // reaches standard output.
    EXPECT_EQ(ended.output, "");
    std::string shown;
    for (size_t i = 10; i < written.size(); i += 2)
        shown.push_back(written[i]);
    std::string line = content.substr(0, content.find('\n'));
    EXPECT_EQ(shown.substr(0, 80), line + std::string(80 - line.size(), ' '));
    EXPECT_EQ(shown.substr(80), std::string(1920, ' '));

    EXPECT_EQ(run({source, "/c"}).exit_code, 0);
}

TEST(BinarySourceFaults, AFileThatChangesSizeWhileItIsRead) {
    TempFolder folder;
    std::string big = display_file_of(std::string(2000, 'X'), 0x1E);
    write_bytes("pic.pvx", big);
    write_bytes("pic.txt", full_screen_text());
    std::atomic<bool> stop{false};
    // Another program keeps rewriting both files at other lengths.
    std::thread rewriter([&] {
        for (unsigned i = 0; !stop; ++i) {
            size_t cut = (i * 397) % big.size();
            int fd = ::open("pic.pvx", O_WRONLY | O_TRUNC);
            if (fd >= 0) {
                if (::write(fd, big.data(), (i & 1) ? big.size() : cut) < 0) {
                }
                ::close(fd);
            }
            std::string text = full_screen_text();
            fd = ::open("pic.txt", O_WRONLY | O_TRUNC);
            if (fd >= 0) {
                if (::write(fd, text.data(), (i & 1) ? text.size() : cut % text.size()) < 0) {
                }
                ::close(fd);
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        const char* source = (i & 1) ? "pic.pvx" : "pic.txt";
        const char* target = (i & 2) ? "out.pvx" : "out.txt";
        Ended show = run({source, "/c"});
        EXPECT_TRUE(show.exit_code == 0 || show.exit_code == 1) << show.exit_code;
        Ended convert = run({source, target});
        EXPECT_TRUE(convert.exit_code == 0 || convert.exit_code == 1) << convert.exit_code;
        if (convert.exit_code == 0 && std::string(target) == "out.pvx" && (i & 1) == 0) {
            EXPECT_EQ(read_bytes(target).size(), 4010u);
        }
        if (convert.exit_code == 0 && (i & 1) == 1 && file_exists(target)) {
            // A display file's screen goes out as a display file to a .PVX name,
            // as colour-code text to any other.
            EXPECT_EQ(read_bytes(target)[0], (i & 2) ? '\xEA' : '@') << target;
        }
        ::unlink(target);
    }
    stop = true;
    rewriter.join();
}

TEST(BinarySourceFaults, AFileThatCannotBeReadByTheUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    write_bytes("locked.txt", "@1F@secret");
    write_bytes("locked.pvx", display_file_of("AB", 0x1F));
    ASSERT_EQ(::chmod("locked.txt", 0), 0);
    ASSERT_EQ(::chmod("locked.pvx", 0), 0);
    EXPECT_EQ(run(launch_of({"locked.txt", "/c"}, "", true)).output, DENIED);
    Ended ended = run(launch_of({"locked.txt", "out.txt"}, "", true));
    EXPECT_EQ(ended.exit_code, 1);
    EXPECT_EQ(ended.output, DENIED);
    EXPECT_EQ(run(launch_of({"locked.pvx", "out.txt"}, "", true)).output, WOOF);
    EXPECT_FALSE(file_exists("out.txt"));
}

// Write failures: each writer on a full device, under a file-size limit, and
// where the target cannot be created.
struct WriteCase {
    const char* what;
    Launch how;
    const char* target; // checked afterwards; null for a device
    bool older_target;  // an older target is there first
    std::string output; // what the program prints
};

TEST(BinaryWriteFaults, EachWriterFailsWithoutLosingAFile) {
    TempFolder folder;
    write_bytes("pic.txt", full_screen_text());
    ASSERT_EQ(::symlink("/dev/full", "full.pvx"), 0);
    ASSERT_EQ(::mkdir("folder.txt", 0755), 0);
    ASSERT_EQ(::mkdir("folder.pvx", 0755), 0);
    const std::string unable = "\nVORTANEX was unable to write output file ";
    const WriteCase cases[] = {
        {"display file to /dev/full", launch_of({"pic.txt", "full.pvx"}), nullptr, false,
         unable + "FULL.PVX!\n"},
        {"colour-code text to /dev/full", launch_of({"pic.txt", "/dev/full"}), nullptr, false,
         unable + "/DEV/FULL!\n"},
        {"the start-up screen as colour-code text to /dev/full", launch_of({"SCREEN", "/dev/full"}),
         nullptr, false, unable + "/DEV/FULL!\n"},
        {"display file over ulimit -f", launch_of({"pic.txt", "out.pvx"}, "ulimit -f 1"), "out.pvx",
         false, unable + "OUT.PVX!\n"},
        {"display file over ulimit -f, older target",
         launch_of({"pic.txt", "out.pvx"}, "ulimit -f 1"), "out.pvx", true, unable + "OUT.PVX!\n"},
        {"colour-code text over ulimit -f", launch_of({"pic.txt", "out.txt"}, "ulimit -f 1"),
         "out.txt", false, unable + "OUT.TXT!\n"},
        {"colour-code text over ulimit -f, older target",
         launch_of({"pic.txt", "out.txt"}, "ulimit -f 1"), "out.txt", true, unable + "OUT.TXT!\n"},
        {"display file onto a folder", launch_of({"pic.txt", "folder.pvx"}), nullptr, false,
         "\nUnable to open output file FOLDER.PVX!"},
        {"colour-code text onto a folder", launch_of({"pic.txt", "folder.txt"}), nullptr, false,
         "\n\nERROR opening outputfile FOLDER.TXT...\n\nVORTANEX terminated.\n\n"},
        {"display file in a missing folder", launch_of({"pic.txt", "no/out.pvx"}), nullptr, false,
         "\nUnable to open output file NO/OUT.PVX!"},
        {"colour-code text in a missing folder", launch_of({"pic.txt", "no/out.txt"}), nullptr,
         false, "\n\nERROR opening outputfile NO/OUT.TXT...\n\nVORTANEX terminated.\n\n"},
    };
    for (const WriteCase& c : cases) {
        if (c.older_target) write_bytes(c.target, OLDER_TARGET);
        std::vector<std::string> before = folder_entries();
        Ended ended = run(c.how);
        EXPECT_EQ(ended.signal, 0) << c.what << ": a file-size limit must not kill the program";
        EXPECT_EQ(ended.exit_code, 1) << c.what;
        EXPECT_EQ(ended.output, c.output) << c.what;
        EXPECT_EQ(folder_entries(), before) << c.what << ": no new or part file";
        if (c.older_target) {
            EXPECT_EQ(read_bytes(c.target), OLDER_TARGET) << c.what;
        }
        if (c.target != nullptr) ::unlink(c.target);
    }
}

TEST(BinaryWriteFaults, AFolderThatTheUserCannotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::mkdir("shut", 0555), 0);
    write_bytes("pic.txt", full_screen_text());
    write_bytes("shut/out.pvx", OLDER_TARGET);
    write_bytes("shut/out.txt", OLDER_TARGET);
    Ended display = run(launch_of({"pic.txt", "shut/out.pvx"}, "", true));
    EXPECT_EQ(display.exit_code, 1);
    EXPECT_EQ(display.output, "\nUnable to open output file SHUT/OUT.PVX!");
    Ended text = run(launch_of({"pic.txt", "shut/out.txt"}, "", true));
    EXPECT_EQ(text.exit_code, 1);
    EXPECT_EQ(text.output,
              "\n\nERROR opening outputfile SHUT/OUT.TXT...\n\nVORTANEX terminated.\n\n");
    EXPECT_EQ(read_bytes("shut/out.pvx"), OLDER_TARGET);
    EXPECT_EQ(read_bytes("shut/out.txt"), OLDER_TARGET);
}

// A writable older target in a folder where no new file may be made is
// written in place; when that write fails, the older target must survive too.
TEST(BinaryWriteFaults, AnOlderTargetWrittenInPlaceSurvivesAFailedWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::mkdir("shut", 0755), 0);
    write_bytes("pic.txt", full_screen_text());
    for (const char* target : {"shut/out.pvx", "shut/out.txt"}) {
        write_bytes(target, OLDER_TARGET);
        ASSERT_EQ(::chmod(target, 0666), 0);
    }
    ASSERT_EQ(::chmod("shut", 0555), 0);
    for (const char* target : {"shut/out.pvx", "shut/out.txt"}) {
        Ended ended = run(launch_of({"pic.txt", target}, "ulimit -f 1", true));
        EXPECT_EQ(ended.exit_code, 1) << target;
        EXPECT_NE(ended.output.find("unable to write output file"), std::string::npos) << target;
        EXPECT_EQ(read_bytes(target), OLDER_TARGET) << target << ": the older target is lost";
    }
}

// A colour-code text of one row, its words numbered, for runs that must write
// targets of their own.
std::string numbered_text(int number) {
    return "@1E@run " + std::to_string(number) + " wrote this row\r\n" +
           repeat_bytes("@2F@" + std::to_string(number) + " fills the rest\r\n", 23);
}

// A target written in place (a writable file in a folder that takes no new
// file) keeps its older bytes whole when the write fails, however long they
// are: they are put back without the file-size limit that cut the write.
TEST(BinaryWriteFaults, AnOlderTargetWrittenInPlaceSurvivesAFileSizeLimit) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::mkdir("shut", 0755), 0);
    write_bytes("pic.txt", full_screen_text());
    const std::string older = repeat_bytes("@07@an older target of several kilobytes\r\n", 200);
    for (const char* target : {"shut/out.pvx", "shut/out.txt"}) {
        write_bytes(target, older);
        ASSERT_EQ(::chmod(target, 0666), 0);
    }
    ASSERT_EQ(::chmod("shut", 0555), 0);
    for (const char* target : {"shut/out.pvx", "shut/out.txt"}) {
        Ended ended = run(launch_of({"pic.txt", target}, "ulimit -f 1", true));
        EXPECT_EQ(ended.exit_code, 1) << target;
        EXPECT_EQ(read_bytes(target), older) << target << ": the older target is not whole";
    }
}

// Runs writing one target in place at the same time take turns (a lock on
// the target): the target ends as one run's whole output, never a mix.
TEST(BinaryWriteFaults, FiftyRunsWritingOneTargetInPlaceTakeTurns) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    constexpr int RUNS = 50;
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    std::vector<std::string> outputs;
    for (int i = 0; i < RUNS; ++i) {
        std::string source = "pic" + std::to_string(i) + ".txt";
        write_bytes(source, numbered_text(i));
        // What the run writes on its own, to a target of its own.
        EXPECT_EQ(run({source, "alone" + std::to_string(i) + ".txt"}).exit_code, 0);
        outputs.push_back(read_bytes("alone" + std::to_string(i) + ".txt"));
    }
    ASSERT_EQ(::mkdir("shut", 0755), 0);
    write_bytes("shut/out.txt", "@07@an older target\r\n");
    ASSERT_EQ(::chmod("shut/out.txt", 0666), 0);
    ASSERT_EQ(::chmod("shut", 0555), 0);
    for (int round = 0; round < 3; ++round) {
        std::vector<Running> running;
        for (int i = 0; i < RUNS; ++i)
            running.push_back(
                launch(launch_of({"pic" + std::to_string(i) + ".txt", "shut/out.txt"}, "", true)));
        for (Running& r : running)
            EXPECT_EQ(finish(r).exit_code, 0); // a conversion reads no key
        std::string written = read_bytes("shut/out.txt");
        EXPECT_NE(std::find(outputs.begin(), outputs.end(), written), outputs.end())
            << "round " << round << ": the target is no run's whole output:\n"
            << written;
    }
}

// A FIFO as target: with no reader it is refused at once, as a target that
// cannot be created; with a reader, and /dev/null, it is written.
TEST(BinaryWriteFaults, AFifoTargetWithoutAReaderIsRefusedAtOnce) {
    TempFolder folder;
    write_bytes("pic.txt", full_screen_text());
    ASSERT_EQ(::mkfifo("fifo.pvx", 0644), 0);
    ASSERT_EQ(::mkfifo("read.pvx", 0644), 0);
    Running lone = launch(launch_of({"pic.txt", "fifo.pvx"}));
    ::close(lone.to_child);
    lone.to_child = -1;
    bool ended = false;
    int status = 0;
    for (int i = 0; i < 5000 && !ended; ++i) { // 5 s at most
        ended = ::waitpid(lone.pid, &status, WNOHANG) == lone.pid;
        if (!ended) ::usleep(1000);
    }
    if (!ended) {
        ::kill(lone.pid, SIGKILL);
        ::waitpid(lone.pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the program hangs on a FIFO that no one reads";
    EXPECT_EQ(ended_with(status, read_output(lone)).output,
              "\nUnable to open output file FIFO.PVX!");

    // The reader is there before the program opens the FIFO (a reader that
    // came later would find it refused), and reads once it has ended: the
    // 4010 bytes fit in what a pipe holds.
    int reader = ::open("read.pvx", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Ended with_reader = run({"pic.txt", "read.pvx"});
    std::string received;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(reader, chunk, sizeof chunk)) > 0)
        received.append(chunk, static_cast<size_t>(got));
    ::close(reader);
    EXPECT_EQ(with_reader.exit_code, 0);
    EXPECT_EQ(received.size(), 4010u);
    EXPECT_EQ(run({"pic.txt", "/dev/null"}).exit_code, 0);
}

// Names the file system refuses are refused when the target is created; a
// link that dangles is refused too, and creates nothing, while a link to a
// file has that file written.
TEST(BinaryWriteFaults, TargetNamesAndLinks) {
    TempFolder folder;
    write_bytes("pic.txt", full_screen_text());
    std::string long_name(300, 'n');
    BinaryRun refused = run_binary({"pic.txt", long_name + ".pvx"}, "", folder.path);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.output.rfind("\nUnable to open output file NNN", 0), 0u) << refused.output;
    EXPECT_EQ(refused.errors, "vortanex: " + long_name + ".pvx: File name too long\n");
    BinaryRun text = run_binary({"pic.txt", long_name + ".txt"}, "", folder.path);
    EXPECT_EQ(text.output.rfind("\n\nERROR opening outputfile NNN", 0), 0u) << text.output;
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"pic.txt"})) << "a part file is left";

    ASSERT_EQ(::symlink("made/picture.pvx", "link.pvx"), 0);
    ASSERT_EQ(::mkdir("made", 0755), 0);
    BinaryRun dangling = run_binary({"pic.txt", "link.pvx"}, "", folder.path);
    EXPECT_EQ(dangling.exit_code, 1);
    EXPECT_EQ(dangling.output, "\nUnable to open output file LINK.PVX!");
    EXPECT_EQ(dangling.errors, "vortanex: link.pvx: refused: a link that points to no file\n");
    EXPECT_EQ(folder_entries("made"), std::vector<std::string>{}) << "a file was created";

    write_bytes("made/picture.pvx", OLDER_TARGET);
    EXPECT_EQ(run({"pic.txt", "link.pvx"}).exit_code, 0);
    struct stat info {};
    ASSERT_EQ(::lstat("link.pvx", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
    EXPECT_EQ(read_bytes("made/picture.pvx").size(), 4010u);
    EXPECT_EQ(folder_entries("made"), std::vector<std::string>{"picture.pvx"});
}

// A signal that ends the run while the target is being written (here held in
// its fsync) leaves no part file, and an older target as it was.
TEST(BinaryWriteFaults, ASignalWhileTheTargetIsWrittenLeavesNoPartFile) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    TempFolder folder;
    write_bytes("pic.txt", full_screen_text());
    write_bytes("out.pvx", OLDER_TARGET);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // strace holds every fsync for a second; the run is signalled meanwhile.
        Running running = launch(launch_of(
            {"pic.txt", "out.pvx"},
            "exec strace -f -o /dev/null -e inject=fsync:delay_enter=1000000 \"$0\" \"$@\"; :"));
        // The program is strace's child (the shell became strace); it is
        // signalled once it waits in its fsync (system call 74).
        pid_t program = 0;
        bool in_fsync = false;
        for (int i = 0; i < 20000 && !in_fsync; ++i) { // 20 s at most
            std::ifstream children("/proc/" + std::to_string(running.pid) + "/task/" +
                                   std::to_string(running.pid) + "/children");
            children >> program;
            std::ifstream syscall("/proc/" + std::to_string(program) + "/syscall");
            std::string number;
            syscall >> number;
            in_fsync = program > 0 && number == "74";
            if (!in_fsync) ::usleep(1000);
        }
        ASSERT_TRUE(in_fsync) << strsignal(signal) << ": the program never waited in its fsync";
        EXPECT_EQ(::kill(program, signal), 0) << strsignal(signal);
        Ended ended = finish(running);
        std::vector<std::string> left = folder_entries();
        EXPECT_EQ(left, (std::vector<std::string>{"out.pvx", "pic.txt"})) << strsignal(signal);
        EXPECT_EQ(read_bytes("out.pvx"), OLDER_TARGET) << strsignal(signal);
    }
}

// True once the process sits in a read of its standard input (the key wait).
bool waits_for_a_key(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    std::string fd;
    syscall >> number >> fd;
    return number == "0" && fd == "0x0"; // read(0, ...)
}

TEST(BinarySignals, EachSignalAtTheKeyWait) {
    TempFolder folder;
    write_bytes("pic.txt", full_screen_text());
    write_bytes("pic.pvx", display_file_of("AB", 0x1F));
    // (Headless, the help forms write the usage and wait for nothing.)
    const std::vector<std::vector<std::string>> waits = {{"pic.txt", "/c"}, {"pic.pvx", "/m"}};
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const auto& arguments : waits) {
            std::vector<std::string> before = folder_entries();
            Running running = launch(launch_of(arguments));
            bool waiting = false;
            for (int i = 0; i < 20000 && !waiting; ++i) { // until it waits (20 s at most)
                waiting = waits_for_a_key(running.pid);
                if (!waiting) ::usleep(1000);
            }
            EXPECT_TRUE(waiting);
            Ended ended = finish_by_signal(running, signal);
            std::string what = std::string(strsignal(signal)) + " with " +
                               std::to_string(arguments.size()) + " arguments";
            EXPECT_EQ(ended.signal, signal) << what << ": the signal ends the program";
            EXPECT_EQ(ended.output, "") << what;
            EXPECT_EQ(folder_entries(), before) << what;
            EXPECT_EQ(read_bytes("pic.txt"), full_screen_text()) << what;
        }
    }
}

} // namespace
