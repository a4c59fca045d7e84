// A model of the ways a batch can make many new files in one folder, timed
// side by side: processes that each make their share of the files (4,010
// bytes each, written and synced), the ways taking turns round after round in
// fresh folders, so that the noise of a shared machine falls on all of them.
//
//   create       O_CREAT | O_EXCL in the folder (what cp does after its look)
//   look+create  a stat of the missing name first, then the same
//   link         a file without a name (O_TMPFILE) in the folder, linked in
//                under its name (linkat): a new target's way
//   own+link     the same file made in a part folder of the process's own,
//                linked into the folder: a batch's worker's way
//   rename       made in a part folder of the process's own, renamed into
//                the folder: the way of before, without its looks
//   looks+rename four stats and a failing open of the missing name first
//                (the way of before, as it was)
//
// Usage: name_costs [-p PROCESSES] [-n FILES] [-r ROUNDS] FOLDER
// Prints each way's median wall time over the rounds, the lowest and highest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Way { CREATE, LOOK_CREATE, LINK, OWN_LINK, RENAME, LOOKS_RENAME };

struct WayName {
    Way way;
    const char* name;
};
constexpr WayName WAYS[] = {{Way::CREATE, "create"}, {Way::LOOK_CREATE, "look+create"},
                            {Way::LINK, "link"},     {Way::OWN_LINK, "own+link"},
                            {Way::RENAME, "rename"}, {Way::LOOKS_RENAME, "looks+rename"}};

constexpr size_t FILE_BYTES = 4010;

// Looks at a missing name as the program did before: stats and a failing open.
void look_at(int folder, const char* name, int looks) {
    struct stat info {};
    for (int i = 0; i < looks; ++i)
        ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW);
    if (looks > 1) {
        int fd = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
}

// Writes and syncs a file's bytes; false on failure.
bool fill(int fd, const char* bytes) {
    return ::write(fd, bytes, FILE_BYTES) == static_cast<ssize_t>(FILE_BYTES) && ::fsync(fd) == 0;
}

// Makes one new file in the folder in a way; false on failure.
bool make_file(Way way, int folder, int part, const char* name, const char* bytes) {
    bool made = false;
    int fd = -1;
    switch (way) {
    case Way::LOOK_CREATE:
        look_at(folder, name, 1);
        [[fallthrough]];
    case Way::CREATE:
        fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        made = fd >= 0 && fill(fd, bytes);
        break;
    case Way::LINK:
    case Way::OWN_LINK:
        fd = ::openat(way == Way::LINK ? folder : part, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        made = fd >= 0 && fill(fd, bytes) && ::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0;
        break;
    case Way::LOOKS_RENAME:
        look_at(folder, name, 4);
        [[fallthrough]];
    case Way::RENAME:
        fd = ::openat(part, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        made = fd >= 0 && fill(fd, bytes) && ::renameat(part, name, folder, name) == 0;
        break;
    }
    if (fd >= 0) ::close(fd);
    return made;
}

// Makes the files in a fresh folder with the processes; the wall seconds.
double run_way(Way way, const std::string& parent, int processes, int files) {
    std::string folder_path = parent + "/name-costs";
    std::string remove = "rm -rf '" + folder_path + "'";
    if (std::system(remove.c_str()) != 0 || ::mkdir(folder_path.c_str(), 0755) != 0) return -1;
    auto started = std::chrono::steady_clock::now();
    for (int p = 0; p < processes; ++p) {
        if (::fork() != 0) continue;
        static char bytes[FILE_BYTES];
        std::memset(bytes, 'x', sizeof bytes);
        int folder = ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        std::string part_name = ".part-" + std::to_string(p);
        ::mkdirat(folder, part_name.c_str(), 0700);
        int part = ::openat(folder, part_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        bool good = folder >= 0 && part >= 0;
        for (int i = p; good && i < files; i += processes) {
            char name[32];
            std::snprintf(name, sizeof name, "f%07d.pvx", i);
            good = make_file(way, folder, part, name, bytes);
        }
        ::_exit(good ? 0 : 1);
    }
    bool good = true;
    int status = 0;
    while (::wait(&status) > 0)
        good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::system(remove.c_str());
    return good ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    int processes = 13;
    int files = 20000;
    int rounds = 5;
    int option = 0;
    while ((option = ::getopt(argc, argv, "p:n:r:")) != -1) {
        if (option == 'p') processes = std::atoi(optarg);
        if (option == 'n') files = std::atoi(optarg);
        if (option == 'r') rounds = std::atoi(optarg);
        if (option == '?') return 2;
    }
    if (optind + 1 != argc || processes < 1 || files < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: name_costs [-p PROCESSES] [-n FILES] [-r ROUNDS] FOLDER\n");
        return 2;
    }
    std::vector<std::vector<double>> times(std::size(WAYS));
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < std::size(WAYS); ++i) {
            size_t at = (i + static_cast<size_t>(round)) % std::size(WAYS);
            double seconds = run_way(WAYS[at].way, argv[optind], processes, files);
            if (seconds < 0) {
                std::fprintf(stderr, "name_costs: %s failed\n", WAYS[at].name);
                return 1;
            }
            times[at].push_back(seconds);
        }
    }
    std::printf("%d files of %zu bytes, %d processes, %d rounds: median (lowest-highest) s\n",
                files, FILE_BYTES, processes, rounds);
    for (size_t i = 0; i < std::size(WAYS); ++i) {
        std::vector<double>& t = times[i];
        std::sort(t.begin(), t.end());
        std::printf("  %-13s %.3f (%.3f-%.3f)\n", WAYS[i].name, t[t.size() / 2], t.front(),
                    t.back());
    }
    return 0;
}
