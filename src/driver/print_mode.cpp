// Print mode: the picture as coloured text on standard output, for a pager,
// a file manager's preview or a login banner. It runs headless (see main),
// so the bytes are the same whether standard output is a terminal or not.
#include "driver/print_mode.h"

#include "driver/conversion_mode.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "formats/picture/print_text.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <string>

// Draws the source, prints the drawing as text and ends the process.
void run_print(int argc, char** argv, bool colour_display, const CommandLine& line) {
    Picture picture;
    SourceRules rules = choose_conversion_rules(line, colour_display);
    rules.large_texts = true; // the program's own form
    Failure failure = draw_conversion_source(argv[1], rules, picture);
    if (failure) end_with_failure(failure);
    TargetOptions options = choose_target_options(line, colour_display);
    ScreenView part = line.screen_only ? picture.screen : view_whole_picture(picture);
    size_t rows = choose_line_count(argc > 2 ? argv[2] : nullptr, part.rows);
    if (line.screen_only) tell_screen_part(argv[1], picture, "the printed text holds", rows);
    PictureColours colours = choose_picture_colours(picture, options);
    colours.true_colour = wants_pc_colours(line);
    colours.true_colours = find_true_colours(picture, part);
    // The text in the code page that --font or the SAUCE record names.
    PictureFace face = choose_picture_face(argv[1], line, picture.sauce, false);
    std::string text = encode_print_text(part, rows, colours, face.code_page);
    restore_screen();
    if (!write_standard_output(text.data(), text.size())) {
        // A full disk, a closed pipe, or no standard output at all: the
        // picture did not arrive whole.
        report_failure("standard output", std::strerror(errno));
        exit_process(1);
    }
    exit_process(0);
}
