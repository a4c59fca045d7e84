// Helpers of the fault tests: what a folder holds, and small display files.
#pragma once

#include "display/display_file.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <vector>

namespace faults {

// The names in the current folder, sorted.
inline std::vector<std::string> folder_entries() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(".")) {
        while (dirent* entry = ::readdir(d)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A display file: the header, then one literal record for each character.
inline std::string display_file_of(const std::string& characters, uint8_t attribute) {
    std::string bytes(reinterpret_cast<const char*>(DISPLAY_HEADER), DISPLAY_HEADER_BYTES);
    for (char c : characters) {
        bytes.push_back(c);
        bytes.push_back(static_cast<char>(attribute));
    }
    return bytes;
}

// Gives a child process the default action for every signal the tests send,
// and blocks none of them.
inline void reset_signals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace faults
