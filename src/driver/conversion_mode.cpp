// Conversion mode: the source is drawn on the screen (a display file, the
// screen as it was, colour-code text or ANSI text), then the screen is
// written out in the form its name asks for, and held.
#include "driver/conversion_mode.h"

#include "driver/binary_sources.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "platform/platform.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned HOLD_SECONDS = 2;

// Tells on standard error what of a binary-text or XBin picture a target
// that holds the screen took, when the screen did not hold it all.
void tell_target_part(const char* source, const DrawnSource& drawn, const TargetFormat& format,
                      const ScreenView& picture, size_t line_count) {
    static constexpr struct {
        const char* form;
        const char* holder;
    } HOLDERS[] = {{"pvx", "the display file holds"},
                   {"txt", "the colour-code text holds"},
                   {"png", "the PNG image holds"},
                   {"html", "the HTML page holds"}};
    if (picture.cells == drawn.art_cells.data()) return; // the whole picture
    const char* holder = "the target holds";
    for (const auto& known : HOLDERS)
        if (std::strcmp(known.form, format.name) == 0) holder = known.holder;
    // A display file holds the whole screen, whatever the line count.
    bool all_rows = std::strcmp(format.name, "pvx") == 0;
    tell_screen_part(source, drawn, holder, all_rows ? picture.rows : line_count);
}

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
    colours.eight_foregrounds = drawn.eight_foregrounds;
    colours.palette = drawn.palette;
    return colours;
}

PictureFace choose_picture_face(const char* source, const CommandLine& line) {
    PictureFace face;
    FontNameFit fit =
        line.font != nullptr ? read_font_name(line.font, face.font) : FontNameFit::KNOWN;
    if (fit == FontNameFit::OTHER_CODE_PAGE)
        report_failure(source,
                       fill_in_names("the font %s has no glyphs of its code page here; code page "
                                     "437 is used",
                                     line.font)
                           .c_str());
    if (fit == FontNameFit::UNKNOWN)
        report_failure(source, fill_in_names("the font %s is not known (the fonts are %s); IBM "
                                             "VGA is used",
                                             line.font, list_font_names().c_str())
                                   .c_str());
    face.nine_dots = line.nine_dots;
    face.dos_aspect = line.aspect != nullptr && std::strcmp(line.aspect, "dos") == 0;
    face.scale = read_scale(line.scale);
    face.embed_font = line.embed_font;
    return face;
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
    ScreenView picture = format.whole_drawing && !line.screen_only
                             ? whole_drawing_view(drawn, drawing)
                             : screen_view();
    TargetOptions options;
    options.line_count = choose_line_count(argc > 3 ? argv[3] : nullptr, picture.rows);
    options.colours = choose_picture_colours(colour_display, drawn, line);
    options.title = drawn.title;
    options.font = drawn.font;
    options.face = choose_picture_face(source, line);
    write_target(format, target, picture, options);
    tell_target_part(source, drawn, format, picture, options.line_count);

    sleep_seconds(HOLD_SECONDS);
    restore_screen();
    exit_process(0);
}
