// Cost of the colour-code text renderer per byte of text and of the writer
// per screen cell. Run build/vortanex_benchmarks; time is virtual, so the
// scroll pauses and bells cost nothing here.
#include "colortext/color_text.h"
#include "colortext/color_text_writer.h"
#include "pc/machine.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TEXT_BYTES = 32767; // the longest text the renderer draws

// A colour-code text of lines of 80 cells, a colour code every few cells.
std::vector<uint8_t> make_text() {
    std::mt19937 random(7);
    const char hex[] = "0123456789ABCDEF";
    std::string text;
    while (text.size() < TEXT_BYTES) {
        for (int column = 0; column < 80; ++column) {
            if (random() % 6 == 0) {
                text += '@';
                text += hex[random() % 16];
                text += hex[random() % 16];
                text += '@';
            }
            text += static_cast<char>(0x20 + random() % 0x5F);
        }
        text += "\r\n";
    }
    text.resize(TEXT_BYTES);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A full 80 x 25 screen of characters and blanks in mixed attributes.
std::vector<uint8_t> make_screen() {
    std::mt19937 random(11);
    std::vector<uint8_t> cells(80 * 25 * 2);
    for (size_t cell = 0; cell < 80 * 25; ++cell) {
        cells[2 * cell] = random() % 3 == 0 ? 0x20 : static_cast<uint8_t>(0x21 + random() % 0x5E);
        cells[2 * cell + 1] = static_cast<uint8_t>(random() % 8 == 0 ? random() % 256 : 0x1F);
    }
    return cells;
}

// Draws a 32 KB text, scrolling through it, again and again.
void render_32_kb_text(benchmark::State& state) {
    reset_machine();
    std::vector<uint8_t> text = make_text();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        render_color_text(text.data(), true, static_cast<int16_t>(text.size()), text.size());
        benchmark::DoNotOptimize(screen_buffer()[0]);
        machine.events.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(render_32_kb_text);

// Writes a full screen as colour-code text to the named target, again and again.
void write_full_screen(benchmark::State& state, const char* target) {
    reset_machine();
    std::vector<uint8_t> screen = make_screen();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        copy_bytes(screen_buffer(), screen.data(), screen.size());
        write_color_text(target, 25);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 80 * 25);
}

// The writer's own work: the bytes go to a device that drops them.
void write_full_screen_to_null_device(benchmark::State& state) {
    write_full_screen(state, "/dev/null");
}
BENCHMARK(write_full_screen_to_null_device);

// The writer with a real file: a new file beside the target, synced and
// renamed over it, so the file system's cost is in it too.
void write_full_screen_to_file(benchmark::State& state) {
    char folder[] = "/tmp/vortanex-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string target = std::string(folder) + "/SCREEN.TXT";
    write_full_screen(state, target.c_str());
    ::unlink(target.c_str());
    ::rmdir(folder);
}
BENCHMARK(write_full_screen_to_file);

} // namespace
