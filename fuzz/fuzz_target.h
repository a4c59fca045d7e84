// The entry point that every fuzz target shares: one run function, its first
// broken invariant aborting the fuzzer so that the input is kept.
#pragma once

#include "fuzz_checks.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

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

// Moves into a fresh folder for the whole runs' files, in memory when it can.
inline void enter_scratch_folder() {
    char in_memory[] = "/dev/shm/vortanex-fuzz-XXXXXX";
    char on_disk[] = "/tmp/vortanex-fuzz-XXXXXX";
    const char* folder = ::mkdtemp(in_memory);
    if (folder == nullptr) folder = ::mkdtemp(on_disk);
    if (folder == nullptr || ::chdir(folder) != 0) std::abort();
    scratch_folder() = folder;
    std::atexit(remove_scratch_folder);
}

} // namespace fuzz
