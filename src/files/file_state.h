// The state of the file layer that its files share (files.cpp,
// input_files.cpp); reset_file_layer starts it afresh.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FileState {
    bool sweeps_part_folders = true;   // a new stream first removes those killed runs left
    bool regular_sources_only = false; // a source that is no regular file is refused (a batch)
    // Asked while a read or the wait for a FIFO's writer waits: whether to give up.
    bool (*stop_input_wait)(void* context) = nullptr;
    void* stop_input_context = nullptr;
    int16_t last_error = 0;
    int last_errno = 0;         // the host's errno behind last_error
    std::string last_file_name; // the name the last open or create was given
    std::vector<std::string> typed_names;
    // The program's own reason for the last failure, when it has one, and the
    // notes kept for standard error: a name and what is said of it.
    std::string last_failure_text;
    std::vector<std::pair<std::string, std::string>> file_notes;
};

// The file layer's state: one for the process, as the descriptors are.
extern FileState file_state;
