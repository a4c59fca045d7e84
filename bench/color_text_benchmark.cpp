// Cost of the colour-code text renderer on a 32 KB text and of the writer on a
// full screen, to a device that drops the bytes and to real files. Run
// build/vortanex_benchmarks; time is virtual, so the scroll pauses and bells
// cost nothing here.
#include "bench_support.h"
#include "driver/run_ends.h"
#include "driver/source_formats.h"
#include "driver/targets.h"
#include "formats/colortext/color_text.h"
#include "formats/colortext/color_text_writer.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "support/screen_files.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t TEXT_BYTES = 32767; // the longest text the renderer draws

// Draws a colour-code text of some length, again and again.
void render_text(benchmark::State& state, size_t bytes) {
    reset_machine();
    std::vector<uint8_t> text = make_color_code_text(bytes);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        render_color_text(shown_color_text_events(), text.data(), true,
                          static_cast<int16_t>(text.size()), text.size());
        benchmark::DoNotOptimize(screen_buffer()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

// A 32 KB text, scrolling through it (about 220 scrolls).
void render_32_kb_text(benchmark::State& state) {
    render_text(state, TEXT_BYTES);
}
BENCHMARK(render_32_kb_text);

// The same text with the rows that scroll off kept, as for a whole drawing
// (an image's or a page's): the room made once, as a batch's worker keeps it.
void render_32_kb_text_keeping_rows(benchmark::State& state) {
    reset_machine();
    std::vector<uint8_t> text = make_color_code_text(TEXT_BYTES);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        start_keeping_scrolled_rows(text.size());
        render_color_text(shown_color_text_events(), text.data(), true,
                          static_cast<int16_t>(text.size()), text.size());
        keep_scrolled_rows_room(std::move(take_scrolled_rows().cells));
        benchmark::DoNotOptimize(screen_buffer()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(render_32_kb_text_keeping_rows);

// Texts of 8 KB and 16 KB: the cost grows with the length.
void render_text_of_bytes(benchmark::State& state) {
    render_text(state, static_cast<size_t>(state.range(0)));
}
BENCHMARK(render_text_of_bytes)->Arg(8192)->Arg(16384);

// The same length of text without colour codes: lines of 80 plain cells, so
// that what is left is the plain cells and the scrolls (about 390), each
// moving 24 rows of the screen up with the block copy.
void render_32_kb_text_without_colour_codes(benchmark::State& state) {
    reset_machine();
    std::vector<uint8_t> text;
    while (text.size() < TEXT_BYTES) {
        text.insert(text.end(), 80, static_cast<uint8_t>('a' + text.size() % 26));
        text.push_back('\r');
        text.push_back('\n');
    }
    text.resize(TEXT_BYTES);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        render_color_text(shown_color_text_events(), text.data(), true,
                          static_cast<int16_t>(text.size()), text.size());
        benchmark::DoNotOptimize(screen_buffer()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(render_32_kb_text_without_colour_codes);

// One scroll's block move: the 24 lower rows of the screen up by one row.
void move_24_rows_up(benchmark::State& state) {
    reset_machine();
    uint8_t* screen = screen_buffer();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        copy_bytes(screen, screen + 160, 24 * 160);
        benchmark::DoNotOptimize(screen[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * 160);
}
BENCHMARK(move_24_rows_up);

// Writes a full screen as colour-code text to the named target, again and again.
void write_full_screen(benchmark::State& state, const std::string& target) {
    reset_machine();
    std::vector<uint8_t> screen = make_mixed_screen();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        copy_bytes(screen_buffer(), screen.data(), screen.size());
        write_color_text(target.c_str(), 25);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 80 * 25);
}

// The writer's own work: the bytes go to a device that drops them.
void write_full_screen_to_null_device(benchmark::State& state) {
    write_full_screen(state, "/dev/null");
}
BENCHMARK(write_full_screen_to_null_device);

// The writer with a real file in a folder: a new file beside the target,
// synced and renamed over it, so the file system's cost is in it too.
void write_full_screen_to_file_in(benchmark::State& state, const char* parent) {
    BenchFolder folder(parent);
    if (folder.path.empty()) {
        state.SkipWithError("no folder for the target");
        return;
    }
    write_full_screen(state, folder.target());
}

// A file on the work disk: the sync waits for the disk.
void write_full_screen_to_file_on_disk(benchmark::State& state) {
    write_full_screen_to_file_in(state, disk_folder());
}
BENCHMARK(write_full_screen_to_file_on_disk)->UseRealTime();

// A file on tmpfs: the sync costs next to nothing.
void write_full_screen_to_file_on_tmpfs(benchmark::State& state) {
    write_full_screen_to_file_in(state, tmpfs_folder());
}
BENCHMARK(write_full_screen_to_file_on_tmpfs)->UseRealTime();

} // namespace
