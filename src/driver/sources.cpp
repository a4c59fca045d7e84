// Sources: files measured and read whole into a 16-bit buffer, display files
// checked and drawn, and text sources, read as CP437 or as UTF-8, drawn as
// colour-code text or by the console as ANSI text.
#include "driver/sources.h"

#include "art/sauce.h"
#include "art/xbin.h"
#include "colortext/color_text.h"
#include "display/display_file.h"
#include "driver/binary_sources.h"
#include "driver/file_guards.h"
#include "driver/linux_options.h"
#include "driver/saved_screen.h"
#include "pc/cp437.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The longest text source: its buffer, a byte longer, must fit 16 bits.
constexpr int64_t LONGEST_TEXT_SOURCE = 65534;
// The most of a pipe, a FIFO or a device that is read: the longest buffer.
constexpr int64_t LONGEST_STREAM = 65535;

// How texts are read.
TextReading text_reading = TextReading::AS_FOUND;

// Why an open file of this length got no buffer of (length modulo 65536)
// bytes, for the line on standard error.
const char* reason_for_no_buffer(int64_t length) {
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
SourceFault get_source_buffer(SourceRule rule, SourceBytes& source) {
    if (rule == SourceRule::BINARY_SOURCE) return get_binary_buffer(source);
    int64_t length = source.file_bytes;
    if (rule == SourceRule::WHOLE_FILE) {
        source.buffer_bytes = static_cast<uint16_t>(length); // modulo 65536
    } else {
        if (length > LONGEST_TEXT_SOURCE + 1) {
            source.reason = "too large: a text source is at most 65,534 bytes";
            return SourceFault::TOO_LARGE;
        }
        if (length < 0) {
            source.reason = last_failure_reason();
            return SourceFault::NO_BUFFER;
        }
        // The buffer size is 16 bits: a file of 65,535 bytes cannot be given one.
        if (length > LONGEST_TEXT_SOURCE) {
            source.reason = "too large: a text source is at most 65,534 bytes";
            return SourceFault::NO_BUFFER;
        }
        source.buffer_bytes = static_cast<size_t>(length + 1);
    }
    source.bytes =
        static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(source.buffer_bytes)));
    if (source.bytes == nullptr) {
        source.reason =
            rule == SourceRule::WHOLE_FILE ? reason_for_no_buffer(length) : "out of memory";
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
    int handle = open_source(source);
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

// Reads a pipe, a FIFO or a device to its end (a byte more than the longest
// buffer at most), then gets the rule's buffer as for a file of the length
// read, and closes it.
SourceFault read_stream_source(int handle, SourceRule rule, SourceBytes& source) {
    wait_for_input(handle);
    auto most = static_cast<uint32_t>(LONGEST_STREAM + 1);
    auto* held = static_cast<uint8_t*>(allocate_block(most));
    int32_t got = held != nullptr ? read_file(handle, held, most) : 0;
    close_file(handle);
    source.file_bytes = std::max<int32_t>(got, 0);
    SourceFault fault = SourceFault::NO_BUFFER;
    if (held == nullptr) {
        source.reason = "out of memory";
    } else if (rule == SourceRule::WHOLE_FILE && source.file_bytes > LONGEST_STREAM) {
        source.reason = "too large: a pipe or a device is read up to 65,535 bytes";
    } else {
        fault = get_source_buffer(rule, source);
    }
    if (fault == SourceFault::NONE) {
        std::memcpy(source.bytes, held, static_cast<size_t>(source.file_bytes));
        source.read_bytes = static_cast<int32_t>(source.file_bytes);
    }
    free_block(held);
    return fault;
}

// How a text of one kind is drawn: the bytes that act in it rather than show
// their glyph.
enum class TextKind { COLOUR_CODE, ANSI };

// Whether a text is read as UTF-8.
bool reads_as_utf8(const uint8_t* text, size_t n) {
    if (text_reading == TextReading::AS_FOUND) return holds_utf8_text(text, n);
    return text_reading == TextReading::UTF8;
}

// Leaves out the byte order mark that begins a UTF-8 text; gives its length.
size_t drop_byte_order_mark(uint8_t* text, size_t n) {
    static constexpr uint8_t MARK[] = {0xEF, 0xBB, 0xBF};
    if (n < 3 || std::memcmp(text, MARK, 3) != 0) return n;
    std::memmove(text, text + 3, n - 3);
    std::memset(text + n - 3, 0, 3);
    return n - 3;
}

// The CP437 character of a code point in a text of a kind: the glyph, or
// '?' where CP437 has none or where its byte would act as a control (a line
// end in colour-code text; BEL, BS, TAB, LF, CR, the end-of-file byte and
// ESC in ANSI text, which the console acts on).
uint8_t choose_cp437_character(char32_t point, TextKind kind) {
    if (point < 0x80) return static_cast<uint8_t>(point);
    int character = cp437_character(point, false);
    if (character < 0) return '?';
    if (kind == TextKind::ANSI &&
        (character == BELL || character == BACKSPACE || character == TAB ||
         character == END_OF_FILE || character == ESCAPE))
        return '?';
    return static_cast<uint8_t>(character);
}

// Turns a UTF-8 text into CP437 in place; gives its length.
size_t decode_utf8_text(uint8_t* text, size_t n, TextKind kind) {
    std::string utf8(reinterpret_cast<const char*>(text), n);
    size_t length = 0;
    for (size_t at = 0; at < utf8.size();)
        text[length++] = choose_cp437_character(take_utf8(utf8, at), kind);
    std::memset(text + length, 0, n - length);
    return length;
}

// Where the last character of a text of n bytes begins: its last byte, or
// in UTF-8 the lead byte of its last sequence.
size_t find_last_character(const uint8_t* text, size_t n, bool utf8) {
    size_t at = n - 1;
    while (utf8 && at > 0 && n - at < 4 && (text[at] & 0xC0) == 0x80)
        --at;
    return at;
}

// A text source as it is drawn.
struct SourceText {
    bool colour_code = false;
    int32_t drawn_bytes = 0; // of a colour-code text
};

// Takes the text of a text source read whole into its buffer: its art (a
// SAUCE record at its end, and the comments before it, left out), as CP437
// or as UTF-8 turned into CP437. Without a record the file's last character
// is left out (a short read keeps all it read); colour-code text, when it
// begins with @ and holds no ESC [ before a zero byte, is then drawn without
// one more character, unless the file ends in a lone LF, whose line end is
// the one left out. A text that ends in a SAUCE record is drawn up to it.
SourceText take_source_text(SourceBytes& text, const SauceRecord& sauce) {
    auto n = static_cast<size_t>(text.read_bytes);
    bool whole = text.read_bytes == text.file_bytes;
    if (sauce.present) {
        std::memset(text.bytes + sauce.art_bytes, 0, n - sauce.art_bytes);
        n = sauce.art_bytes;
    }
    bool utf8 = reads_as_utf8(text.bytes, n);
    if (utf8) n = drop_byte_order_mark(text.bytes, n);
    bool lone_line_feed = whole && n > 0 && text.bytes[n - 1] == LINE_FEED &&
                          (n < 2 || text.bytes[n - 2] != CARRIAGE_RETURN);
    if (whole && n > 0 && !sauce.present) {
        size_t last = find_last_character(text.bytes, n, utf8);
        std::memset(text.bytes + last, 0, n - last);
        n = last;
    }
    SourceText taken;
    taken.colour_code = is_color_code_text(text.bytes, n);
    if (utf8)
        n = decode_utf8_text(text.bytes, n,
                             taken.colour_code ? TextKind::COLOUR_CODE : TextKind::ANSI);
    text.read_bytes = static_cast<int32_t>(n);
    taken.drawn_bytes = sauce.present || lone_line_feed ? text.read_bytes : text.read_bytes - 1;
    return taken;
}

// Draws a text read whole, and frees it: colour-code text, or ANSI text,
// which the console draws whole (zero bytes as the glyph 0, up to the
// end-of-file byte at which the console stops). The rows that scroll off
// the top are kept for the whole drawing.
DrawnSource draw_source_text(SourceBytes& text) {
    SauceRecord sauce = read_sauce(text.bytes, static_cast<size_t>(text.read_bytes),
                                   static_cast<size_t>(std::max<int64_t>(text.file_bytes, 0)));
    SourceText taken = take_source_text(text, sauce);
    // Each byte of a text scrolls the screen once at most.
    start_keeping_scrolled_rows(static_cast<size_t>(text.read_bytes));
    if (taken.colour_code)
        render_color_text(text.bytes, true, taken.drawn_bytes, text.buffer_bytes);
    else
        write_console(reinterpret_cast<const char*>(text.bytes),
                      static_cast<size_t>(text.read_bytes));
    release_source(text);
    DrawnSource drawn;
    drawn.ice_colours = sauce_asks_for_ice_colours(sauce) || console_ice_colours();
    drawn.title = cp437_text_to_utf8(sauce.title);
    return drawn;
}

// Draws a text source on the cleared screen; binary text and XBin are drawn
// at their own size instead.
DrawnSource draw_text_source(const char* source) {
    clear_screen();
    SourceKind kind = SourceKind::TEXT;
    SourceBytes text = read_art_source(source, kind);
    if (kind != SourceKind::TEXT) return draw_binary_source(source, text, kind);
    return draw_source_text(text);
}

// Why a display file failed its check, for standard error.
const char* explain_display_check(DisplayFileCheck check) {
    if (check == DisplayFileCheck::TOO_LONG) return "longer than the 4010 bytes of a display file";
    return "not a display file: it does not begin with the display header";
}

// Checks and draws a display file read into its buffer, and frees it; ends
// the process when it is not one.
void draw_display_bytes(const char* name, SourceBytes& file, bool colour_flag) {
    DisplayFileCheck check = check_display_file(file.bytes, file.read_bytes, file.file_bytes);
    switch (check) {
    case DisplayFileCheck::VALID:
        break;
    case DisplayFileCheck::NOT_A_DISPLAY_FILE:
        release_source(file);
        fail_load("\n This is NOT a valid Pelvaro v1.0 display file!", name,
                  explain_display_check(check));
    case DisplayFileCheck::TOO_LONG:
        release_source(file);
        fail_load("\nUnknown Pelvaro format!", name, explain_display_check(check));
    }
    render_display_records(screen_view(), file.bytes, file.read_bytes, colour_flag);
    release_source(file);
}

// Draws standard input, which has no name to tell its kind: a display file
// when it begins with the display header (drawn over the screen, as a
// display file is), a text on the cleared screen otherwise.
DrawnSource draw_standard_input(const char* source, bool colour_display) {
    SourceBytes input = read_text_source(source);
    if (has_display_header(input.bytes, input.read_bytes)) {
        draw_display_bytes(source, input, colour_display);
        return DrawnSource{};
    }
    clear_screen();
    return draw_source_text(input);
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

int open_source(const char* name) {
    return names_standard_stream(name) ? open_standard_input() : open_read_binary(name);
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
            text.reason = "too large: a text source is at most 65,534 bytes, and an XBin at most "
                          "1,048,576 bytes long";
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
    if (!is_regular_file(handle)) return read_stream_source(handle, rule, source);
    source.file_bytes = file_length(handle);
    SourceFault fault = get_source_buffer(rule, source);
    if (fault == SourceFault::NO_BUFFER && rule != SourceRule::TEXT_SOURCE) close_file(handle);
    if (fault == SourceFault::TOO_LARGE) close_file(handle);
    if (fault != SourceFault::NONE) return fault;
    // A text source is read whole, as binary text is: a text's last character
    // is left out once it is known how the text is read.
    size_t wanted = rule == SourceRule::WHOLE_FILE ? source.buffer_bytes
                                                   : static_cast<size_t>(source.file_bytes);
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

void choose_text_reading(TextReading reading) {
    text_reading = reading;
}

size_t read_colour_code_text(uint8_t* text, size_t n) {
    if (!reads_as_utf8(text, n)) return n;
    n = drop_byte_order_mark(text, n);
    return decode_utf8_text(text, n, TextKind::COLOUR_CODE);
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
    draw_display_bytes(name, file, colour_flag);
}

DrawnSource draw_conversion_source(const char* source, bool colour_display) {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
    DrawnSource drawn;
    if (names_standard_stream(source))
        drawn = draw_standard_input(source, colour_display);
    else if (std::strstr(source, ".PVX") != nullptr)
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

namespace {

// Whether a name holds .PVX in any letter case, as conversion mode names a
// display file (once upper-cased).
bool names_display_file(const char* name) {
    std::string upper = name;
    upper_case_in_place(upper.data());
    return upper.find(".PVX") != std::string::npos;
}

// Takes a source read whole into its buffer for the viewer, and frees it: a
// display file checked, or a text taken as a conversion takes it.
void take_viewed_bytes(SourceBytes& file, bool display_file, ViewedSource& viewed) {
    if (display_file) {
        viewed.kind = ViewedKind::DISPLAY_FILE;
        DisplayFileCheck check = check_display_file(file.bytes, file.read_bytes, file.file_bytes);
        if (check != DisplayFileCheck::VALID) viewed.reason = explain_display_check(check);
        viewed.length = static_cast<size_t>(file.read_bytes);
    } else {
        viewed.sauce = read_sauce(file.bytes, static_cast<size_t>(file.read_bytes),
                                  static_cast<size_t>(std::max<int64_t>(file.file_bytes, 0)));
        SourceText taken = take_source_text(file, viewed.sauce);
        viewed.kind = taken.colour_code ? ViewedKind::COLOUR_CODE_TEXT : ViewedKind::ANSI_TEXT;
        viewed.length = static_cast<size_t>(taken.colour_code ? std::max(taken.drawn_bytes, 0)
                                                              : file.read_bytes);
    }
    viewed.bytes.assign(file.bytes, file.bytes + file.buffer_bytes);
    release_source(file);
}

} // namespace

ViewedSource read_viewed_source(const char* name) {
    ViewedSource viewed;
    bool display_file = names_display_file(name);
    bool binary_text = !display_file && names_binary_text(name);
    SourceRule rule = display_file  ? SourceRule::WHOLE_FILE
                      : binary_text ? SourceRule::BINARY_SOURCE
                                    : SourceRule::TEXT_SOURCE;
    SourceBytes file;
    SourceFault fault = read_source(open_source(name), rule, file);
    // A file too long for a text may be an XBin, which is read whole.
    if (fault == SourceFault::TOO_LARGE && rule == SourceRule::TEXT_SOURCE) {
        rule = SourceRule::BINARY_SOURCE;
        fault = read_source(open_source(name), rule, file);
    }
    if (fault != SourceFault::NONE) {
        viewed.reason = file.reason;
        release_source(file);
        return viewed;
    }
    bool xbin = !display_file && holds_xbin_id(file.bytes, static_cast<size_t>(file.read_bytes));
    if (binary_text || xbin) {
        if (xbin && rule != SourceRule::BINARY_SOURCE) {
            release_source(file); // an XBin found by its first bytes is read again whole
            if (read_source(open_source(name), SourceRule::BINARY_SOURCE, file) !=
                SourceFault::NONE) {
                viewed.reason = file.reason;
                release_source(file);
                return viewed;
            }
        }
        viewed.kind = ViewedKind::BINARY_ART;
        if (!try_decode_binary_source(file, xbin ? SourceKind::XBIN : SourceKind::BINARY_TEXT,
                                      viewed.art, viewed.reason))
            return viewed;
        viewed.length = 0; // drawn at once, whatever the baud rate
        return viewed;
    }
    if (rule == SourceRule::BINARY_SOURCE) {
        release_source(file);
        viewed.reason = "too large: a text source is at most 65,534 bytes";
        return viewed;
    }
    take_viewed_bytes(file, display_file || has_display_header(file.bytes, file.read_bytes),
                      viewed);
    return viewed;
}

DrawnSource draw_viewed_source(const ViewedSource& source, size_t drawn_before, size_t bytes,
                               bool colour_display) {
    bytes = std::min(bytes, source.length);
    bool goes_on =
        source.kind == ViewedKind::ANSI_TEXT && drawn_before > 0 && drawn_before <= bytes;
    if (!goes_on) {
        set_cursor_shape(CURSOR_HIDDEN);
        set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
        reset_console();
        clear_screen();
        // Each byte of a text scrolls the screen once at most.
        start_keeping_scrolled_rows(source.length);
        drawn_before = 0;
    }
    const uint8_t* text = source.bytes.data();
    switch (source.kind) {
    case ViewedKind::DISPLAY_FILE:
        fill_bytes(screen_buffer(), 0, screen_cells() * 2);
        render_display_records(screen_view(), text, static_cast<int32_t>(bytes), colour_display);
        break;
    case ViewedKind::COLOUR_CODE_TEXT:
        // Whole, it may look ahead as far as a conversion's does; in part, not
        // past the bytes that have arrived.
        render_color_text(text, true, static_cast<int32_t>(bytes),
                          bytes == source.length ? source.bytes.size() : bytes);
        break;
    case ViewedKind::ANSI_TEXT:
        write_console(reinterpret_cast<const char*>(text) + drawn_before, bytes - drawn_before);
        break;
    case ViewedKind::BINARY_ART:
        draw_art_corner(source.art, colour_display);
        return source.art;
    }
    DrawnSource drawn;
    drawn.ice_colours = sauce_asks_for_ice_colours(source.sauce) || console_ice_colours();
    drawn.title = cp437_text_to_utf8(source.sauce.title);
    return drawn;
}
