// Conversion mode: the source is drawn on the screen (a display file, the
// screen as it was, colour-code text or ANSI text), then the screen is
// written out in the form its name asks for, and held.
#include "driver/conversion_mode.h"

#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "platform/platform.h"

#include <vector>

namespace {

constexpr unsigned HOLD_SECONDS = 2;

} // namespace

size_t choose_line_count(const char* count_argument, size_t rows) {
    if (count_argument == nullptr) return rows;
    auto count = static_cast<uint8_t>(decimal_to_long(count_argument)); // its low eight bits
    if (count == 0 || count > rows) return rows;
    return count;
}

PictureColours choose_picture_colours(bool colour_display, const DrawnSource& drawn,
                                      const CommandLine& line) {
    PictureColours colours;
    colours.colour_flag = colour_display;
    colours.ice_colours = (drawn.ice_colours || line.ice_colours) && !line.blink;
    return colours;
}

// Draws the source, writes the target, holds the picture and ends the process.
// Both names are upper case already: start-up's guard_file_name made them so.
void run_conversion(int argc, char** argv, bool colour_display, const CommandLine& line) {
    const char* source = argv[1];
    const char* target = argv[2];
    DrawnSource drawn = draw_conversion_source(source, colour_display);
    const TargetFormat* named =
        line.target_form != nullptr ? find_target_format(line.target_form) : nullptr;
    const TargetFormat& format = named != nullptr ? *named : choose_target_format(target);
    // Images and pages hold the whole drawing, unless --screen asks for the
    // last screen; display files and colour-code text hold the screen.
    std::vector<uint8_t> drawing;
    ScreenView picture =
        format.whole_drawing && !line.screen_only ? whole_drawing_view(drawing) : screen_view();
    TargetOptions options;
    options.line_count = choose_line_count(argc > 3 ? argv[3] : nullptr, picture.rows);
    options.colours = choose_picture_colours(colour_display, drawn, line);
    options.title = drawn.title;
    write_target(format, target, picture, options);

    sleep_seconds(HOLD_SECONDS);
    restore_screen();
    exit_process(0);
}
