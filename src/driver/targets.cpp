// Targets: PNG images, HTML pages, display files and colour-code text, each
// one row of the table, all written by write_target.
#include "driver/targets.h"

#include "driver/file_guards.h"
#include "driver/source_formats.h"
#include "files/files.h"
#include "formats/art/xbin.h"
#include "formats/colortext/color_text_writer.h"
#include "formats/display/display_file.h"
#include "formats/picture/html_page.h"
#include "formats/picture/png_image.h"
#include "formats/picture/thumbnail.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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

// What a colour-code text target may hold: colour-code text, which begins
// with a colour code and holds no ESC [ before a zero byte.
bool holds_color_text_form(const uint8_t* bytes, size_t n) {
    return begins_with_colour_code(bytes, n) && !holds_escape_sequence(bytes, n, true);
}

// Colour-code text: any other name.
bool names_any_target(const char* /*name*/) {
    return true;
}

// What a display-file target may hold: a display file, or colour-code text,
// which the PC's conversion of a display file wrote under any name.
bool holds_display_form(const uint8_t* bytes, size_t n) {
    return has_display_header(bytes, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX))) ||
           holds_color_text_form(bytes, n);
}

// Encodes a PNG image of the top rows.
bool encode_png_target(const ScreenView& part, const Picture& picture, const TargetOptions& options,
                       EncodedTarget& encoded) {
    PictureColours colours = choose_picture_colours(picture, options);
    colours.true_colours = find_true_colours(picture, part);
    if (options.thumbnail_width > 0
            ? encode_thumbnail_png(part, options.line_count, colours, options.thumbnail_width,
                                   encoded.bytes, picture.font, options.face,
                                   options.png_compression)
            : encode_png(part, options.line_count, colours, encoded.bytes, picture.font,
                         options.face, options.png_compression))
        return true;
    encoded.reason = "the PNG image could not be encoded";
    return false;
}

// Encodes an HTML page of the top rows.
bool encode_html_target(const ScreenView& part, const Picture& picture,
                        const TargetOptions& options, EncodedTarget& encoded) {
    PictureColours colours = choose_picture_colours(picture, options);
    colours.true_colours = find_true_colours(picture, part);
    encoded.bytes = encode_html(part, options.line_count, colours, picture.title, options.face);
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
     .listed_at = 1,
     .holds_form = has_png_signature,
     .holding = "a PNG image"},
    {.name = "html",
     .names_target = names_html_target,
     .encode = encode_html_target,
     .create_failure = CreateFailureMessage::BINARY_FILE,
     .whole_drawing = true,
     .counts_lines = true,
     .holder = "the HTML page holds",
     .listed_as = "HTML",
     .listed_at = 2,
     .holds_form = begins_as_html_page,
     .holding = "an HTML page that vortanex wrote"},
    {.name = "pvx",
     .names_target = names_display_target,
     .encode = encode_display_target,
     .create_failure = CreateFailureMessage::BINARY_FILE,
     .whole_drawing = false,
     .counts_lines = false,
     .holder = "the display file holds",
     .listed_as = "display files (.PVX)",
     .listed_at = 0,
     .holds_form = holds_display_form,
     .holding = "a display file"},
    {.name = "txt",
     .names_target = names_any_target,
     .encode = encode_color_text_target,
     .create_failure = CreateFailureMessage::TEXT_FILE,
     .whole_drawing = false,
     .counts_lines = true,
     .holder = "the colour-code text holds",
     .listed_as = "colour-code text",
     .listed_at = 3,
     .holds_form = holds_color_text_form,
     .holding = "colour-code text"},
};

// Whether a text holds bytes that no text holds: a zero byte, or more than
// one control character in 32 besides TAB, LF, FF, CR, 1A and ESC.
bool holds_binary_bytes(const uint8_t* bytes, size_t n) {
    size_t controls = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = bytes[i];
        if (c == 0) return true;
        bool text_control =
            c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1A || c == 0x1B;
        if (c < 0x20 && !text_control) ++controls;
    }
    return controls * 32 > n;
}

// What a target seems to be by its first n bytes (and its upper-cased name,
// for binary text), in a few words for its refusal; null for ANSI art, whose refusal
// has words of its own.
const char* describe_target_content(const uint8_t* bytes, size_t n, const char* name) {
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    if (const char* foreign = find_foreign_kind(bytes, n)) return foreign;
    if (holds_xbin_id(bytes, n)) return "XBin";
    if (has_display_header(bytes, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX))))
        return "a display file";
    if (begins_as_html_page(bytes, n)) return "an HTML page that vortanex wrote";
    if (begins_with_markup_tag(text, "<!DOCTYPE") || begins_with_markup_tag(text, "<html"))
        return "an HTML page";
    if (begins_with_markup_tag(text, "<?xml")) return "an XML document";
    if (holds_color_text_form(bytes, n)) return "colour-code text";
    if (name_ends_with(name, ".BIN")) return "binary text";
    if (holds_escape_sequence(bytes, n, true)) return nullptr;
    if (holds_binary_bytes(bytes, n)) return "binary data";
    return "plain text or ASCII art";
}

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

// How many bytes of a target are looked at to tell what it holds.
constexpr uint32_t TARGET_LOOK_BYTES = 65536;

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

std::string judge_target_content(const TargetFormat& format, const char* name) {
    // Not cleared: only what is read is looked at, with a zero byte after it.
    auto start = std::make_unique_for_overwrite<uint8_t[]>(TARGET_LOOK_BYTES + 1);
    int32_t got = read_target_start(name, start.get(), TARGET_LOOK_BYTES);
    if (got <= 0) return ""; // no regular file, or an empty one
    auto n = static_cast<size_t>(got);
    start[n] = 0;
    std::string upper = name;
    upper_case_in_place(upper.data());
    const TargetFormat& named = choose_target_format(upper.c_str());
    if (format.holds_form(start.get(), n) || named.holds_form(start.get(), n)) return "";
    const char* seems = describe_target_content(start.get(), n, upper.c_str());
    if (seems == nullptr) return "refused: the target holds ANSI art; --force replaces it";
    char refusal[160];
    std::snprintf(refusal, sizeof refusal,
                  "refused: the target seems to be %s, not %s; --force replaces it", seems,
                  format.holding);
    return refusal;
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
