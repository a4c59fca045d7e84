// Print mode: the picture as coloured text on standard output, for a pager,
// a file manager's preview or a login banner. It runs headless (see main),
// so the bytes are the same whether standard output is a terminal or not.
#include "driver/print_mode.h"

#include "driver/binary_sources.h"
#include "driver/conversion_mode.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "picture/print_text.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Draws the source, prints the drawing as text and ends the process.
void run_print(int argc, char** argv, bool colour_display, const CommandLine& line) {
    DrawnSource drawn = draw_conversion_source(argv[1], colour_display);
    std::vector<uint8_t> drawing;
    ScreenView picture = line.screen_only ? screen_view() : whole_drawing_view(drawn, drawing);
    size_t rows = choose_line_count(argc > 2 ? argv[2] : nullptr, picture.rows);
    if (line.screen_only) tell_screen_part(argv[1], drawn, "the printed text holds", rows);
    PictureColours colours = choose_picture_colours(colour_display, drawn, line);
    colours.true_colour = wants_pc_colours(line);
    std::string text = encode_print_text(picture, rows, colours);
    restore_screen();
    if (!write_standard_output(text.data(), text.size())) {
        // A full disk, a closed pipe, or no standard output at all: the
        // picture did not arrive whole.
        report_failure("standard output", std::strerror(errno));
        exit_process(1);
    }
    exit_process(0);
}
