// Runs commands many times, in turn run after run, each one headless in
// exactly the same way, and prints the CPU time (user + system) that a run of
// each costs: the median and quartiles over the runs, and the median wall time.
//
// Every run is started alike: posix_spawn in a session of its own (so without
// a controlling terminal), standard input, output and error on /dev/null, the
// environment as given. No shell and no wrapper stand between this program and
// any of the commands, so a command that does nothing (/bin/true) shows what
// starting a process costs, and the ratio to it what a command adds.
//
// Usage: cpu_per_run RUNS COMMAND [ARGUMENT...] [-- COMMAND [ARGUMENT...]]...
// Prints one line per command, in the order given:
//   median_us  first_quartile_us  third_quartile_us  wall_median_us  failed_runs
// A failed run is one that did not end with exit code 0.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<char*> argv; // null-terminated
    std::vector<double> cpu_us;
    std::vector<double> wall_us;
    int failed_runs = 0;
};

// Splits the arguments at each "--" into commands.
std::vector<Command> read_commands(int argc, char** argv) {
    std::vector<Command> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().argv.push_back(argv[i]);
    }
    for (Command& command : commands)
        command.argv.push_back(nullptr);
    return commands;
}

// Runs a command once, headless, and notes its CPU and wall time.
bool run_once(Command& command, bool counted) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned =
        posix_spawnp(&pid, command.argv[0], &actions, &attributes, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        std::fprintf(stderr, "cpu_per_run: cannot start %s: %s\n", command.argv[0],
                     std::strerror(spawned));
        return false;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return false;
    }
    auto end = std::chrono::steady_clock::now();
    if (!counted) return true;
    double cpu_us = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    command.cpu_us.push_back(cpu_us);
    command.wall_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++command.failed_runs;
    return true;
}

// The value at a fraction of the way through sorted values (linear between neighbours).
double quantile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    double at = fraction * static_cast<double>(values.size() - 1);
    auto below = static_cast<size_t>(at);
    size_t above = std::min(below + 1, values.size() - 1);
    double weight = at - static_cast<double>(below);
    return values[below] * (1 - weight) + values[above] * weight;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cpu_per_run RUNS COMMAND [ARGUMENT...] [-- COMMAND...]...\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    std::vector<Command> commands = read_commands(argc, argv);
    for (const Command& command : commands) {
        if (command.argv.size() < 2) {
            std::fprintf(stderr, "cpu_per_run: an empty command\n");
            return 2;
        }
    }
    // One round not counted, so that every file is in the page cache; then the
    // rounds, each starting one command further on, so that no command always
    // follows the same one.
    size_t count = commands.size();
    for (int round = -1; round < runs; ++round) {
        for (size_t i = 0; i < count; ++i) {
            Command& command = commands[(i + static_cast<size_t>(round + 1)) % count];
            if (!run_once(command, round >= 0)) return 1;
        }
    }
    for (const Command& command : commands)
        std::printf("%.1f %.1f %.1f %.1f %d\n", quantile(command.cpu_us, 0.5),
                    quantile(command.cpu_us, 0.25), quantile(command.cpu_us, 0.75),
                    quantile(command.wall_us, 0.5), command.failed_runs);
    return 0;
}
