// Cost of the display-file writer on a full screen, to a device that drops
// the bytes and to real files, and of the record decoder drawing what it wrote.
#include "bench_support.h"
#include "driver/run_ends.h"
#include "driver/targets.h"
#include "formats/display/display_file.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "support/screen_files.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Writes a full screen as a display file to the named target, again and again.
void write_display(benchmark::State& state, const std::string& target) {
    reset_machine();
    std::vector<uint8_t> screen = make_mixed_screen();
    copy_bytes(screen_buffer(), screen.data(), screen.size());
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores)
        write_display_file(target.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(DISPLAY_HEADER_BYTES + screen.size()));
}

// The writer's own work: the bytes go to a device that drops them.
void write_display_file_to_null_device(benchmark::State& state) {
    write_display(state, "/dev/null");
}
BENCHMARK(write_display_file_to_null_device);

// The writer with a real file in a folder, synced and renamed over the target.
void write_display_file_in(benchmark::State& state, const char* parent) {
    BenchFolder folder(parent);
    if (folder.path.empty()) {
        state.SkipWithError("no folder for the target");
        return;
    }
    write_display(state, folder.target());
}

// A file on the work disk: the sync waits for the disk.
void write_display_file_on_disk(benchmark::State& state) {
    write_display_file_in(state, disk_folder());
}
BENCHMARK(write_display_file_on_disk)->UseRealTime();

// A file on tmpfs: the sync costs next to nothing.
void write_display_file_on_tmpfs(benchmark::State& state) {
    write_display_file_in(state, tmpfs_folder());
}
BENCHMARK(write_display_file_on_tmpfs)->UseRealTime();

// Draws the records of a display file of a full screen of mixed cells, as the
// writer wrote it (one literal record a cell).
void render_display_file(benchmark::State& state) {
    reset_machine();
    std::vector<uint8_t> screen = make_mixed_screen();
    std::vector<uint8_t> file(DISPLAY_HEADER, DISPLAY_HEADER + DISPLAY_HEADER_BYTES);
    file.insert(file.end(), screen.begin(), screen.end());
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        render_display_records(screen_view(), file.data(), static_cast<int32_t>(file.size()), true);
        benchmark::DoNotOptimize(screen_buffer()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(file.size()));
}
BENCHMARK(render_display_file);

} // namespace
