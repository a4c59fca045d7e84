// Prints how many bytes the terminal layer sends to paint a full picture (the
// built-in help screen, or a file shown with /c), a full screen of random
// cells, and a change of one cell.
//
// Usage: terminal_bytes [FILE]
#include "driver/startup.h"
#include "pc/machine.h"
#include "support/memory_terminal.h"
#include "support/test_machine.h"
#include "terminal/painter.h"

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

// Bytes sent for a run of the program up to the give-back, on a memory terminal.
size_t bytes_to_show(int argc, char** argv) {
    prepare_test_machine();
    open_memory_terminal(MemoryTerminal{});
    machine.keys.push_back('x');
    catch_exit_code([&] { run_vortanex(argc, argv); });
    std::string_view sent = memory_terminal.output;
    size_t give_back = sent.find("\x1b[?1049l");
    return give_back == std::string_view::npos ? sent.size() : give_back;
}

// Bytes to paint the screen buffer as it stands, onto a terminal that shows what `state` says.
size_t bytes_to_paint(PaintState& state) {
    std::string out;
    PaintScreen screen{screen_buffer(), machine.rows, machine.columns, 1, 1, false};
    append_screen_update(out, state, screen);
    return out.size();
}

} // namespace

int main(int argc, char** argv) {
    char name[] = "vortanex";
    char colour[] = "/c";
    char* help_argv[] = {name, nullptr};
    char* file_argv[] = {name, argc > 1 ? argv[1] : nullptr, colour, nullptr};
    size_t picture = argc > 1 ? bytes_to_show(3, file_argv) : bytes_to_show(1, help_argv);

    prepare_test_machine();
    std::mt19937 random(437);
    for (size_t cell = 0; cell < screen_cells(); ++cell)
        store_cell(cell, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    PaintState state;
    size_t random_screen = bytes_to_paint(state);
    store_cell(12 * 80 + 40, static_cast<uint8_t>(screen_buffer()[2 * (12 * 80 + 40)] + 1), 0x4F);
    size_t one_cell = bytes_to_paint(state);
    size_t unchanged = bytes_to_paint(state);

    std::printf("%-52s %8s\n", "terminal update", "bytes");
    std::printf("%-52s %8zu\n",
                argc > 1 ? "the file shown with /c, take-over included"
                         : "the help screen, take-over included",
                picture);
    std::printf("%-52s %8zu\n", "a full screen of random cells", random_screen);
    std::printf("%-52s %8zu\n", "one cell changed (character and colour)", one_cell);
    std::printf("%-52s %8zu\n", "nothing changed", unchanged);
    return 0;
}
