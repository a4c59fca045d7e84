// How the built program writes a target that is not a plain file of the
// user's own: links planted by another user, files of other owners and of
// several names, targets that cannot be renamed over, a TMPDIR that fails,
// part folders of killed runs, and a SIGKILL at every system call of a write.
#include "fault_helpers.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cerrno>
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
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

constexpr uid_t NOBODY = 65534;
const std::string OLDER_TARGET = "an older target\r\n";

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
// removed by the next run that writes into its folder; one that a running
// write holds, and a folder of that name that holds more than a part file,
// are kept.
TEST(TargetKills, APartFolderThatNoRunHoldsIsRemovedByTheNextRun) {
    TempFolder folder;
    write_bytes("picture.txt", PICTURE);
    ASSERT_EQ(::mkdir(".vortanex-Ab12Cd", 0700), 0);
    write_bytes(".vortanex-Ab12Cd/out.pvx", "a part file of a killed run");
    ASSERT_EQ(::mkdir(".vortanex-Ef34Gh", 0700), 0);
    ASSERT_EQ(::mkdir(".vortanex-Ij56Kl", 0700), 0);
    write_bytes(".vortanex-Ij56Kl/one", "not");
    write_bytes(".vortanex-Ij56Kl/two", "a part folder");
    ASSERT_EQ(::mkdir(".vortanex-Mn78Op", 0700), 0); // empty: a kill before its part file
    int held = ::open(".vortanex-Ef34Gh", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // a write that runs
    write_bytes(".vortanex-Ef34Gh/out.txt", "a part file being written");
    EXPECT_EQ(run({"picture.txt", "new.pvx"}).exit_code, 0);
    EXPECT_EQ(tree_entries(),
              (std::vector<std::string>{".vortanex-Ef34Gh", ".vortanex-Ef34Gh/out.txt",
                                        ".vortanex-Ij56Kl", ".vortanex-Ij56Kl/one",
                                        ".vortanex-Ij56Kl/two", "new.pvx", "picture.txt"}));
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
    const std::string cut = "an older";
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
    const std::string older = repeat_bytes("an older target of several kilobytes\r\n", 300);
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
