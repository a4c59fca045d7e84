// Conversion mode: the source is drawn on the screen (a display file, the
// screen as it was, colour-code text, ANSI text, binary text or XBin), then
// the screen (or the whole drawing) is written out in the form its name
// asks for, and held.
#include "driver/conversion_mode.h"

#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/source_facts.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "files/files.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

namespace {

constexpr unsigned HOLD_SECONDS = 2;

} // namespace

SourceRules choose_conversion_rules(const CommandLine& line, bool colour_display) {
    SourceRules rules;
    rules.from = line.source_form != nullptr ? find_source_format(line.source_form) : nullptr;
    rules.reading = line.cp437  ? TextReading::CP437
                    : line.utf8 ? TextReading::UTF8
                                : TextReading::AS_FOUND;
    rules.display_colour_flag = colour_display;
    rules.columns = read_column_count(line.columns);
    rules.font_given =
        line.font != nullptr && read_font_name(line.font, rules.font) != FontNameFit::UNKNOWN;
    return rules;
}

TargetOptions choose_target_options(const CommandLine& line, bool colour_display) {
    TargetOptions options;
    options.screen_only = line.screen_only;
    options.colour_flag = colour_display;
    options.ice_colours = line.ice_colours;
    options.blink = line.blink;
    if (line.fast) options.png_compression = PngCompression::FAST;
    return options;
}

namespace {

// Tells on standard error a font name that has no face here (the VGA's is
// used) or none in its code page (code page 437 is used), one that --font
// names or one that the SAUCE record names.
void tell_font_fit(const char* source, bool from_sauce, const std::string& name, FontNameFit fit) {
    const char* message = nullptr;
    if (fit == FontNameFit::OTHER_CODE_PAGE)
        message = from_sauce ? "the SAUCE record's font %s has no glyphs of its code page here; "
                               "code page 437 is used"
                             : "the font %s has no glyphs of its code page here; code page 437 "
                               "is used";
    else if (fit == FontNameFit::UNKNOWN)
        message = from_sauce ? "the SAUCE record's font %s is not known (the fonts are %s); IBM "
                               "VGA is used"
                             : "the font %s is not known (the fonts are %s); IBM VGA is used";
    if (message != nullptr)
        report_failure(source,
                       fill_in_names(message, name.c_str(), list_font_names().c_str()).c_str());
}

} // namespace

PictureFace choose_picture_face(const char* source, const CommandLine& line,
                                const SauceRecord& sauce, bool tells_sauce_font) {
    PictureFace face;
    if (line.font != nullptr) {
        tell_font_fit(source, false, line.font,
                      read_font_name(line.font, face.font, &face.code_page));
    } else if (sauce.present) {
        FontNameFit fit = read_font_name(sauce.font, face.font, &face.code_page);
        if (tells_sauce_font) tell_font_fit(source, true, sauce.font, fit);
    }
    size_t spacing = sauce_letter_spacing(sauce);
    face.nine_dots = line.nine_dots || (!line.eight_dots && spacing == 9);
    face.dos_aspect = line.aspect != nullptr ? std::strcmp(line.aspect, "dos") == 0
                                             : sauce_aspect(sauce) == SauceAspect::DOS;
    face.scale = read_scale(line.scale);
    face.embed_font = line.embed_font;
    return face;
}

size_t choose_line_count(const char* count_argument, size_t rows) {
    if (count_argument == nullptr) return rows;
    auto count = static_cast<uint8_t>(decimal_to_long(count_argument)); // its low eight bits
    if (count == 0 || count > rows) return rows;
    return count;
}

Failure draw_conversion_source(const char* source, const SourceRules& rules, Picture& picture) {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
    if (equal_ignoring_case(source, "SCREEN")) {
        if (!start_screen_known())
            return make_failure(FailureKind::SCREEN_UNKNOWN, source,
                                "this terminal's screen cannot be read");
        finish_picture(picture);
        if (picture.title.empty()) picture.title = host_file_name(source);
        return Failure{};
    }
    SourceRead read;
    Failure failure = open_and_read_source(source, rules, read);
    if (!failure) failure = draw_read_source(read, rules, picture);
    return failure;
}

Failure draw_read_source(SourceRead& read, const SourceRules& rules, Picture& picture) {
    Failure failure = take_source(read, rules, picture);
    if (failure) return failure;
    // A display file is drawn over the screen; any other kind on the
    // cleared screen.
    if (read.format->kind != SourceKind::DISPLAY_FILE) clear_screen();
    draw_source(read, 0, read.length, rules, picture);
    finish_picture(picture);
    if (picture.rows_let_go > 0) return fail_drawing_too_large(read);
    if (picture.title.empty()) picture.title = host_file_name(read.name.c_str());
    return Failure{};
}

namespace {

// Converts a source into a picture and writes its target.
Failure convert_into(const Conversion& conversion, Picture& picture) {
    const CommandLine& line = *conversion.line;
    const TargetFormat* named =
        line.target_form != nullptr ? find_target_format(line.target_form) : nullptr;
    const TargetFormat& format =
        named != nullptr ? *named : choose_target_format(conversion.target);
    // Images and pages are the program's own forms: a text need not fit the
    // PC's buffer.
    SourceRules rules = choose_conversion_rules(line, conversion.colour_display);
    rules.large_texts = format.whole_drawing;
    // Display files and colour-code text hold the screen: the rows that scroll
    // off it are kept only where an image's, a page's, a thumbnail's or the
    // facts' whole drawing is asked for.
    rules.keeps_screen_rows = (format.whole_drawing && !line.screen_only) ||
                              conversion.thumbnail != nullptr || conversion.facts != nullptr;
    Failure failure;
    SourceRead own_read;
    SourceRead* read = conversion.read;
    if (read == nullptr && !equal_ignoring_case(conversion.source, "SCREEN")) {
        failure = open_and_read_source(conversion.source, rules, own_read);
        if (failure) return failure;
        read = &own_read;
    }
    if (read != nullptr) {
        if (conversion.facts != nullptr) *conversion.facts = gather_source_facts(*read);
        set_cursor_shape(CURSOR_HIDDEN);
        set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
        failure = draw_read_source(*read, rules, picture);
    } else {
        failure = draw_conversion_source(conversion.source, rules, picture);
    }
    if (failure) return failure;
    if (conversion.facts != nullptr) add_picture_facts(picture, *conversion.facts);
    // Images and pages hold the whole drawing, unless --screen asks for the
    // last screen; display files and colour-code text hold the screen.
    TargetOptions options = choose_target_options(line, conversion.colour_display);
    ScreenView part = choose_target_part(picture, format, options);
    options.line_count = choose_line_count(conversion.line_count, part.rows);
    options.face =
        choose_picture_face(conversion.source, line, picture.sauce, format.whole_drawing);
    options.utf8_text = line.utf8;
    // A thumbnail of its own beside the target, or the target itself one.
    size_t thumbnail_width = read_thumbnail_width(line.thumbnail);
    if (conversion.thumbnail == nullptr) options.thumbnail_width = thumbnail_width;
    std::string note;
    failure = write_target(format, conversion.target, picture, options, note);
    if (failure) return failure;
    // What a form of the screen took of a picture decoded at its own size,
    // and what the form changed to hold it.
    if (part.cells != picture.cells.data())
        tell_screen_part(conversion.source, picture, format.holder,
                         format.counts_lines ? options.line_count : part.rows);
    if (!note.empty()) report_failure(conversion.target, note.c_str());
    if (conversion.thumbnail != nullptr) {
        const TargetFormat& png = *find_target_format("png");
        TargetOptions thumbnail = options;
        thumbnail.thumbnail_width = thumbnail_width;
        thumbnail.line_count = choose_target_part(picture, png, options).rows;
        note.clear();
        failure = write_target(png, conversion.thumbnail, picture, thumbnail, note);
        if (failure) return failure;
    }
    return Failure{};
}

} // namespace

Failure convert_source(const Conversion& conversion) {
    Picture picture;
    Failure failure = convert_into(conversion, picture);
    // The room of the whole drawing serves the next drawing (a batch's next file).
    give_back_drawing_room(picture);
    return failure;
}

// Draws the source, writes the target, holds the picture and ends the process.
// Both names are upper case already: start-up's guard_file_name made them so.
void run_conversion(int argc, char** argv, bool colour_display, const CommandLine& line) {
    Conversion conversion;
    conversion.source = argv[1];
    conversion.target = argv[2];
    conversion.line_count = argc > 3 ? argv[3] : nullptr;
    conversion.line = &line;
    conversion.colour_display = colour_display;
    Failure failure = convert_source(conversion);
    if (failure) end_with_failure(failure);

    sleep_seconds(HOLD_SECONDS);
    restore_screen();
    exit_process(0);
}
