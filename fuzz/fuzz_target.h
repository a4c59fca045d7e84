// The entry point that every fuzz target shares: one run function, its first
// broken invariant aborting the fuzzer so that the input is kept.
#pragma once

#include "fuzz_checks.h"
#include "support/test_machine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Defines the fuzzer's entry for a run function.
#define VORTANEX_FUZZ_TARGET(run)                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                      \
        fuzz::fail_on_fault(run(data, size));                                                      \
        return 0;                                                                                  \
    }

namespace fuzz {

// The scratch folder of the whole runs.
inline std::string& scratch_folder() {
    static std::string folder;
    return folder;
}

// Removes the scratch folder and what the last run left in it.
inline void remove_scratch_folder() {
    if (scratch_folder().empty()) return;
    std::string command = "rm -rf '" + scratch_folder() + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

// Removes the scratch folders of fuzzer processes that have ended (a fuzzer
// may end without running its exit handlers).
inline void remove_stale_scratch_folders(const std::string& parent) {
    std::vector<std::string> stale;
    for (const std::string& name : folder_entries(parent)) {
        const std::string prefix = "vortanex-fuzz-";
        if (name.rfind(prefix, 0) != 0) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(parent + "/" + name);
    }
    for (const std::string& path : stale) {
        std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
}

// Moves into a fresh folder for the whole runs' files, in memory when it can;
// the folder is named after the process.
inline void enter_scratch_folder() {
    std::string parent = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    remove_stale_scratch_folders(parent);
    std::string folder = parent + "/vortanex-fuzz-" + std::to_string(::getpid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) std::abort();
    if (::chdir(folder.c_str()) != 0) std::abort();
    scratch_folder() = folder;
    std::atexit(remove_scratch_folder);
}

} // namespace fuzz
