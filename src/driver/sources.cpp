// Sources: files measured and read whole into a 16-bit buffer, display files
// checked and drawn, and text sources drawn as colour-code text or by the
// console as ANSI text.
#include "driver/sources.h"

#include "art/sauce.h"
#include "art/xbin.h"
#include "colortext/color_text.h"
#include "display/display_file.h"
#include "driver/binary_sources.h"
#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

// The longest text source: its buffer, a byte longer, must fit 16 bits.
constexpr int64_t LONGEST_TEXT_SOURCE = 65534;

// Why an open file of this length got no buffer of (length modulo 65536)
// bytes, for the line on standard error.
const char* reason_for_no_buffer(bool regular, int64_t length) {
    if (!regular) return "not a regular file: it has no length";
    if (length == 0) return "the file is empty";
    if (length % 65536 == 0) return "its length is a multiple of 65,536 bytes";
    return "out of memory";
}

// Gets the buffer of a binary-text or XBin source, zero-filled and a byte
// longer than the file, so that an empty file has one too; a fault when the
// file is too long or there is no memory.
SourceFault get_binary_buffer(SourceBytes& source) {
    if (source.file_bytes < 0) {
        source.reason = last_failure_reason();
        return SourceFault::NO_BUFFER;
    }
    if (source.file_bytes > LONGEST_BINARY_SOURCE) {
        source.reason = "too large: a binary-text or XBin source is at most 1,048,576 bytes";
        return SourceFault::TOO_LARGE;
    }
    source.buffer_bytes = static_cast<size_t>(source.file_bytes + 1);
    source.bytes =
        static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(source.buffer_bytes)));
    if (source.bytes == nullptr) {
        source.reason = "out of memory";
        return SourceFault::NO_BUFFER;
    }
    std::memset(source.bytes, 0, source.buffer_bytes);
    return SourceFault::NONE;
}

// Gets the buffer of a rule for a file of `length` bytes, zero-filled; a
// fault when there is none.
SourceFault get_source_buffer(int handle, SourceRule rule, SourceBytes& source) {
    if (rule == SourceRule::BINARY_SOURCE) return get_binary_buffer(source);
    int64_t length = source.file_bytes;
    if (rule == SourceRule::WHOLE_FILE) {
        source.buffer_bytes = static_cast<uint16_t>(length); // modulo 65536
    } else {
        if (length > LONGEST_TEXT_SOURCE + 1) {
            source.reason = "too large: a text source is shorter than 65,536 bytes";
            return SourceFault::TOO_LARGE;
        }
        if (length < 0) {
            source.reason = last_failure_reason();
            return SourceFault::NO_BUFFER;
        }
        // The buffer size is 16 bits: a file of 65,535 bytes cannot be given one.
        if (length > LONGEST_TEXT_SOURCE) {
            source.reason = "too large: a text source is shorter than 65,535 bytes";
            return SourceFault::NO_BUFFER;
        }
        source.buffer_bytes = static_cast<size_t>(length + 1);
    }
    source.bytes =
        static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(source.buffer_bytes)));
    if (source.bytes == nullptr) {
        source.reason = rule == SourceRule::WHOLE_FILE
                            ? reason_for_no_buffer(is_regular_file(handle), length)
                            : "out of memory";
        return SourceFault::NO_BUFFER;
    }
    std::memset(source.bytes, 0, source.buffer_bytes);
    return SourceFault::NONE;
}

// Ends the run when a text source's buffer cannot be had.
[[noreturn]] void fail_conversion_memory(const char* source, const char* reason) {
    restore_screen();
    print_line("\nVORTANEX was unable to allocate memory!");
    report_failure(source, reason);
    exit_process(1);
}

// Ends the run when the source is the screen and the terminal's screen
// cannot be read: a blank picture is never passed off as the user's screen.
[[noreturn]] void refuse_unreadable_screen(const char* source) {
    restore_screen();
    print_line("\nVORTANEX cannot read the screen of this terminal!");
    report_failure(source, "this terminal's screen cannot be read");
    exit_process(1);
}

// Ends a failed load of a display file: puts the saved screen back, prints
// the message as a line and says on standard error why the file failed.
[[noreturn]] void fail_load(const char* message, const char* name, const char* reason) {
    restore_screen();
    print_line(message);
    report_failure(name, reason);
    exit_process(1);
}

// Opens a source (an upper-cased name), reports a failed open that the
// report tells, and reads the file by a rule.
SourceFault open_and_read_source(const char* source, SourceRule rule, SourceBytes& bytes) {
    int handle = open_read_binary(source);
    report_open_error();
    return read_source(handle, rule, bytes);
}

// Opens and reads a source by a rule; ends the run when it cannot be read.
SourceBytes read_source_or_end(const char* source, SourceRule rule) {
    SourceBytes bytes;
    SourceFault fault = open_and_read_source(source, rule, bytes);
    if (fault != SourceFault::NONE) refuse_unread_source(source, fault, bytes.reason);
    return bytes;
}

// Draws a text source: colour-code text when it begins with @ and holds no
// ESC [, otherwise ANSI text, which the console draws whole (zero bytes as
// the glyph 0, up to the end-of-file byte at which the console stops). A
// SAUCE record at its end, and the comment block before it, are not drawn.
// The rows that scroll off the top are kept for the whole drawing. Binary
// text and XBin are drawn at their own size instead.
DrawnSource draw_text_source(const char* source) {
    clear_screen();
    SourceKind kind = SourceKind::TEXT;
    SourceBytes text = read_art_source(source, kind);
    if (kind != SourceKind::TEXT) return draw_binary_source(source, text, kind);
    SauceRecord sauce = read_sauce(text.bytes, static_cast<size_t>(text.read_bytes),
                                   static_cast<size_t>(std::max<int64_t>(text.file_bytes, 0)));
    // Each byte of a text scrolls the screen once at most.
    start_keeping_scrolled_rows(static_cast<size_t>(text.read_bytes));
    if (is_color_code_text(text.bytes, static_cast<size_t>(text.read_bytes))) {
        // The file's last byte is never read, and the renderer does not see the
        // last byte that was read either; a text that ends in a SAUCE record
        // ends where the record (or its comments) begins.
        int32_t length =
            sauce.present ? static_cast<int32_t>(sauce.art_bytes) : text.read_bytes - 1;
        render_color_text(text.bytes, true, length, text.buffer_bytes);
    } else {
        write_console(reinterpret_cast<const char*>(text.bytes), sauce.art_bytes);
    }
    release_source(text);
    DrawnSource drawn;
    drawn.ice_colours = sauce_asks_for_ice_colours(sauce) || console_ice_colours();
    drawn.title = sauce.title;
    return drawn;
}

} // namespace

void refuse_unread_source(const char* source, SourceFault fault, const char* reason) {
    if (fault == SourceFault::TOO_LARGE) {
        restore_screen();
        print_line("\nVORTANEX reports your file is too large!");
        report_failure(source, reason);
        exit_process(1);
    }
    // No buffer, or a failed open that is not reported.
    fail_conversion_memory(source, reason);
}

bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero) {
    for (size_t i = 0; i + 1 < n && !(up_to_zero && text[i] == 0); ++i)
        if (text[i] == ESCAPE && text[i + 1] == '[') return true;
    return false;
}

bool is_color_code_text(const uint8_t* text, size_t n) {
    return n > 0 && text[0] == '@' && !holds_escape_sequence(text, n, true);
}

SourceBytes read_text_source(const char* source) {
    return read_source_or_end(source, SourceRule::TEXT_SOURCE);
}

bool names_binary_text(const char* name) {
    size_t length = std::strlen(name);
    return length >= 4 && equal_ignoring_case(name + length - 4, ".BIN");
}

SourceBytes read_binary_source(const char* source) {
    return read_source_or_end(source, SourceRule::BINARY_SOURCE);
}

// A file too long to be a text source is read again whole when it may be an
// XBin, and so is a text source that begins as one.
SourceBytes read_art_source(const char* source, SourceKind& kind) {
    if (names_binary_text(source)) {
        SourceBytes file = read_binary_source(source);
        kind = holds_xbin_id(file.bytes, static_cast<size_t>(file.read_bytes))
                   ? SourceKind::XBIN
                   : SourceKind::BINARY_TEXT;
        return file;
    }
    kind = SourceKind::TEXT;
    SourceBytes text;
    SourceFault fault = open_and_read_source(source, SourceRule::TEXT_SOURCE, text);
    bool too_long = fault != SourceFault::NONE && text.file_bytes > LONGEST_TEXT_SOURCE;
    // The text rule leaves the file's last byte out: the 1A of a file that
    // holds the identifier alone.
    bool begins_as_xbin = fault == SourceFault::NONE && text.read_bytes >= 4 &&
                          std::memcmp(text.bytes, "XBIN", 4) == 0;
    if (too_long || begins_as_xbin) {
        SourceBytes file;
        SourceFault whole = open_and_read_source(source, SourceRule::BINARY_SOURCE, file);
        if (whole == SourceFault::NONE &&
            holds_xbin_id(file.bytes, static_cast<size_t>(file.read_bytes))) {
            release_source(text);
            kind = SourceKind::XBIN;
            return file;
        }
        release_source(file);
        // A file that may be an XBin and could not be read whole is not drawn
        // as text in its place.
        if (whole == SourceFault::TOO_LARGE && too_long)
            text.reason = "too large: a text source is shorter than 65,536 bytes, and an XBin at "
                          "most 1,048,576 bytes long";
        else if (whole != SourceFault::NONE) {
            release_source(text);
            refuse_unread_source(source, whole, file.reason);
        }
    }
    if (fault != SourceFault::NONE) refuse_unread_source(source, fault, text.reason);
    return text;
}

SourceFault read_source(int handle, SourceRule rule, SourceBytes& source) {
    source = SourceBytes{};
    if (handle < 0) {
        source.reason = last_failure_reason();
        return SourceFault::NOT_OPENED;
    }
    source.file_bytes = file_length(handle);
    SourceFault fault = get_source_buffer(handle, rule, source);
    if (fault == SourceFault::NO_BUFFER && rule != SourceRule::TEXT_SOURCE) close_file(handle);
    if (fault == SourceFault::TOO_LARGE) close_file(handle);
    if (fault != SourceFault::NONE) return fault;
    // A text source's last byte is never read; binary text is read whole.
    size_t wanted = rule == SourceRule::WHOLE_FILE      ? source.buffer_bytes
                    : rule == SourceRule::BINARY_SOURCE ? source.buffer_bytes - 1
                    : source.file_bytes > 1             ? static_cast<size_t>(source.file_bytes - 1)
                                                        : 0;
    int32_t got = wanted > 0 ? read_file(handle, source.bytes, static_cast<uint32_t>(wanted)) : 0;
    close_file(handle);
    // Only bytes that were really read are drawn.
    source.read_bytes = got < 0 ? 0 : got;
    return SourceFault::NONE;
}

void release_source(SourceBytes& source) {
    free_block(source.bytes);
    source.bytes = nullptr;
}

// Opens, checks and draws a display file; ends the process on any failure.
void load_display_file(const char* name, bool colour_flag) {
    int handle = open_read_binary(name);
    if (handle < 0) {
        restore_screen();
        print_format("\nWOOF!  Can't open that puppy!");
        report_failure(name, last_failure_reason());
        exit_process(1);
    }
    SourceBytes file;
    if (read_source(handle, SourceRule::WHOLE_FILE, file) != SourceFault::NONE)
        fail_load("\nVORTANEX reports a memory allocation error!", name, file.reason);
    switch (check_display_file(file.bytes, file.read_bytes, file.file_bytes)) {
    case DisplayFileCheck::VALID:
        break;
    case DisplayFileCheck::NOT_A_DISPLAY_FILE:
        release_source(file);
        fail_load("\n This is NOT a valid Pelvaro v1.0 display file!", name,
                  "not a display file: it does not begin with the display header");
    case DisplayFileCheck::TOO_LONG:
        release_source(file);
        fail_load("\nUnknown Pelvaro format!", name,
                  "longer than the 4010 bytes of a display file");
    }
    render_display_records(screen_view(), file.bytes, file.read_bytes, colour_flag);
    release_source(file);
}

DrawnSource draw_conversion_source(const char* source, bool colour_display) {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
    DrawnSource drawn;
    if (std::strstr(source, ".PVX") != nullptr)
        load_display_file(source, colour_display);
    else if (!equal_ignoring_case(source, "SCREEN"))
        drawn = draw_text_source(source);
    else if (!start_screen_known())
        refuse_unreadable_screen(source);
    if (drawn.title.empty()) drawn.title = host_file_name(source);
    return drawn;
}

// Whether a row of a picture shows nothing but one background: blanks, all
// of one background colour, as a scroll leaves the row it brings in.
bool row_shows_nothing(const ScreenView& picture, size_t row) {
    uint8_t background = load_view_cell(picture, row * picture.columns).attribute & BACKGROUND_MASK;
    for (size_t column = 0; column < picture.columns; ++column) {
        Cell at = load_view_cell(picture, row * picture.columns + column);
        bool blank = at.character == 0x00 || at.character == BLANK || at.character == 0xFF;
        if (!blank || (at.attribute & BACKGROUND_MASK) != background) return false;
    }
    return true;
}

ScreenView whole_drawing_view(DrawnSource& drawn, std::vector<uint8_t>& storage) {
    if (!drawn.art_cells.empty())
        return ScreenView{drawn.art_cells.data(), drawn.art_rows, drawn.art_columns, nullptr};
    storage = take_scrolled_rows();
    ScreenView screen = screen_view();
    if (storage.empty() || screen.columns == 0) return screen;
    size_t kept_rows = storage.size() / (2 * screen.columns);
    // The room for the screen was made when the rows began to be kept.
    storage.insert(storage.end(), screen.cells, screen.cells + 2 * view_cells(screen));
    ScreenView drawing{storage.data(), storage.size() / (2 * screen.columns), screen.columns,
                       nullptr};
    // The drawing ends with the last row it drew on: a row that a last line
    // end (or a wrap at the last cell) scrolled in below it shows nothing.
    while (drawing.rows > kept_rows + 1 && row_shows_nothing(drawing, drawing.rows - 1))
        --drawing.rows;
    return drawing;
}
