// Cost of the console's ANSI driver drawing real ANSI art from the corpus
// (../shared/corpus/ansi): the two largest files and a small one (skipped
// without the corpus), and a run of escape sequences alone.
#include "pc/machine.h"
#include "platform/platform.h"
#include "support/test_machine.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The bytes that a conversion prints of a file: those before its first zero byte.
std::string read_art(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.find('\0'));
}

// Draws console output through the driver from a fresh console, again and again.
void draw_output(benchmark::State& state, const std::string& art) {
    prepare_test_machine();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        reset_platform();
        set_cursor_position(1, 1);
        write_console(art.data(), art.size());
        test_run.console_output.clear();
        benchmark::DoNotOptimize(screen_buffer()[0]);
        test_run.events.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(art.size()));
}

// Draws one art file of the corpus; skipped when the file cannot be read.
void draw_art_file(benchmark::State& state, const char* name) {
    std::string art = read_art(std::string(VORTANEX_CORPUS_DIR) + "/" + name);
    if (art.empty()) {
        state.SkipWithError("the file is not in the corpus folder (../shared/corpus/ansi)");
        return;
    }
    draw_output(state, art);
}
BENCHMARK_CAPTURE(draw_art_file, rad_piranha_31_kb, "rad-PIRANHA.ANS");
BENCHMARK_CAPTURE(draw_art_file, k1_bombq_28_kb, "k1-bombq.ans");
BENCHMARK_CAPTURE(draw_art_file, jah_menu_2_kb, "jah-menu.ans");

// What one escape sequence costs: 7,800 ESC [ s in a row (rad-PIRANHA.ANS is
// 7,547 sequences, 5,525 of them ESC [ s, in its 31 KB).
void draw_escape_sequences(benchmark::State& state) {
    std::string saves;
    for (int i = 0; i < 7800; ++i)
        saves += "\x1b[s";
    draw_output(state, saves);
}
BENCHMARK(draw_escape_sequences);

} // namespace
