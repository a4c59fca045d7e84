// Print mode: the picture as coloured text on standard output, for a pager,
// a file manager's preview or a login banner. It runs headless (see main),
// so the bytes are the same whether standard output is a terminal or not.
#include "driver/print_mode.h"

#include "driver/conversion_mode.h"
#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "picture/print_text.h"
#include "platform/platform.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t ROW_BYTES = 160; // 80 cells

} // namespace

bool asks_for_print(int argc, char** argv) {
    // Start-up upper-cases the first argument; only "--print" passes the
    // command line's own check of options.
    return argc >= 3 && equal_ignoring_case(argv[1], "--print");
}

// Draws the source, prints the screen as text and ends the process.
void run_print(int argc, char** argv) {
    draw_conversion_source(argv[2]);
    ScreenGeometry geometry = get_screen_geometry();
    size_t rows = choose_line_count(argc > 3 ? argv[3] : nullptr, geometry.rows);
    rows = std::min(rows, video_memory_bytes() / ROW_BYTES);
    std::string text = encode_print_text(screen_buffer(), rows, startup_values.colour_display);
    restore_screen();
    write_standard_output(text.data(), text.size());
    exit_process(0);
}
