// Targets: PNG images, HTML pages, display files and colour-code text, each
// one row of the table, all written by write_target.
#include "driver/targets.h"

#include "colortext/color_text_writer.h"
#include "display/display_file.h"
#include "driver/source_formats.h"
#include "picture/html_page.h"
#include "picture/png_image.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// A PNG image: a name that ends in .PNG.
bool names_png_target(const char* name) {
    return name_ends_with(name, ".PNG");
}

// An HTML page: a name that ends in .HTML or .HTM.
bool names_html_target(const char* name) {
    return name_ends_with(name, ".HTML") || name_ends_with(name, ".HTM");
}

// A display file: a name that holds .PVX anywhere.
bool names_display_target(const char* name) {
    return std::strstr(name, ".PVX") != nullptr;
}

// Colour-code text: any other name.
bool names_any_target(const char* /*name*/) {
    return true;
}

// Encodes a PNG image of the top rows.
bool encode_png_target(const ScreenView& part, const Picture& picture, const TargetOptions& options,
                       EncodedTarget& encoded) {
    if (encode_png(part, options.line_count, choose_picture_colours(picture, options),
                   encoded.bytes, picture.font, options.face))
        return true;
    encoded.reason = "the PNG image could not be encoded";
    return false;
}

// Encodes an HTML page of the top rows.
bool encode_html_target(const ScreenView& part, const Picture& picture,
                        const TargetOptions& options, EncodedTarget& encoded) {
    encoded.bytes = encode_html(part, options.line_count, choose_picture_colours(picture, options),
                                picture.title, options.face);
    return true;
}

// Encodes a display file of the screen; says how many cells of character 00
// or FF it had to write as spaces, when the records of all would not fit.
bool encode_display_target(const ScreenView& part, const Picture& /*picture*/,
                           const TargetOptions& /*options*/, EncodedTarget& encoded) {
    DisplayFileEncoding file = encode_display_file(part);
    encoded.bytes = std::move(file.bytes);
    if (file.blanked_cells > 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%zu %s of character 00 or FF written as spaces (20): the records of every "
                      "such cell would pass the 4010 bytes of a display file",
                      file.blanked_cells, file.blanked_cells == 1 ? "cell" : "cells");
        encoded.note = text;
    }
    return true;
}

// Encodes colour-code text of the top rows.
bool encode_color_text_target(const ScreenView& part, const Picture& /*picture*/,
                              const TargetOptions& options, EncodedTarget& encoded) {
    encoded.bytes =
        encode_color_text(part, static_cast<uint8_t>(options.line_count),
                          options.utf8_text ? ColorTextEncoding::UTF8 : ColorTextEncoding::CP437);
    return true;
}

// The forms in the order their name rules are tried.
constexpr TargetFormat TARGET_FORMATS[] = {
    {.name = "png",
     .names_target = names_png_target,
     .encode = encode_png_target,
     .create_failure = CreateFailureMessage::BINARY_FILE,
     .whole_drawing = true,
     .counts_lines = true,
     .holder = "the PNG image holds",
     .listed_as = "PNG",
     .listed_at = 1},
    {.name = "html",
     .names_target = names_html_target,
     .encode = encode_html_target,
     .create_failure = CreateFailureMessage::BINARY_FILE,
     .whole_drawing = true,
     .counts_lines = true,
     .holder = "the HTML page holds",
     .listed_as = "HTML",
     .listed_at = 2},
    {.name = "pvx",
     .names_target = names_display_target,
     .encode = encode_display_target,
     .create_failure = CreateFailureMessage::BINARY_FILE,
     .whole_drawing = false,
     .counts_lines = false,
     .holder = "the display file holds",
     .listed_as = "display files (.PVX)",
     .listed_at = 0},
    {.name = "txt",
     .names_target = names_any_target,
     .encode = encode_color_text_target,
     .create_failure = CreateFailureMessage::TEXT_FILE,
     .whole_drawing = false,
     .counts_lines = true,
     .holder = "the colour-code text holds",
     .listed_as = "colour-code text",
     .listed_at = 3},
};

// Images and documents that a target's name may ask for and that no form
// writes, by the name's last extension.
struct UnwrittenForm {
    const char* extension;
    const char* kind;
};
constexpr UnwrittenForm UNWRITTEN_FORMS[] = {
    {".JPG", "JPEG"},       {".JPEG", "JPEG"},   {".JPE", "JPEG"}, {".GIF", "GIF"},
    {".BMP", "BMP"},        {".WEBP", "WebP"},   {".SVG", "SVG"},  {".SVGZ", "SVG"},
    {".TIF", "TIFF"},       {".TIFF", "TIFF"},   {".ICO", "ICO"},  {".AVIF", "AVIF"},
    {".HEIC", "HEIC"},      {".JXL", "JPEG-XL"}, {".PDF", "PDF"},  {".PS", "PostScript"},
    {".EPS", "PostScript"},
};

// How many bytes of a target are looked at for ANSI art.
constexpr uint32_t ANSI_ART_LOOK_BYTES = 65536;

// A failure of a target of a form.
Failure fail_target(FailureKind kind, const TargetFormat& format, const char* name,
                    const std::string& reason) {
    Failure failure = make_failure(kind, name, reason);
    failure.target_format = &format;
    return failure;
}

// Writes a picture's bytes to standard output; the failure when they did not
// arrive whole.
Failure write_standard_output_target(const TargetFormat& format, const ScreenView& part,
                                     const Picture& picture, const TargetOptions& options,
                                     std::string& note) {
    EncodedTarget encoded;
    if (!format.encode(part, picture, options, encoded))
        return fail_target(FailureKind::NOT_WRITTEN, format, "-", encoded.reason);
    note = encoded.note;
    // A full disk, a closed pipe, or no standard output at all.
    if (!write_standard_output(encoded.bytes.data(), encoded.bytes.size()))
        return fail_target(FailureKind::OUTPUT_LOST, format, "standard output",
                           std::strerror(errno));
    return Failure{};
}

} // namespace

std::string list_target_forms() {
    std::string list;
    for (size_t i = 0; i < std::size(TARGET_FORMATS); ++i) {
        if (i > 0) list += i + 1 == std::size(TARGET_FORMATS) ? " or " : ", ";
        list += TARGET_FORMATS[i].name;
    }
    return list;
}

std::string list_target_kinds() {
    std::string list;
    size_t count = std::size(TARGET_FORMATS);
    for (size_t place = 0; place < count; ++place) {
        for (const TargetFormat& format : TARGET_FORMATS) {
            if (format.listed_at != place) continue;
            if (place > 0) list += place + 1 == count ? ", or " : ", ";
            list += format.listed_as;
        }
    }
    return list;
}

namespace {

// An extension that a form's own name rule takes (a row other than the last,
// which takes every name) is that form's, not an unwritten one.
bool is_written_extension(const char* extension) {
    std::string name = std::string("NAME") + extension;
    for (size_t i = 0; i + 1 < std::size(TARGET_FORMATS); ++i)
        if (TARGET_FORMATS[i].names_target(name.c_str())) return true;
    return false;
}

} // namespace

const char* find_unwritten_form(const char* name) {
    std::string upper = name;
    upper_case_in_place(upper.data());
    for (const UnwrittenForm& form : UNWRITTEN_FORMS)
        if (name_ends_with(upper.c_str(), form.extension) && !is_written_extension(form.extension))
            return form.kind;
    return nullptr;
}

bool target_holds_ansi_art(const char* name) {
    std::string start(ANSI_ART_LOOK_BYTES + 1, '\0'); // a zero byte after what is read
    int32_t got = read_target_start(name, start.data(), ANSI_ART_LOOK_BYTES);
    return got > 0 && holds_escape_sequence(reinterpret_cast<const uint8_t*>(start.data()),
                                            static_cast<size_t>(got), true);
}

const TargetFormat& choose_target_format(const char* name) {
    for (const TargetFormat& format : TARGET_FORMATS)
        if (format.names_target(name)) return format;
    return TARGET_FORMATS[std::size(TARGET_FORMATS) - 1];
}

const TargetFormat* find_target_format(const char* form) {
    for (const TargetFormat& format : TARGET_FORMATS)
        if (equal_ignoring_case(format.name, form)) return &format;
    return nullptr;
}

ScreenView choose_target_part(Picture& picture, const TargetFormat& format,
                              const TargetOptions& options) {
    if (format.whole_drawing && !options.screen_only) return view_whole_picture(picture);
    return picture.screen;
}

PictureColours choose_picture_colours(const Picture& picture, const TargetOptions& options) {
    PictureColours colours;
    colours.colour_flag = options.colour_flag;
    colours.ice_colours = (picture.ice_colours || options.ice_colours) && !options.blink;
    colours.eight_foregrounds = picture.eight_foregrounds;
    colours.palette = picture.palette;
    return colours;
}

// The target is created first, so that nothing (the screen that colour-code
// text prepares included) changes for a target that cannot be had.
Failure write_target(const TargetFormat& format, const char* name, Picture& picture,
                     const TargetOptions& options, std::string& note) {
    note.clear();
    ScreenView part = choose_target_part(picture, format, options);
    if (names_standard_stream(name))
        return write_standard_output_target(format, part, picture, options, note);
    Stream* stream = create_stream(name, false);
    if (stream == nullptr)
        return fail_target(FailureKind::NOT_CREATED, format, name, last_failure_reason());
    EncodedTarget encoded;
    if (!format.encode(part, picture, options, encoded)) {
        discard_stream(stream);
        return fail_target(FailureKind::NOT_WRITTEN, format, name, encoded.reason);
    }
    note = encoded.note;
    write_stream(stream, encoded.bytes.data(), encoded.bytes.size());
    if (!close_stream(stream))
        return fail_target(FailureKind::NOT_WRITTEN, format, name, last_failure_reason());
    return Failure{};
}
