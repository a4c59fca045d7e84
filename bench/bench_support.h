// What the benchmarks share: the pictures they draw and write (sample_text.h),
// and folders for real target files.
#pragma once

#include "sample_text.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// A fresh folder inside `parent`, removed with the file in it when it goes.
struct BenchFolder {
    explicit BenchFolder(const std::string& parent) {
        std::string pattern = parent + "/vortanex-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~BenchFolder() {
        if (path.empty()) return;
        ::unlink(target().c_str());
        ::rmdir(path.c_str());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    // The one target file that a benchmark writes, again and again.
    std::string target() const { return path + "/TARGET.OUT"; }
    std::string path; // empty when no folder could be made
};

// Where targets "on the disk" go: the build folder, which lies on the work disk.
inline const char* disk_folder() {
    return VORTANEX_BENCH_DISK_DIR;
}

// Where targets on tmpfs go.
inline const char* tmpfs_folder() {
    return "/dev/shm";
}
