// How the built program writes a target that is not a plain file of the
// user's own: links planted by another user, files of other owners and of
// several names, targets that cannot be renamed over, a TMPDIR that fails,
// part folders of killed runs, and a SIGKILL at every system call of a write.
#include "fault_helpers.h"
#include "support/test_machine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <new>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

constexpr uid_t NOBODY = 65534;
// What an earlier run may have left: colour-code text, which a display-file or
// colour-code text target replaces without --force.
const std::string OLDER_TARGET = "@07@an older target\r\n";

// How the program is started.
struct Start {
    std::vector<std::string> arguments;
    uid_t user = 0;               // another user to run as; 0 keeps the test's own
    const char* tmpdir = nullptr; // TMPDIR of the run; null leaves it unset
    std::string wrapper;          // a shell command that runs the program, "$0" "$@"
};

// The end of a run.
struct Ended {
    int exit_code = -1; // 128 + the signal when a signal ended it
    std::string output; // standard output
    std::string errors; // standard error
};

// All that a file descriptor in memory holds.
std::string read_memory_file(int fd) {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    for (off_t at = 0; (got = ::pread(fd, chunk, sizeof chunk, at)) > 0; at += got)
        bytes.append(chunk, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

// Runs the program to its end without a controlling terminal, in the current
// folder, its input empty.
Ended run(const Start& how) {
    int output = ::memfd_create("output", MFD_CLOEXEC);
    int errors = ::memfd_create("errors", MFD_CLOEXEC);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        faults::reset_signals();
        int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        if (how.tmpdir != nullptr)
            ::setenv("TMPDIR", how.tmpdir, 1);
        else
            ::unsetenv("TMPDIR");
        if (how.user != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(how.user) != 0 || ::setuid(how.user) != 0))
            ::_exit(125);
        // A leak checker cannot watch a process that strace traces: under
        // the sanitizers it would end the run with a fault of its own.
        if (how.wrapper.find("strace") != std::string::npos)
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<std::string> words;
        if (!how.wrapper.empty())
            words = {"/bin/sh", "-c", how.wrapper, VORTANEX_BINARY};
        else
            words = {VORTANEX_BINARY};
        words.insert(words.end(), how.arguments.begin(), how.arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ended ended;
    ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended.output = read_memory_file(output);
    ended.errors = read_memory_file(errors);
    return ended;
}

// Runs the program with these arguments as the test's own user.
Ended run(std::vector<std::string> arguments) {
    Start how;
    how.arguments = std::move(arguments);
    return run(how);
}

// Does something as another user (in a child process); false when it failed.
bool as_user(uid_t user, const std::function<bool()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(125);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The create failure of a target of each kind, as the program prints it.
std::string create_failure(const std::string& upper_name) {
    if (upper_name.find(".PVX") != std::string::npos)
        return "\nUnable to open output file " + upper_name + "!";
    return "\n\nERROR opening outputfile " + upper_name + "...\n\nVORTANEX terminated.\n\n";
}

// The upper-cased form of a name, as the program's messages show it.
std::string upper(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The names under a folder, with their folders, sorted.
std::vector<std::string> tree_entries(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(folder)) {
        std::string path = folder == "." ? name : folder + "/" + name;
        names.push_back(path);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            for (const std::string& inner : tree_entries(path))
                names.push_back(inner);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The target of a link, or "" when it is none.
std::string link_of(const std::string& path) {
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

struct stat stat_of(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

// A colour-code text of two rows.
const std::string PICTURE = "@1F@a new picture\r\n@4E@of two rows\r\n";

// What the program writes of PICTURE to a target of each kind (a run of its
// own, into a target of its own).
std::string written_picture(const std::string& extension) {
    write_bytes("picture.txt", PICTURE);
    std::string target = "expected" + extension;
    EXPECT_EQ(run({"picture.txt", target}).exit_code, 0);
    std::string bytes = read_bytes(target);
    ::unlink(target.c_str());
    return bytes;
}

// ---- Links -------------------------------------------------------------------

const char* const PROTECTED = "refused: a link of another user in a sticky world-writable folder";
const char* const DANGLING = "refused: a link that points to no file";

// A link on the target's place is written through only where the kernel's
// link protection would follow it, whether or not it is switched on here; a
// link that points to no file is refused, and nothing is created.
TEST(TargetLinks, FollowedOnlyWhereTheKernelWouldFollowThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    ASSERT_EQ(::mkdir("open", 0777), 0);
    ASSERT_EQ(::chmod("open", 0777), 0);
    ASSERT_EQ(::mkdir("theirs", 01777), 0);
    ASSERT_EQ(::chmod("theirs", 01777), 0);
    ASSERT_EQ(::chown("theirs", NOBODY, NOBODY), 0);
    ASSERT_EQ(::mkdir("missing", 0755), 0);
    std::map<std::string, std::string> written = {{".txt", written_picture(".txt")},
                                                  {".pvx", written_picture(".pvx")}};
    const struct {
        const char* what;
        const char* link;    // the target named on the command line
        const char* to;      // where it points
        uid_t planted_by;    // who made the link
        const char* file;    // the file it leads to, when it leads to one
        const char* refusal; // null: written through
    } cases[] = {
        {"another user's link in a sticky folder", "sticky/planted.txt", "../secret.txt", NOBODY,
         "secret.txt", PROTECTED},
        {"another user's link to a display file", "sticky/planted.pvx", "../secret.pvx", NOBODY,
         "secret.pvx", PROTECTED},
        {"a link of the user's own that leads through another user's", "chain.txt",
         "sticky/planted.txt", 0, "secret.txt", PROTECTED},
        {"another user's dangling link in a sticky folder", "sticky/dangling.txt", "../made.txt",
         NOBODY, nullptr, PROTECTED},
        {"another user's dangling link in a folder that is not sticky", "open/dangling.pvx",
         "../made.pvx", NOBODY, nullptr, DANGLING},
        {"the user's own dangling link into a folder", "dangling.pvx", "missing/made.pvx", 0,
         nullptr, DANGLING},
        {"a link that leads to itself", "loop.txt", "loop.txt", 0, nullptr,
         "Too many levels of symbolic links"},
        {"the user's own link in a sticky folder", "sticky/own.txt", "../secret.txt", 0,
         "secret.txt", nullptr},
        {"another user's link in a folder that is not sticky", "open/planted.txt", "../secret.txt",
         NOBODY, "secret.txt", nullptr},
        {"the link of the sticky folder's owner", "theirs/planted.pvx", "../secret.pvx", NOBODY,
         "secret.pvx", nullptr},
    };
    for (const auto& c : cases) {
        if (c.planted_by == 0) {
            ASSERT_EQ(::symlink(c.to, c.link), 0) << c.what;
        } else {
            ASSERT_TRUE(as_user(c.planted_by, [&] { return ::symlink(c.to, c.link) == 0; }))
                << c.what;
        }
    }
    for (const auto& c : cases) {
        write_bytes("secret.txt", OLDER_TARGET);
        write_bytes("secret.pvx", OLDER_TARGET);
        std::vector<std::string> before = tree_entries();
        Ended ended = run({"picture.txt", c.link});
        std::string extension = std::string(c.link).substr(std::string(c.link).size() - 4);
        EXPECT_EQ(link_of(c.link), c.to) << c.what << ": the link itself is kept";
        EXPECT_EQ(tree_entries(), before) << c.what << ": nothing is created";
        if (c.refusal != nullptr) {
            EXPECT_EQ(ended.exit_code, 1) << c.what;
            EXPECT_EQ(ended.output, create_failure(upper(c.link))) << c.what;
            EXPECT_EQ(ended.errors, "vortanex: " + std::string(c.link) + ": " + c.refusal + "\n")
                << c.what;
            if (c.file != nullptr) {
                EXPECT_EQ(read_bytes(c.file), OLDER_TARGET) << c.what;
            }
        } else {
            EXPECT_EQ(ended.exit_code, 0) << c.what << ": " << ended.errors;
            EXPECT_EQ(ended.errors, "") << c.what;
            EXPECT_EQ(read_bytes(c.file), written[extension]) << c.what;
        }
    }
}

// A link to a folder on the way to a target, or to --out's folder, is judged
// as the last part is: another user's link in a sticky world-writable folder
// is refused, with its reason, and nothing is written where it points; the
// user's own, and another user's in a folder that is not sticky, are followed.
TEST(TargetLinks, AFolderLinkOnTheWayIsFollowedOnlyWhereTheKernelWouldFollowIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0755), 0);
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    ASSERT_EQ(::mkdir("open", 0777), 0);
    ASSERT_EQ(::chmod("open", 0777), 0);
    ASSERT_EQ(::mkdir("mine", 0755), 0);
    ASSERT_TRUE(as_user(NOBODY, [] {
        return ::symlink("../mine", "sticky/thumbs") == 0 &&
               ::symlink("../mine", "open/thumbs") == 0;
    }));
    ASSERT_EQ(::symlink("../mine", "sticky/own"), 0);
    ASSERT_EQ(::symlink("sticky/thumbs", "via"), 0);
    const std::string picture = written_picture(".txt");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* refusal; // null: written into mine/picture.txt
        std::string errors;
    } cases[] = {
        {"another user's folder link in a sticky folder",
         {"picture.txt", "sticky/thumbs/out.txt"},
         PROTECTED,
         ""},
        {"the user's own link that leads through it",
         {"picture.txt", "via/out.txt"},
         PROTECTED,
         ""},
        {"--out through it",
         {"--batch", "--to", "txt", "--out", "sticky/thumbs", "picture.txt"},
         PROTECTED,
         "vortanex: sticky/thumbs: --out " + std::string(PROTECTED) + "\n"},
        {"--out through a folder of it",
         {"--batch", "--to", "txt", "--out", "via/.", "picture.txt"},
         PROTECTED,
         "vortanex: via/.: --out " + std::string(PROTECTED) + "\n"},
        {"the user's own folder link in a sticky folder",
         {"picture.txt", "sticky/own/out.txt"},
         nullptr,
         ""},
        {"another user's folder link in a folder that is not sticky",
         {"picture.txt", "open/thumbs/out.txt"},
         nullptr,
         ""},
        {"--out through the user's own link",
         {"--batch", "--to", "txt", "--out", "sticky/own", "picture.txt"},
         nullptr,
         ""},
    };
    for (const auto& c : cases) {
        ::unlink("mine/out.txt");
        ::unlink("mine/picture.txt");
        Ended ended = run(c.arguments);
        bool batch = c.arguments[0] == "--batch";
        std::string written = batch ? "mine/picture.txt" : "mine/out.txt";
        if (c.refusal != nullptr) {
            EXPECT_EQ(ended.exit_code, 1) << c.what;
            std::string errors = c.errors.empty()
                                     ? "vortanex: " + c.arguments[1] + ": " + c.refusal + "\n"
                                     : c.errors;
            EXPECT_EQ(ended.errors, errors) << c.what;
            EXPECT_EQ(folder_entries("mine"), std::vector<std::string>{}) << c.what;
        } else {
            EXPECT_EQ(ended.exit_code, 0) << c.what << ": " << ended.errors;
            EXPECT_EQ(read_bytes(written), picture) << c.what;
        }
    }
}

// The lines of a trace (strace -y) that open a file for reading (not O_PATH,
// not a folder) and reach the file of a path.
std::vector<std::string> reading_opens_of(const std::string& log, const std::string& path) {
    std::ifstream in(log);
    std::vector<std::string> found;
    std::string line;
    while (std::getline(in, line))
        if (line.find("open") != std::string::npos && line.find("O_PATH") == std::string::npos &&
            line.find("O_DIRECTORY") == std::string::npos &&
            line.find("O_WRONLY") == std::string::npos &&
            line.find("<" + path + ">") != std::string::npos)
            found.push_back(line);
    return found;
}

// An existing target is looked at (for ANSI art, which a conversion does not
// replace) only once the link rule allows it, and only when it is a regular
// file: another user's link in a sticky folder is refused for what it is,
// and neither the file it points to nor a FIFO is opened to be read.
TEST(TargetLinks, ATargetIsLookedAtOnlyOnceTheLinkRuleAllowsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0755), 0);
    write_bytes("picture.txt", PICTURE);
    write_bytes("art.ans", "\x1b[31mthe user's ANSI art\r\n");
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    ASSERT_TRUE(as_user(NOBODY, [] { return ::symlink("../art.ans", "sticky/theirs.ans") == 0; }));
    ASSERT_EQ(::symlink("../art.ans", "sticky/own.ans"), 0);
    const std::string art = folder.path + "/art.ans";
    const std::string fifo = folder.path + "/fifo.txt";
    const struct {
        const char* what;
        const char* target;
        std::string reached; // the file the target leads to
        std::string errors;
        bool read; // the file is looked at
    } cases[] = {
        {"another user's link to ANSI art", "sticky/theirs.ans", art,
         "vortanex: sticky/theirs.ans: " + std::string(PROTECTED) + "\n", false},
        {"a FIFO that no one reads", "fifo.txt", fifo,
         "vortanex: fifo.txt: No such device or address\n", false},
        {"the user's own link to ANSI art", "sticky/own.ans", art,
         "vortanex: sticky/own.ans: refused: the target holds ANSI art; --force replaces it\n",
         true},
    };
    for (const auto& c : cases) {
        Start traced;
        traced.arguments = {"picture.txt", c.target};
        traced.wrapper = "exec strace -f -qq -y -e trace=open,openat,openat2 -o trace.log "
                         "\"$0\" \"$@\"";
        Ended ended = run(traced);
        EXPECT_EQ(ended.exit_code, 1) << c.what;
        EXPECT_EQ(ended.errors, c.errors) << c.what;
        EXPECT_EQ(reading_opens_of("trace.log", c.reached).size(), c.read ? 1u : 0u) << c.what;
        EXPECT_EQ(read_bytes("art.ans"), "\x1b[31mthe user's ANSI art\r\n") << c.what;
        ::unlink("trace.log");
    }
}

// ---- A second user racing the program -------------------------------------------

// The user whose files a racing second user goes for, when the program does
// not run as root: a user of no name, as another account of the machine.
constexpr uid_t VICTIM_USER = 4242;
const std::string VICTIM_BYTES = "a file of the user's that no run names\n";

// What a racing second user and the test share: when to stop, and how often
// the name was swapped.
struct RaceCounts {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> swaps{0};
};

// The user nobody, in a process of their own, swapping a name in a sticky
// world-writable folder, as fast as they can, between a file of theirs (mode
// 0666) and a link to a victim, until told to stop.
class NameSwapper {
  public:
    NameSwapper(const std::string& name, const std::string& victim) {
        void* shared = ::mmap(nullptr, sizeof(RaceCounts), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return;
        counts_ = new (shared) RaceCounts;
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            ::_exit(125);
        std::string folder = name.substr(0, name.rfind('/') + 1);
        std::string own = folder + ".their-file";
        std::string link = folder + ".their-link";
        while (!counts_->stop.load()) {
            int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                ::fchmod(fd, 0666);
                ::close(fd);
                if (::rename(own.c_str(), name.c_str()) == 0) ++counts_->swaps;
            }
            ::unlink(link.c_str());
            if (::symlink(victim.c_str(), link.c_str()) == 0 &&
                ::rename(link.c_str(), name.c_str()) == 0)
                ++counts_->swaps;
        }
        ::_exit(0);
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;
    ~NameSwapper() {
        stop();
        if (counts_ != nullptr) ::munmap(counts_, sizeof(RaceCounts));
    }
    // Whether the swapper runs and has swapped the name at least once each way.
    bool swapping() const { return pid_ > 0 && counts_->swaps.load() >= 2; }
    // Stops the swapper; gives how often it swapped the name.
    uint64_t stop() {
        if (counts_ == nullptr) return 0;
        counts_->stop = true;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return counts_->swaps.load();
    }

  private:
    RaceCounts* counts_ = nullptr;
    pid_t pid_ = -1;
};

// While another user keeps swapping the target's name in a sticky folder
// between a file of theirs and a link to the victim's file (the victim a
// file of two names when root runs the program, so that an older run wrote
// it in place), no run ever writes the victim: the link is refused where it
// is opened, and a file of theirs is written only through the descriptor
// that was checked. Single conversions and batches, as root and as a user;
// each for a second of runs (at least ten).
TEST(TargetRaces, ASecondUserSwappingTheNameNeverGetsAVictimWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to be two other users";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0755), 0);
    write_bytes("race.txt", PICTURE);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    ASSERT_EQ(::mkdir("victims", 0755), 0);
    ASSERT_EQ(::chown("victims", VICTIM_USER, VICTIM_USER), 0);
    const std::string target = "sticky/race.png";
    const struct {
        const char* what;
        bool batch;
        uid_t user; // who runs the program, whose file is the victim
    } cases[] = {
        {"a conversion by root", false, 0},
        {"a conversion by a user", false, VICTIM_USER},
        {"a batch by root", true, 0},
        {"a batch by a user", true, VICTIM_USER},
    };
    constexpr int LEAST_RUNS = 10;
    const auto RUNS_FOR = std::chrono::seconds(1);
    for (const auto& c : cases) {
        std::string victim = folder.path + "/victims/" + (c.user == 0 ? "root" : "user") + ".png";
        write_bytes(victim, VICTIM_BYTES);
        ASSERT_EQ(::chown(victim.c_str(), c.user, c.user), 0);
        if (c.user == 0) {
            ASSERT_EQ(::link(victim.c_str(), (victim + "-second-name").c_str()), 0);
        }
        ::unlink(target.c_str());
        Start how;
        how.user = c.user;
        how.arguments = c.batch ? std::vector<std::string>{"--batch", "--to",   "png",
                                                           "--out",   "sticky", "race.txt"}
                                : std::vector<std::string>{"race.txt", target};
        NameSwapper swapper(target, victim);
        for (int i = 0; i < 20000 && !swapper.swapping(); ++i)
            ::usleep(1000);
        ASSERT_TRUE(swapper.swapping()) << c.what;
        int runs = 0;
        int converted = 0;
        int victims = 0;
        auto until = std::chrono::steady_clock::now() + RUNS_FOR;
        while (runs < LEAST_RUNS || std::chrono::steady_clock::now() < until) {
            Ended ended = run(how);
            ++runs;
            if (ended.exit_code == 0) ++converted;
            EXPECT_TRUE(ended.exit_code == 0 || ended.exit_code == 1)
                << c.what << ": " << ended.exit_code << " " << ended.errors;
            if (read_bytes(victim) != VICTIM_BYTES) {
                ++victims;
                write_bytes(victim, VICTIM_BYTES);
            }
        }
        uint64_t swaps = swapper.stop();
        std::cout << c.what << ": " << swaps << " swaps, " << runs << " runs (" << converted
                  << " converted into the other user's file, " << runs - converted
                  << " refused), victims written " << victims << "\n";
        EXPECT_EQ(victims, 0) << c.what;
        EXPECT_GT(swaps, static_cast<uint64_t>(runs)) << c.what << ": the name was not raced";
        std::vector<std::string> left = folder_entries("sticky");
        EXPECT_EQ(
            std::count_if(left.begin(), left.end(),
                          [](const std::string& name) { return name.rfind(".vortanex-", 0) == 0; }),
            0)
            << c.what << ": a part folder is left";
        ::unlink(target.c_str());
        ::unlink(victim.c_str());
        ::unlink((victim + "-second-name").c_str());
    }
}

// The opens of one run (open, openat, openat2, creat: strace's lines) whose
// path names a part of the target's path, and that would follow a link
// there: neither O_NOFOLLOW nor O_CREAT with O_EXCL.
std::vector<std::string> opens_that_follow(const std::string& log,
                                           const std::vector<std::string>& parts) {
    std::ifstream in(log);
    std::vector<std::string> following;
    std::string line;
    while (std::getline(in, line)) {
        size_t call = line.find_first_of("aco"); // after strace's process number
        if (call == std::string::npos ||
            !(line.compare(call, 5, "open(") == 0 || line.compare(call, 7, "openat(") == 0 ||
              line.compare(call, 8, "openat2(") == 0 || line.compare(call, 6, "creat(") == 0))
            continue;
        size_t quote = line.find('"');
        size_t end = quote == std::string::npos ? quote : line.find('"', quote + 1);
        if (end == std::string::npos) continue;
        std::string path = line.substr(quote + 1, end - quote - 1);
        bool names_a_part = false;
        for (size_t start = 0; start <= path.size();) {
            size_t slash = std::min(path.find('/', start), path.size());
            std::string part = path.substr(start, slash - start);
            names_a_part =
                names_a_part || std::find(parts.begin(), parts.end(), part) != parts.end();
            start = slash + 1;
        }
        std::string flags = line.substr(end);
        bool refuses_links = flags.find("O_NOFOLLOW") != std::string::npos ||
                             (flags.find("O_CREAT") != std::string::npos &&
                              flags.find("O_EXCL") != std::string::npos);
        if (names_a_part && !refuses_links) following.push_back(line);
    }
    return following;
}

// Under strace, no open of a target's name, or of a folder on its way,
// follows a link: each is opened with O_NOFOLLOW on the descriptor of the
// folder before it, and the file checked is opened again through its own
// descriptor. A new target, one replaced, one written in place, the look at
// a target for ANSI art, and a batch.
TEST(TargetRaces, NoOpenOfATargetsNamesFollowsALink) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    TempFolder folder;
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    ASSERT_EQ(::mkdir("sticky/thumbs", 0755), 0);
    const std::vector<std::string> parts = {"sticky", "thumbs", "picture.png", "art.ans"};
    const std::string png = "sticky/thumbs/picture.png";
    const char* older_png = "\x89PNG\r\n\x1A\nolder"; // a PNG's signature: a PNG target replaces it
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string target;
        const char* older; // the older target's bytes; null: none
        bool second_name;  // the older target has two names
        int exit_code;
    } cases[] = {
        {"a new target", {"picture.txt", png}, png, nullptr, false, 0},
        {"an older target replaced", {"picture.txt", png}, png, older_png, false, 0},
        {"an older target of two names", {"picture.txt", png}, png, older_png, true, 0},
        {"a target looked at for ANSI art (and kept)",
         {"picture.txt", "sticky/thumbs/art.ans"},
         "sticky/thumbs/art.ans",
         "\x1b[31mart",
         false,
         1},
        {"a batch",
         {"--batch", "--to", "png", "--out", "sticky/thumbs", "picture.txt"},
         png,
         older_png,
         false,
         0},
    };
    for (const auto& c : cases) {
        ::unlink(c.target.c_str());
        ::unlink("other-name.png");
        if (c.older != nullptr) write_bytes(c.target, c.older);
        if (c.second_name) {
            ASSERT_EQ(::link(c.target.c_str(), "other-name.png"), 0);
        }
        Start traced;
        traced.arguments = c.arguments;
        traced.wrapper =
            "exec strace -f -qq -e trace=open,openat,openat2,creat -o trace.log \"$0\" \"$@\"";
        Ended ended = run(traced);
        EXPECT_EQ(ended.exit_code, c.exit_code) << c.what << ": " << ended.errors;
        std::vector<std::string> following = opens_that_follow("trace.log", parts);
        EXPECT_EQ(following, std::vector<std::string>{}) << c.what;
        ::unlink("trace.log");
    }
}

// ---- What the older target was --------------------------------------------------

// A target replaced keeps its owner, group and mode; one of several names is
// written in place, so that every name shows the new picture.
TEST(TargetKeeping, AnOlderTargetKeepsItsOwnerModeAndNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    std::string picture = written_picture(".txt");
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t run_by; // 0: root
        bool second_name;
    } cases[] = {
        {"another user's file, mode 0640, written by root", NOBODY, NOBODY, 0640, 0, false},
        {"root's file of another group, mode 0660", 0, NOBODY, 0660, 0, false},
        {"root's file written by another user, mode 0666", 0, 0, 0666, NOBODY, false},
        {"a file of two names", 0, 0, 0644, 0, true},
        {"another user's file of two names, written by root", NOBODY, NOBODY, 0600, 0, true},
    };
    for (const auto& c : cases) {
        write_bytes("out.txt", OLDER_TARGET);
        ASSERT_EQ(::chown("out.txt", c.owner, c.group), 0);
        ASSERT_EQ(::chmod("out.txt", c.mode), 0);
        if (c.second_name) {
            ASSERT_EQ(::link("out.txt", "other-name.txt"), 0);
        }
        struct stat before = stat_of("out.txt");
        Start how;
        how.arguments = {"picture.txt", "out.txt"};
        how.user = c.run_by;
        Ended ended = run(how);
        EXPECT_EQ(ended.exit_code, 0) << c.what << ": " << ended.errors;
        struct stat after = stat_of("out.txt");
        EXPECT_EQ(after.st_uid, c.owner) << c.what;
        EXPECT_EQ(after.st_gid, c.group) << c.what;
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(read_bytes("out.txt"), picture) << c.what;
        if (c.second_name) {
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the file is split";
            EXPECT_EQ(after.st_nlink, 2u) << c.what;
            EXPECT_EQ(read_bytes("other-name.txt"), picture) << c.what;
            ::unlink("other-name.txt");
        }
        if (c.owner != 0) {
            EXPECT_TRUE(as_user(c.owner, [&] { return read_bytes("out.txt") == picture; }))
                << c.what << ": the owner cannot read the new picture";
        }
        EXPECT_EQ(tree_entries(), (std::vector<std::string>{"out.txt", "picture.txt"})) << c.what;
        ::unlink("out.txt");
    }
}

// A POSIX access ACL as the kernel keeps it in system.posix_acl_access (or a
// folder's default one in system.posix_acl_default): its version, then each
// entry's tag, permissions and id, in the order of their tags.
std::string posix_acl(const std::vector<std::array<uint32_t, 3>>& entries) {
    std::string bytes;
    auto put = [&bytes](uint32_t value, size_t size) {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

// An extended attribute of a file; empty when it has none of that name.
std::string attribute_of(const std::string& path, const char* name) {
    char value[512];
    ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<size_t>(n)) : "";
}

// A replaced target keeps the older one's extended attributes (a user's
// attribute, an ACL) in its new file, and does not take the ACL that its
// folder gives new files where the older one had none.
TEST(TargetKeeping, AReplacedTargetKeepsItsExtendedAttributesAndACL) {
    TempFolder folder;
    write_bytes("probe", "");
    if (::setxattr("probe", "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes: " << std::strerror(errno);
    constexpr uint32_t UNDEFINED = 0xFFFFFFFF;
    // Owner rw, the user nobody rw, group r, mask rw, others r.
    const std::string acl = posix_acl({{0x01, 6, UNDEFINED},
                                       {0x02, 6, NOBODY},
                                       {0x04, 4, UNDEFINED},
                                       {0x10, 6, UNDEFINED},
                                       {0x20, 4, UNDEFINED}});
    if (::setxattr("probe", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
    std::string picture = written_picture(".txt");
    ASSERT_EQ(::mkdir("given", 0755), 0);
    const struct {
        const char* what;
        const char* target;
        const char* user_value;   // user.note; null: none
        bool with_acl;            // the older target has the ACL
        bool folder_gives_an_acl; // its folder has a default ACL
    } cases[] = {
        {"a user's attribute", "out.txt", "a note of the user's", false, false},
        {"an ACL", "out.txt", nullptr, true, false},
        {"both, in a folder that gives new files an ACL", "given/out.txt", "a note", true, true},
        {"none, in a folder that gives new files an ACL", "given/out.txt", nullptr, false, true},
    };
    for (const auto& c : cases) {
        ::removexattr("given", "system.posix_acl_default");
        ::unlink(c.target);
        write_bytes(c.target, OLDER_TARGET);
        ASSERT_EQ(::chmod(c.target, 0644), 0);
        if (c.user_value != nullptr) {
            ASSERT_EQ(::setxattr(c.target, "user.note", c.user_value, std::strlen(c.user_value), 0),
                      0);
        }
        if (c.with_acl) {
            ASSERT_EQ(::setxattr(c.target, "system.posix_acl_access", acl.data(), acl.size(), 0),
                      0);
        }
        if (c.folder_gives_an_acl) {
            std::string given = posix_acl({{0x01, 7, UNDEFINED},
                                           {0x02, 7, NOBODY},
                                           {0x04, 5, UNDEFINED},
                                           {0x10, 7, UNDEFINED},
                                           {0x20, 5, UNDEFINED}});
            ASSERT_EQ(
                ::setxattr("given", "system.posix_acl_default", given.data(), given.size(), 0), 0);
        }
        struct stat before = stat_of(c.target);
        Ended ended = run({"picture.txt", c.target});
        EXPECT_EQ(ended.exit_code, 0) << c.what << ": " << ended.errors;
        EXPECT_EQ(read_bytes(c.target), picture) << c.what;
        struct stat after = stat_of(c.target);
        EXPECT_NE(after.st_ino, before.st_ino) << c.what << ": not replaced by a new file";
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.what;
        EXPECT_EQ(attribute_of(c.target, "user.note"), c.user_value ? c.user_value : "") << c.what;
        EXPECT_EQ(attribute_of(c.target, "system.posix_acl_access"), c.with_acl ? acl : "")
            << c.what;
    }
}

// ---- Targets that can only be written in place ------------------------------------

// Where the system refuses to rename a file over the target (a bind mount's
// EBUSY, a sticky folder's EPERM) and the target may be written, the new
// picture is written into it.
TEST(TargetInPlace, ATargetThatCannotBeRenamedOverIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount and to become another user";
    bool strace = std::system("strace -V >/dev/null 2>&1") == 0;
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("sticky", 01777), 0);
    ASSERT_EQ(::chmod("sticky", 01777), 0);
    std::string picture = written_picture(".txt");
    const std::string refused_rename =
        "exec strace -f -qq -o /dev/null -e inject=rename,renameat,renameat2:error=";
    const struct {
        const char* what;
        const char* target;
        const char* written; // the file that gets the picture
        std::string wrapper;
        uid_t run_by;
        bool needs_strace;
    } cases[] = {
        {"a bind-mounted target", "out.txt", "mounted.txt",
         "unshare -m sh -c 'mount --bind mounted.txt out.txt || exit 99; exec \"$0\" \"$@\"' "
         "\"$0\" \"$@\"",
         0, false},
        {"a rename refused with EBUSY", "out.txt", "out.txt",
         refused_rename + "EBUSY \"$0\" \"$@\"", 0, true},
        {"a rename refused with EPERM", "out.txt", "out.txt",
         refused_rename + "EPERM \"$0\" \"$@\"", 0, true},
        {"root's world-writable file in a sticky folder, written by another user", "sticky/out.txt",
         "sticky/out.txt", "", NOBODY, false},
    };
    for (const auto& c : cases) {
        if (c.needs_strace && !strace) continue;
        write_bytes(c.target, OLDER_TARGET);
        ASSERT_EQ(::chmod(c.target, 0666), 0);
        if (std::string(c.written) != c.target) {
            write_bytes(c.written, OLDER_TARGET);
            ASSERT_EQ(::chmod(c.written, 0666), 0);
        }
        struct stat before = stat_of(c.written);
        Start how;
        how.arguments = {"picture.txt", c.target};
        how.wrapper = c.wrapper;
        how.user = c.run_by;
        Ended ended = run(how);
        if (ended.exit_code == 99) {
            std::cout << c.what << ": skipped, no bind mount can be made here\n";
            continue;
        }
        EXPECT_EQ(ended.exit_code, 0) << c.what << ": " << ended.output << ended.errors;
        EXPECT_EQ(ended.errors, "") << c.what;
        EXPECT_EQ(read_bytes(c.written), picture) << c.what;
        struct stat after = stat_of(c.written);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": not written in place";
        EXPECT_EQ(after.st_uid, 0u) << c.what;
        std::vector<std::string> left = tree_entries();
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const std::string& name) {
                                    return name.find(".vortanex-") != std::string::npos;
                                }),
                  0)
            << c.what << ": a part folder is left";
        ::unlink(c.target);
        ::unlink(c.written);
    }
}

// ---- TMPDIR --------------------------------------------------------------------

// A TMPDIR that fails is not blamed on the target: the older bytes of a target
// written in place go to the system's temporary folder, and standard error
// names the folder that failed.
TEST(TargetTemporaryFolder, ATmpdirThatFailsFallsBackToTheSystemsFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    std::string picture = written_picture(".txt");
    ASSERT_EQ(::mkdir("shut", 0755), 0);
    write_bytes("shut/out.txt", OLDER_TARGET);
    ASSERT_EQ(::chmod("shut/out.txt", 0666), 0);
    ASSERT_EQ(::chmod("shut", 0555), 0); // the target is written in place
    ASSERT_EQ(::mkdir("roots", 0755), 0);
    write_bytes("a-file", "not a folder");
    std::string here = folder.path;
    const struct {
        std::string tmpdir;
        const char* reason; // null: nothing is said
    } cases[] = {
        {here + "/no-such-folder", "No such file or directory"},
        {here + "/a-file", "Not a directory"},
        {here + "/roots", "Permission denied"},
        {"", nullptr},
        {here, nullptr},
    };
    for (const auto& c : cases) {
        write_bytes("shut/out.txt", OLDER_TARGET);
        Start how;
        how.arguments = {"picture.txt", "shut/out.txt"};
        how.tmpdir = c.tmpdir.c_str();
        how.user = NOBODY;
        Ended ended = run(how);
        EXPECT_EQ(ended.exit_code, 0) << c.tmpdir << ": " << ended.output << ended.errors;
        EXPECT_EQ(ended.output, "") << c.tmpdir;
        EXPECT_EQ(read_bytes("shut/out.txt"), picture) << c.tmpdir;
        std::string said = c.reason == nullptr ? ""
                                               : "vortanex: " + c.tmpdir +
                                                     ": the temporary folder of TMPDIR failed (" +
                                                     c.reason + "); /tmp was used instead\n";
        EXPECT_EQ(ended.errors, said) << c.tmpdir;
        struct stat target = stat_of("shut/out.txt");
        std::string copies = "/tmp/vortanex-older-" + std::to_string(target.st_dev) + "-" +
                             std::to_string(target.st_ino) + "-";
        for (const std::string& name : folder_entries("/tmp"))
            EXPECT_NE(("/tmp/" + name).rfind(copies, 0), 0u) << c.tmpdir << ": a copy is left";
        for (const std::string& name : folder_entries("."))
            EXPECT_EQ(name.rfind("vortanex-older-", 0), std::string::npos) << c.tmpdir;
    }
}

// ---- Kills ---------------------------------------------------------------------

// A part folder that a killed run left behind (no run holds its lock) is
// removed by the next run that writes into its folder, whatever it holds
// (the whole part files of a batch's worker among them); one that a running
// write holds, and one of another user's, are kept.
TEST(TargetKills, APartFolderThatNoRunHoldsIsRemovedByTheNextRun) {
    TempFolder folder;
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir(".vortanex-Ab12Cd", 0700), 0);
    write_bytes(".vortanex-Ab12Cd/out.pvx", "a part file of a killed run");
    ASSERT_EQ(::mkdir(".vortanex-Ef34Gh", 0700), 0);
    ASSERT_EQ(::mkdir(".vortanex-Ij56Kl", 0700), 0);
    write_bytes(".vortanex-Ij56Kl/one.png", "whole part files");
    write_bytes(".vortanex-Ij56Kl/two.png", "of a worker killed");
    ASSERT_EQ(::mkdir(".vortanex-Mn78Op", 0700), 0); // empty: a kill before its part file
    int held = ::open(".vortanex-Ef34Gh", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // a write that runs
    write_bytes(".vortanex-Ef34Gh/out.txt", "a part file being written");
    std::vector<std::string> kept = {".vortanex-Ef34Gh", ".vortanex-Ef34Gh/out.txt"};
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(".vortanex-Qr90St", 0777), 0);
        write_bytes(".vortanex-Qr90St/theirs.png", "another user's");
        ASSERT_EQ(::chown(".vortanex-Qr90St", NOBODY, NOBODY), 0);
        kept.insert(kept.end(), {".vortanex-Qr90St", ".vortanex-Qr90St/theirs.png"});
    }
    kept.insert(kept.end(), {"new.pvx", "picture.txt"});
    EXPECT_EQ(run({"picture.txt", "new.pvx"}).exit_code, 0);
    EXPECT_EQ(tree_entries(), kept);
    ::close(held);
}

// Runs side by side in one folder leave the part folders of killed runs to a
// run that has the folder to itself: a run that finds the folder held by
// another one's write reads none of it, so that a folder of thousands of
// files under xargs -P is not read once a file.
TEST(TargetKills, APartFolderIsLeftWhileAnotherRunWritesBesideIt) {
    TempFolder folder;
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir(".vortanex-Ab12Cd", 0700), 0);
    write_bytes(".vortanex-Ab12Cd/out.pvx", "a part file of a killed run");
    int other_run = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other_run, 0);
    ASSERT_EQ(::flock(other_run, LOCK_SH), 0); // a write beside it
    EXPECT_EQ(run({"picture.txt", "one.pvx"}).exit_code, 0);
    EXPECT_EQ(tree_entries(),
              (std::vector<std::string>{".vortanex-Ab12Cd", ".vortanex-Ab12Cd/out.pvx", "one.pvx",
                                        "picture.txt"}));
    ::close(other_run);
    EXPECT_EQ(run({"picture.txt", "two.pvx"}).exit_code, 0);
    EXPECT_EQ(tree_entries(), (std::vector<std::string>{"one.pvx", "picture.txt", "two.pvx"}));
}

// The copies of a target's older bytes that killed runs left in the
// temporary folder are settled by the next run that writes the target in
// place: a whole one that differs from the target is named on standard error
// and kept for the user; one made only in part (still writable), or one that
// holds what the target holds, is removed, and so is an empty one of some
// time ago; one that a running write holds, a fresh empty one and another
// target's are left alone.
TEST(TargetKills, TheNextRunSettlesTheOlderBytesThatKilledRunsLeft) {
    TempFolder folder;
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir("tmp", 0700), 0);
    const std::string cut = "@07@an older";
    write_bytes("out.txt", cut);                       // as a kill left it
    ASSERT_EQ(::link("out.txt", "other-name.txt"), 0); // so it is written in place
    struct stat target = stat_of("out.txt");
    std::string of_target = "tmp/vortanex-older-" + std::to_string(target.st_dev) + "-" +
                            std::to_string(target.st_ino) + "-";
    const struct {
        const char* what;
        std::string copy;
        std::string bytes;
        mode_t mode;
        bool held;
        bool named; // named on standard error
        bool kept;  // still there after the run
    } copies[] = {
        {"a whole copy of other bytes", of_target + "Qr90St", OLDER_TARGET, 0400, false, true,
         true},
        {"a copy made in part", of_target + "Ab12Cd", "an ol", 0600, false, false, false},
        {"a whole copy of what the target holds", of_target + "Ef34Gh", cut, 0400, false, false,
         false},
        {"a copy that a running write holds", of_target + "Uv12Wx", OLDER_TARGET, 0400, true, false,
         true},
        {"a fresh empty copy (a running write's, not locked yet)", of_target + "Ij56Kl", "", 0600,
         false, false, true},
        {"an empty copy of two minutes ago", of_target + "Mn78Op", "", 0600, false, false, false},
        {"another target's copy", "tmp/vortanex-older-1-2-Yz34Ab", OLDER_TARGET, 0400, false, false,
         true},
    };
    std::vector<int> held;
    std::string said;
    for (const auto& c : copies) {
        write_bytes(c.copy, c.bytes);
        ASSERT_EQ(::chmod(c.copy.c_str(), c.mode), 0);
        if (!c.kept && c.bytes.empty()) {
            timespec two_minutes_ago[2] = {{std::time(nullptr) - 120, 0},
                                           {std::time(nullptr) - 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, c.copy.c_str(), two_minutes_ago, 0), 0);
        }
        if (c.held) {
            held.push_back(::open(c.copy.c_str(), O_RDONLY));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
        if (c.named)
            said += "vortanex: out.txt: a run that was killed while writing it left its older "
                    "bytes in " +
                    c.copy + "\n";
    }
    Start how;
    how.arguments = {"picture.txt", "out.txt"};
    how.tmpdir = "tmp";
    Ended ended = run(how);
    for (int fd : held)
        ::close(fd);
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.errors, said);
    for (const auto& c : copies) {
        EXPECT_EQ(file_exists(c.copy), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(read_bytes(c.copy), c.bytes) << c.what;
        }
    }
}

// One way of writing a target, killed at each of its system calls.
struct KilledWrite {
    const char* what;
    bool older;       // an older target is there
    bool second_name; // the target has two names, so it is written in place
    bool shut;        // its folder takes no new file, so it is written in place
    uid_t user;       // who writes it; 0: the test's own user
};

// What the kills of one way of writing left.
struct KillCount {
    int kills = 0;
    int older_whole = 0;  // the target as it was
    int new_whole = 0;    // the new picture whole
    int absent = 0;       // no target (a new one, not yet written)
    int cut_kept = 0;     // the target cut short, its older bytes in a named copy
    int lost = 0;         // the target cut short and its older bytes nowhere
    int part_folders = 0; // part folders left
    int copies = 0;       // named copies of older bytes left
    int named = 0;        // of them, named by the next run
    int empty_kept = 0;   // of them, empty and left alone by the next run (the rest removed)
};

// The system calls of one run of the program, in order, by name (from
// strace's log), blank up to the write: from the first that names the
// target's folder once the source has been read.
std::vector<std::string> calls_of_the_write(const std::string& log) {
    std::ifstream in(log);
    std::vector<std::string> names;
    std::string line;
    bool read = false;
    bool writing = false;
    while (std::getline(in, line)) {
        size_t open = line.find('(');
        if (line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0 || open == std::string::npos)
            continue;
        read = read || line.rfind("pread64(", 0) == 0;
        writing = writing || (read && line.find("\"work") != std::string::npos);
        names.push_back(writing ? line.substr(0, open) : "");
    }
    return names;
}

// Whether a system call leaves the disk and the files as they were: a kill at
// the call after it finds what a kill at it found.
bool leaves_the_disk_alone(const std::string& call) {
    static const char* const calls[] = {
        "rt_sigaction", "rt_sigprocmask", "brk",   "mmap",      "munmap", "mprotect",
        "newfstatat",   "fstat",          "statx", "lseek",     "ioctl",  "getpid",
        "getrandom",    "pread64",        "read",  "getdents64"};
    return std::find(std::begin(calls), std::end(calls), call) != std::end(calls);
}

// SIGKILL at each system call of a write, from the first that touches the
// target's folder to the end: the target is always the older one or the new
// one whole, or cut short with its older bytes in a named copy; a part folder
// left behind goes with the next run, which also names every copy left.
TEST(TargetKills, ASigkillAtEachSystemCallOfAWriteLosesNoOlderTarget) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    TempFolder folder;
    ASSERT_EQ(::chmod(".", 0777), 0);
    write_bytes("picture.txt", PICTURE);
    write_bytes("second.txt", "@2F@another picture\r\n");
    std::string picture = written_picture(".txt");
    ASSERT_EQ(::mkdir("work", 0755), 0);
    ASSERT_EQ(::mkdir("tmp", 0777), 0);
    ASSERT_EQ(::chmod("tmp", 0777), 0);
    const std::string older = repeat_bytes("@07@an older target of several kilobytes\r\n", 300);
    const KilledWrite ways[] = {
        {"a new target", false, false, false, 0},
        {"an older target replaced", true, false, false, 0},
        {"an older target of two names, written in place", true, true, false, 0},
        {"an older target in a folder that takes no new file, written in place", true, false, true,
         NOBODY},
    };
    for (const KilledWrite& way : ways) {
        if (way.user != 0 && ::geteuid() != 0) continue; // needs root to become another user
        // Sets the disk up as before the write.
        auto set_up = [&] {
            ::chmod("work", 0755);
            ASSERT_EQ(std::system("rm -rf work/* work/.vortanex-* tmp/*"), 0);
            if (way.older) write_bytes("work/out.txt", older);
            if (way.second_name) {
                ASSERT_EQ(::link("work/out.txt", "work/other-name.txt"), 0);
            }
            if (way.shut) {
                ASSERT_EQ(::chmod("work/out.txt", 0666), 0);
                ASSERT_EQ(::chmod("work", 0555), 0);
            }
        };
        set_up();
        Start traced;
        traced.arguments = {"picture.txt", "work/out.txt"};
        traced.tmpdir = "tmp";
        traced.user = way.user;
        traced.wrapper = "exec strace -qq -o trace.log \"$0\" \"$@\"";
        ASSERT_EQ(run(traced).exit_code, 0) << way.what;
        std::vector<std::string> calls = calls_of_the_write("trace.log");
        ::unlink("trace.log");
        KillCount count;
        std::map<std::string, int> seen;
        // Under memcheck, which runs this test for the memory faults of the
        // runs after each kill, a kill that would find the disk as the kill
        // before it did is left out.
        const bool every_state_once = std::getenv("VORTANEX_UNDER_VALGRIND") != nullptr;
        std::string previous;
        for (const std::string& call : calls) {
            int occurrence = ++seen[call];
            bool same_state = every_state_once && leaves_the_disk_alone(previous);
            previous = call;
            if (call.empty() || same_state) continue;
            set_up();
            Start killed = traced;
            killed.wrapper = "exec strace -qq -o /dev/null -e inject=" + call +
                             ":signal=KILL:when=" + std::to_string(occurrence) + " \"$0\" \"$@\"";
            run(killed);
            ++count.kills;
            std::string what =
                std::string(way.what) + ", killed at " + call + " #" + std::to_string(occurrence);
            std::vector<std::string> copies;
            for (const std::string& name : folder_entries("tmp"))
                copies.push_back("tmp/" + name);
            bool kept = std::any_of(copies.begin(), copies.end(),
                                    [&](const std::string& c) { return read_bytes(c) == older; });
            if (!file_exists("work/out.txt")) {
                ++count.absent;
                EXPECT_FALSE(way.older) << what << ": the older target is gone";
            } else if (std::string now = read_bytes("work/out.txt"); way.older && now == older) {
                ++count.older_whole;
            } else if (now == picture) {
                ++count.new_whole;
            } else if (kept) {
                ++count.cut_kept;
            } else {
                ++count.lost;
                ADD_FAILURE() << what << ": the target is cut short and its older bytes lost";
            }
            if (way.second_name) {
                EXPECT_EQ(stat_of("work/out.txt").st_ino, stat_of("work/other-name.txt").st_ino)
                    << what;
            }
            std::vector<std::string> parts;
            for (const std::string& name : folder_entries("work"))
                if (name.rfind(".vortanex-", 0) == 0) parts.push_back(name);
            count.part_folders += static_cast<int>(parts.size());
            count.copies += static_cast<int>(copies.size());

            // The next run into the folder removes the part folders left;
            // writing the target, it names each copy of older bytes that it
            // keeps, and the one that a cut target needs is among them.
            bool cut_short = file_exists("work/out.txt") && read_bytes("work/out.txt") != older &&
                             read_bytes("work/out.txt") != picture;
            Start next = traced;
            next.wrapper.clear();
            next.arguments = {"second.txt", way.older ? "work/out.txt" : "work/another.txt"};
            Ended after = run(next);
            EXPECT_EQ(after.exit_code, 0) << what;
            for (const std::string& name : folder_entries("work"))
                EXPECT_NE(name.rfind(".vortanex-", 0), 0u) << what << ": a part folder stays";
            for (const std::string& copy : copies) {
                bool named = after.errors.find("left its older bytes in " + copy + "\n") !=
                             std::string::npos;
                if (named) ++count.named;
                if (!named && file_exists(copy)) ++count.empty_kept;
                if (file_exists(copy) && !read_bytes(copy).empty()) {
                    EXPECT_TRUE(named) << what << ": " << copy << " stays unnamed";
                }
                if (named) {
                    EXPECT_EQ(read_bytes(copy), older) << what << ": " << copy;
                }
                if (cut_short && read_bytes(copy) == older) {
                    EXPECT_TRUE(named) << what << ": the copy that the cut target needs";
                }
            }
        }
        std::cout << way.what << ": " << count.kills << " kills; target as it was "
                  << count.older_whole << ", new picture " << count.new_whole << ", no target "
                  << count.absent << ", cut short with its older bytes kept " << count.cut_kept
                  << ", lost " << count.lost << "; part folders left " << count.part_folders
                  << ", copies of older bytes left " << count.copies << ", named by the next run "
                  << count.named << ", empty ones left alone " << count.empty_kept << "\n";
        EXPECT_GT(count.kills, 10) << way.what << ": the trace did not reach the write";
        EXPECT_EQ(count.lost, 0) << way.what;
    }
}

} // namespace
