// Sources: every source read into memory once, whatever it is, with its
// SAUCE record; its kind told by the source table and its length held
// against the kind's limits; the PC's kinds taken and drawn on the screen
// (display files, colour-code text, ANSI text through the console), and art
// decoded at its own size, its top-left corner on the screen.
#include "driver/sources.h"

#include "art/sauce.h"
#include "colortext/color_text.h"
#include "display/display_file.h"
#include "pc/cp437.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The most of a pipe or a device that its file image takes.
constexpr int64_t LONGEST_STREAM_IMAGE = 65535;
// The longest buffer of a text, 16 bits: the text and a zero byte.
constexpr int64_t LONGEST_TEXT_BUFFER = 65535;
// A file image's length, 16 bits.
constexpr int64_t IMAGE_MODULUS = 65536;

// How much of a file its kind takes, as the mode's rules say.
ReadRule choose_read_rule(const SourceFormat& format, const SourceRules& rules) {
    return rules.file_image && format.pc_kind ? ReadRule::FILE_IMAGE : format.rule;
}

// A failure of a source, named and of its kind as far as it is known.
Failure fail_source(FailureKind kind, const SourceRead& read, const std::string& reason) {
    Failure failure = make_failure(kind, read.name, reason);
    failure.source_format = read.format;
    return failure;
}

// How many bytes of a source to read: as far as a kind that is known for
// certain (by --from or a name that decides first) takes it, else as far
// as the longest kind takes; a stream a byte more, to tell that it held more.
int64_t choose_bytes_to_read(const SourceRead& read, const SourceRules& rules, bool regular) {
    const SourceFormat* format = read.format;
    bool certain = format != nullptr && (format == rules.from || format->name_first);
    if (!certain) return longest_source_bytes() + (regular ? 0 : 1);
    switch (choose_read_rule(*format, rules)) {
    case ReadRule::FILE_IMAGE:
        return regular ? read.file_bytes % IMAGE_MODULUS : LONGEST_STREAM_IMAGE + 1;
    case ReadRule::TEXT_BUFFER:
        return LONGEST_TEXT_BUFFER + 1;
    case ReadRule::WHOLE_FILE:
        break;
    }
    return format->most_bytes + 1;
}

// Reads up to `most` bytes of the file open on handle into a zero-filled
// buffer a byte longer (so that a text in it ends with a zero byte).
Failure read_into_buffer(int handle, int64_t most, SourceRead& read) {
    auto buffer_bytes = static_cast<size_t>(std::max<int64_t>(most, 0) + 1);
    read.buffer.reset(static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(buffer_bytes))));
    read.bytes = read.buffer.get();
    if (read.bytes == nullptr) return fail_source(FailureKind::NO_BUFFER, read, "out of memory");
    std::memset(read.bytes, 0, buffer_bytes);
    read.buffer_bytes = buffer_bytes;
    int32_t got = most > 0 ? read_file(handle, read.bytes, static_cast<uint32_t>(most)) : 0;
    // Only bytes that were really read are drawn; a short read keeps them.
    read.read_bytes = static_cast<size_t>(std::max(got, 0));
    return Failure{};
}

// Reads a regular file as far as its kind takes it.
Failure read_regular_file(int handle, const SourceRules& rules, SourceRead& read) {
    read.file_bytes = file_length(handle);
    if (read.file_bytes < 0)
        return fail_source(FailureKind::NO_BUFFER, read, last_failure_reason());
    int64_t most = std::min(read.file_bytes, choose_bytes_to_read(read, rules, true));
    return read_into_buffer(handle, most, read);
}

// Reads a pipe, a FIFO or a device to its end, as far as its kind takes it
// and a byte more; its length is what it held.
Failure read_stream(int handle, const SourceRules& rules, SourceRead& read) {
    wait_for_input(handle);
    Failure failure = read_into_buffer(handle, choose_bytes_to_read(read, rules, false), read);
    read.file_bytes = static_cast<int64_t>(read.read_bytes);
    // The renderer looks no further than a text read from a file would let it.
    read.buffer_bytes = std::min(read.buffer_bytes, read.read_bytes + 1);
    return failure;
}

// Why a file image of a file of this length is none, for standard error.
const char* explain_empty_image(int64_t length) {
    if (length == 0) return "the file is empty";
    if (length % IMAGE_MODULUS == 0) return "its length is a multiple of 65,536 bytes";
    return "out of memory";
}

// Holds a source's length against its kind's limits; a file image is cut to
// the file's length modulo 65,536.
Failure check_source_limits(SourceRead& read, const SourceRules& rules) {
    const SourceFormat& format = *read.format;
    int64_t length = read.file_bytes;
    switch (choose_read_rule(format, rules)) {
    case ReadRule::FILE_IMAGE: {
        if (!read.regular && length > LONGEST_STREAM_IMAGE)
            return fail_source(FailureKind::NO_BUFFER, read,
                               "too large: a pipe or a device is read up to 65,535 bytes");
        auto image = static_cast<size_t>(length % IMAGE_MODULUS);
        if (image == 0)
            return fail_source(FailureKind::NO_BUFFER, read, explain_empty_image(length));
        read.read_bytes = std::min(read.read_bytes, image);
        return Failure{};
    }
    case ReadRule::TEXT_BUFFER:
        if (length > LONGEST_TEXT_BUFFER) {
            // A file too long to be read whole could have been an XBin too.
            bool beyond_art = rules.from == nullptr && length > longest_source_bytes();
            return fail_source(FailureKind::TOO_LARGE, read,
                               beyond_art ? "too large: a text source is at most 65,534 bytes, "
                                            "and an XBin at most 1,048,576 bytes long"
                                          : format.too_large);
        }
        // The buffer's size is 16 bits: a text of 65,535 bytes cannot be given one.
        if (length > format.most_bytes)
            return fail_source(FailureKind::NO_BUFFER, read, format.too_large);
        return Failure{};
    case ReadRule::WHOLE_FILE:
        if (length > format.most_bytes)
            return fail_source(FailureKind::TOO_LARGE, read, format.too_large);
        return Failure{};
    }
    return Failure{};
}

// Whether a text is read as UTF-8.
bool reads_as_utf8(const uint8_t* text, size_t n, TextReading reading) {
    if (reading == TextReading::AS_FOUND) return holds_utf8_text(text, n);
    return reading == TextReading::UTF8;
}

constexpr uint8_t BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};

// Whether a text begins with the byte order mark of UTF-8.
bool begins_with_byte_order_mark(const uint8_t* text, size_t n) {
    return n >= sizeof BYTE_ORDER_MARK &&
           std::memcmp(text, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0;
}

// How a text of one kind is drawn: the bytes that act in it rather than show
// their glyph.
enum class TextKind { COLOUR_CODE, ANSI };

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

// Where the text of a text source lies in its bytes once it is taken, and
// how it is read: after a byte order mark of UTF-8, up to its SAUCE record
// or else without the file's last character (a short read keeps all it
// read); whether the file ends in a lone LF.
struct TextSpan {
    size_t begin = 0;
    size_t end = 0;
    bool utf8 = false;
    bool lone_line_feed = false;
};

TextSpan measure_text(const SourceRead& read, TextReading reading) {
    const uint8_t* text = read.bytes;
    size_t n = read.sauce.present ? read.sauce.art_bytes : read.read_bytes;
    bool whole = static_cast<int64_t>(read.read_bytes) == read.file_bytes;
    TextSpan span;
    span.utf8 = reads_as_utf8(text, n, reading);
    if (span.utf8 && begins_with_byte_order_mark(text, n)) span.begin = sizeof BYTE_ORDER_MARK;
    size_t length = n - span.begin;
    span.lone_line_feed = whole && length > 0 && text[n - 1] == LINE_FEED &&
                          (length < 2 || text[n - 2] != CARRIAGE_RETURN);
    if (whole && length > 0 && !read.sauce.present)
        n = span.begin + find_last_character(text + span.begin, length, span.utf8);
    span.end = n;
    return span;
}

// The text of a colour-code text shown whole, in place: UTF-8 turned into
// CP437 as the reading says; gives its length.
size_t take_shown_colour_code_text(uint8_t* text, size_t n, TextReading reading) {
    if (!reads_as_utf8(text, n, reading)) return n;
    if (begins_with_byte_order_mark(text, n)) {
        n -= sizeof BYTE_ORDER_MARK;
        std::memmove(text, text + sizeof BYTE_ORDER_MARK, n);
        std::memset(text + n, 0, sizeof BYTE_ORDER_MARK);
    }
    return decode_utf8_text(text, n, TextKind::COLOUR_CODE);
}

// Whether a record or the console's output asked for iCE colours.
bool asks_for_ice_colours(const SourceRead& read) {
    return sauce_asks_for_ice_colours(read.sauce) || console_ice_colours();
}

// Why a display file failed its check, for standard error.
const char* explain_display_check(DisplayFileCheck check) {
    if (check == DisplayFileCheck::TOO_LONG) return "longer than the 4010 bytes of a display file";
    return "not a display file: it does not begin with the display header";
}

} // namespace

int open_source(const char* name) {
    return std::strcmp(name, "-") == 0 ? open_standard_input() : open_read_binary(name);
}

Failure read_source(int handle, const char* name, const SourceRules& rules, SourceRead& read) {
    read = SourceRead{};
    read.name = name;
    read.format = choose_source_format(read, rules); // as far as --from or a name tells it
    if (handle < 0) {
        Failure failure = fail_source(FailureKind::NOT_OPENED, read, last_failure_reason());
        failure.error_number = last_error_number();
        return failure;
    }
    read.regular = is_regular_file(handle);
    read.named = read.regular && !names_standard_input(name);
    Failure failure =
        read.regular ? read_regular_file(handle, rules, read) : read_stream(handle, rules, read);
    close_file(handle);
    if (failure) return failure;
    read.sauce = read_sauce(read.bytes, read.read_bytes,
                            static_cast<size_t>(std::max<int64_t>(read.file_bytes, 0)));
    read.format = choose_source_format(read, rules);
    return check_source_limits(read, rules);
}

Failure open_and_read_source(const char* name, const SourceRules& rules, SourceRead& read) {
    return read_source(open_source(name), name, rules, read);
}

Failure take_source(SourceRead& read, const SourceRules& rules, Picture& picture) {
    return read.format->take(read, rules, picture);
}

void draw_source(const SourceRead& read, size_t drawn_before, size_t bytes,
                 const SourceRules& rules, Picture& picture) {
    // Each byte of a text scrolls the screen once at most.
    if (drawn_before == 0 && rules.keeps_drawing) start_keeping_scrolled_rows(read.read_bytes);
    read.format->draw(read, drawn_before, std::min(bytes, read.length), rules, picture);
}

bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero) {
    for (size_t i = 0; i + 1 < n && !(up_to_zero && text[i] == 0); ++i)
        if (text[i] == ESCAPE && text[i + 1] == '[') return true;
    return false;
}

bool is_color_code_text(const uint8_t* text, size_t n) {
    return n > 0 && text[0] == '@' && !holds_escape_sequence(text, n, true);
}

size_t count_image_bytes(const SourceRead& read, const SourceRules& rules) {
    if (!rules.file_image || !read.regular) return read.read_bytes;
    return std::min(read.read_bytes, static_cast<size_t>(read.file_bytes % IMAGE_MODULUS));
}

bool holds_colour_code_text(const SourceRead& read, const SourceRules& rules) {
    if (rules.file_image) return is_color_code_text(read.bytes, count_image_bytes(read, rules));
    TextSpan span = measure_text(read, rules.reading);
    return is_color_code_text(read.bytes + span.begin, span.end - span.begin);
}

bool holds_ansi_sequences(const SourceRead& read, const SourceRules& rules) {
    if (rules.file_image)
        return holds_escape_sequence(read.bytes, count_image_bytes(read, rules), false);
    TextSpan span = measure_text(read, rules.reading);
    return holds_escape_sequence(read.bytes + span.begin, span.end - span.begin, false);
}

Failure take_display_file(SourceRead& read, const SourceRules& rules, Picture& /*picture*/) {
    if (rules.file_image) {
        // Show mode hands the 16-bit length on as a signed number: from
        // 32,768 bytes on it counts as negative, and no record is drawn.
        auto length = static_cast<int16_t>(static_cast<uint16_t>(read.read_bytes));
        read.length = static_cast<size_t>(std::max<int16_t>(length, 0));
        return Failure{};
    }
    DisplayFileCheck check =
        check_display_file(read.bytes, static_cast<int32_t>(read.read_bytes), read.file_bytes);
    if (check == DisplayFileCheck::NOT_A_DISPLAY_FILE)
        return fail_source(FailureKind::NOT_A_DISPLAY_FILE, read, explain_display_check(check));
    if (check == DisplayFileCheck::TOO_LONG)
        return fail_source(FailureKind::DISPLAY_TOO_LONG, read, explain_display_check(check));
    read.length = read.read_bytes;
    return Failure{};
}

void draw_display_file(const SourceRead& read, size_t /*drawn_before*/, size_t bytes,
                       const SourceRules& rules, Picture& picture) {
    if (rules.on_black) fill_bytes(screen_buffer(), 0, screen_cells() * 2);
    render_display_records(screen_view(), read.bytes, static_cast<int32_t>(bytes),
                           rules.display_colour_flag);
    picture.ice_colours = false;
}

Failure take_text(SourceRead& read, const SourceRules& rules, Picture& picture) {
    picture.sauce = read.sauce;
    picture.title = cp437_text_to_utf8(read.sauce.title);
    bool colour_code = read.format->kind == SourceKind::COLOUR_CODE_TEXT;
    if (rules.file_image) {
        // Shown whole: colour-code text turned into CP437, ANSI art as its
        // bytes up to its SAUCE record.
        size_t image = read.read_bytes;
        read.length = colour_code ? take_shown_colour_code_text(read.bytes, image, rules.reading)
                                  : std::min(read.sauce.art_bytes, image);
        read.look_ahead_bytes = image;
        return Failure{};
    }
    TextSpan span = measure_text(read, rules.reading);
    size_t n = span.end - span.begin;
    std::memmove(read.bytes, read.bytes + span.begin, n);
    std::memset(read.bytes + n, 0, read.read_bytes - n);
    if (span.utf8)
        n = decode_utf8_text(read.bytes, n, colour_code ? TextKind::COLOUR_CODE : TextKind::ANSI);
    read.read_bytes = n;
    // Colour-code text leaves one more character out, unless the file ends
    // in a SAUCE record or in a lone LF, whose line end is the one left out.
    bool keeps_last = read.sauce.present || span.lone_line_feed || !colour_code;
    read.length = keeps_last || n == 0 ? n : n - 1;
    read.look_ahead_bytes = read.buffer_bytes;
    return Failure{};
}

void draw_colour_code_text(const SourceRead& read, size_t /*drawn_before*/, size_t bytes,
                           const SourceRules& rules, Picture& picture) {
    // Whole, it may look ahead as far as its buffer; in part, not past the
    // bytes that have arrived.
    render_color_text(read.bytes, rules.text_colour_flag, static_cast<int32_t>(bytes),
                      bytes == read.length ? read.look_ahead_bytes : bytes);
    picture.ice_colours = asks_for_ice_colours(read);
}

void draw_ansi_text(const SourceRead& read, size_t drawn_before, size_t bytes,
                    const SourceRules& rules, Picture& picture) {
    // Zero bytes are the glyph 0; the console stops at the end-of-file byte.
    write_console(reinterpret_cast<const char*>(read.bytes) + drawn_before, bytes - drawn_before);
    if (!rules.text_colour_flag) {
        ScreenView screen = screen_view();
        for (size_t cell = 0; cell < view_cells(screen); ++cell)
            store_cell(cell, load_cell(cell).character, NORMAL_ATTRIBUTE);
    }
    picture.ice_colours = asks_for_ice_colours(read);
}

Failure take_art(SourceRead& read, const SourceRules& /*rules*/, Picture& picture) {
    const SourceFormat& format = *read.format;
    const SauceRecord& sauce = read.sauce;
    PictureSize size;
    std::string reason;
    if (!format.measure(read.bytes, sauce.art_bytes, sauce, size, reason))
        return fail_source(FailureKind::BROKEN_ART, read, reason);
    if (size.cells > format.most_cells) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "too large: the picture is %zu x %zu cells, more than 262,144", size.columns,
                      size.rows);
        return fail_source(FailureKind::TOO_LARGE, read, text);
    }
    make_picture_cells(picture, size.columns, size.rows);
    if (!format.decode(read.bytes, sauce.art_bytes, sauce, picture, reason))
        return fail_source(FailureKind::BROKEN_ART, read, reason);
    picture.ice_colours = picture.ice_colours || sauce_asks_for_ice_colours(sauce);
    picture.sauce = sauce;
    picture.title = cp437_text_to_utf8(sauce.title);
    read.length = 0; // drawn at once
    return Failure{};
}

void draw_art_corner(const SourceRead& /*read*/, size_t /*drawn_before*/, size_t /*bytes*/,
                     const SourceRules& rules, Picture& picture) {
    if (rules.on_black) fill_bytes(screen_buffer(), 0, screen_cells() * 2);
    ScreenView screen = screen_view();
    ScreenView art = view_whole_picture(picture);
    size_t columns = std::min(screen.columns, art.columns);
    size_t rows = std::min(screen.rows, art.rows);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            Cell cell = load_view_cell(art, row * art.columns + column);
            store_cell(row * screen.columns + column, cell.character,
                       rules.art_colour_flag ? cell.attribute : NORMAL_ATTRIBUTE);
        }
    }
}

namespace {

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

} // namespace

void finish_picture(Picture& picture) {
    picture.screen = screen_view();
    std::vector<uint8_t> kept = take_scrolled_rows();
    if (picture.own_size) return;
    ScreenView screen = picture.screen;
    size_t kept_rows = screen.columns == 0 ? 0 : kept.size() / (2 * screen.columns);
    picture.cells = std::move(kept);
    picture.cells.insert(picture.cells.end(), screen.cells, screen.cells + 2 * view_cells(screen));
    picture.columns = screen.columns;
    picture.rows = kept_rows + screen.rows;
    // The drawing ends with the last row it drew on: a row that a last line
    // end (or a wrap at the last cell) scrolled in below it shows nothing.
    if (kept_rows == 0) return;
    ScreenView drawing = view_whole_picture(picture);
    while (drawing.rows > kept_rows + 1 && row_shows_nothing(drawing, drawing.rows - 1))
        --drawing.rows;
    picture.rows = drawing.rows;
    picture.cells.resize(2 * picture.rows * picture.columns);
}
