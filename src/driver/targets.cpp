// Targets: PNG images, display files and colour-code text, each one row of
// the table, all written by write_target.
#include "driver/targets.h"

#include "art/xbin.h"
#include "colortext/color_text_writer.h"
#include "display/display_file.h"
#include "driver/file_guards.h"
#include "driver/linux_options.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "picture/html_page.h"
#include "picture/png_image.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// True when a name ends with a suffix.
bool ends_with(const char* name, const char* suffix) {
    size_t length = std::strlen(name);
    size_t suffix_length = std::strlen(suffix);
    return length >= suffix_length && std::strcmp(name + length - suffix_length, suffix) == 0;
}

// A PNG image: a name that ends in .PNG.
bool names_png_target(const char* name) {
    return ends_with(name, ".PNG");
}

// An HTML page: a name that ends in .HTML or .HTM.
bool names_html_target(const char* name) {
    return ends_with(name, ".HTML") || ends_with(name, ".HTM");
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
bool encode_png_target(const ScreenView& picture, const TargetOptions& options, std::string& bytes,
                       const char*& reason) {
    if (encode_png(picture, options.line_count, options.colours, bytes, options.font, options.face))
        return true;
    reason = "the PNG image could not be encoded";
    return false;
}

// Encodes an HTML page of the top rows.
bool encode_html_target(const ScreenView& picture, const TargetOptions& options, std::string& bytes,
                        const char*& /*reason*/) {
    bytes = encode_html(picture, options.line_count, options.colours, options.title, options.face);
    return true;
}

// Encodes a display file of the screen.
bool encode_display_target(const ScreenView& picture, const TargetOptions& /*options*/,
                           std::string& bytes, const char*& /*reason*/) {
    bytes = encode_display_file(picture).bytes;
    return true;
}

// Encodes colour-code text of the top rows.
bool encode_color_text_target(const ScreenView& picture, const TargetOptions& options,
                              std::string& bytes, const char*& /*reason*/) {
    bytes =
        encode_color_text(picture, static_cast<uint8_t>(options.line_count),
                          options.utf8_text ? ColorTextEncoding::UTF8 : ColorTextEncoding::CP437);
    return true;
}

// The forms in the order their name rules are tried.
constexpr TargetFormat TARGET_FORMATS[] = {
    {"png", names_png_target, encode_png_target, CreateFailureMessage::BINARY_FILE, true,
     has_png_signature, "a PNG image"},
    {"html", names_html_target, encode_html_target, CreateFailureMessage::BINARY_FILE, true,
     begins_as_html_page, "an HTML page that vortanex wrote"},
    {"pvx", names_display_target, encode_display_target, CreateFailureMessage::BINARY_FILE, false,
     holds_display_form, "a display file"},
    {"txt", names_any_target, encode_color_text_target, CreateFailureMessage::TEXT_FILE, false,
     holds_color_text_form, "colour-code text"},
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

// What a target seems to be by its first n bytes (and its name, for binary
// text), in a few words for its refusal; null for ANSI art, whose refusal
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
    if (names_binary_text(name)) return "binary text";
    if (holds_escape_sequence(bytes, n, true)) return nullptr;
    if (holds_binary_bytes(bytes, n)) return "binary data";
    return "plain text or ASCII art";
}

// Ends the process after a target could not be created, with its form's message.
[[noreturn]] void fail_output_create(const TargetFormat& format, const char* name) {
    if (format.create_failure == CreateFailureMessage::TEXT_FILE) {
        // The picture stays on the screen, and the messages are printed over it.
        set_cursor_shape(CURSOR_NORMAL);
        print_format("\n\nERROR opening outputfile %s...\n", name);
        print_line("\nVORTANEX terminated.\n");
    } else {
        restore_screen();
        print_format("\nUnable to open output file %s!", name);
    }
    report_failure(name, last_failure_reason());
    exit_process(1);
}

// Ends the process after a target could not be written whole.
[[noreturn]] void fail_output_write(const char* name, const char* reason) {
    restore_screen();
    print_format("\nVORTANEX was unable to write output file %s!\n", name);
    report_failure(name, reason);
    exit_process(1);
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

// Writes a picture to standard output; ends the process when it did not
// arrive whole.
void write_standard_output_target(const TargetFormat& format, const ScreenView& picture,
                                  const TargetOptions& options) {
    std::string bytes;
    const char* reason = "";
    if (!format.encode(picture, options, bytes, reason)) fail_output_write("-", reason);
    if (!write_standard_output(bytes.data(), bytes.size())) {
        // A full disk, a closed pipe, or no standard output at all.
        restore_screen();
        report_failure("standard output", std::strerror(errno));
        exit_process(1);
    }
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

const char* find_unwritten_form(const char* name) {
    size_t length = std::strlen(name);
    for (const UnwrittenForm& form : UNWRITTEN_FORMS) {
        size_t extension_length = std::strlen(form.extension);
        if (length >= extension_length &&
            equal_ignoring_case(name + length - extension_length, form.extension))
            return form.kind;
    }
    return nullptr;
}

std::string judge_target_content(const TargetFormat& format, const char* name) {
    std::vector<uint8_t> start(TARGET_LOOK_BYTES + 1, 0); // a zero byte after what is read
    int32_t got = read_target_start(name, start.data(), TARGET_LOOK_BYTES);
    if (got <= 0) return ""; // no regular file, or an empty one
    auto n = static_cast<size_t>(got);
    std::string upper = name;
    upper_case_in_place(upper.data());
    const TargetFormat& named = choose_target_format(upper.c_str());
    if (format.holds_form(start.data(), n) || named.holds_form(start.data(), n)) return "";
    const char* seems = describe_target_content(start.data(), n, name);
    if (seems == nullptr) return "refused: the target holds ANSI art; --force replaces it";
    return fill_in_names("refused: the target seems to be %s, not %s; --force replaces it", seems,
                         format.holding);
}

const TargetFormat& choose_target_format(const char* name) {
    for (const TargetFormat& format : TARGET_FORMATS)
        if (format.names_target(name)) return format;
    return TARGET_FORMATS[std::size(TARGET_FORMATS) - 1];
}

// The target is created first, so that nothing (the screen that colour-code
// text prepares included) changes for a target that cannot be had.
void write_target(const TargetFormat& format, const char* name, const ScreenView& picture,
                  const TargetOptions& options) {
    if (names_standard_stream(name)) {
        write_standard_output_target(format, picture, options);
        return;
    }
    Stream* stream = create_stream(name, false);
    if (stream == nullptr) fail_output_create(format, name);
    std::string bytes;
    const char* reason = "";
    if (!format.encode(picture, options, bytes, reason)) {
        discard_stream(stream);
        fail_output_write(name, reason);
    }
    write_stream(stream, bytes.data(), bytes.size());
    if (!close_stream(stream)) fail_output_write(name, last_failure_reason());
}

const TargetFormat* find_target_format(const char* form) {
    for (const TargetFormat& format : TARGET_FORMATS)
        if (equal_ignoring_case(format.name, form)) return &format;
    return nullptr;
}

void write_display_file(const char* name) {
    write_target(*find_target_format("pvx"), name, screen_view(), TargetOptions{});
}

void write_color_text(const char* name, uint8_t line_count) {
    TargetOptions options;
    options.line_count = line_count;
    write_target(*find_target_format("txt"), name, screen_view(), options);
}
