// Targets: PNG images, display files and colour-code text, each one row of
// the table, all written by write_target.
#include "driver/targets.h"

#include "colortext/color_text_writer.h"
#include "display/display_file.h"
#include "driver/linux_options.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "picture/html_page.h"
#include "picture/png_image.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <iterator>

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

// Colour-code text: any other name.
bool names_any_target(const char* /*name*/) {
    return true;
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
    bytes = encode_display_file(picture);
    return true;
}

// Encodes colour-code text of the top rows.
bool encode_color_text_target(const ScreenView& picture, const TargetOptions& options,
                              std::string& bytes, const char*& /*reason*/) {
    bytes = encode_color_text(picture, static_cast<uint8_t>(options.line_count));
    return true;
}

// The forms in the order their name rules are tried.
constexpr TargetFormat TARGET_FORMATS[] = {
    {"png", names_png_target, encode_png_target, CreateFailureMessage::BINARY_FILE, true},
    {"html", names_html_target, encode_html_target, CreateFailureMessage::BINARY_FILE, true},
    {"pvx", names_display_target, encode_display_target, CreateFailureMessage::BINARY_FILE, false},
    {"txt", names_any_target, encode_color_text_target, CreateFailureMessage::TEXT_FILE, false},
};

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

// How many bytes of a target are looked at for ANSI art.
constexpr uint32_t ANSI_ART_LOOK_BYTES = 65536;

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

bool target_holds_ansi_art(const char* name) {
    std::string start(ANSI_ART_LOOK_BYTES + 1, '\0'); // a zero byte after what is read
    int32_t got = read_file_start(name, start.data(), ANSI_ART_LOOK_BYTES);
    return got > 0 && holds_escape_sequence(reinterpret_cast<const uint8_t*>(start.data()),
                                            static_cast<size_t>(got), true);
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
        if (std::strcmp(format.name, form) == 0) return &format;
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
