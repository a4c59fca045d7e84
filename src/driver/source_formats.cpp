// The source table: display files, PCBoard, colour-code text, ANSI text,
// binary text, XBin, ArtWorx, iCE Draw and TundraDraw, each one row with its rules and its decoder
// (the PC's kinds taken and drawn on the screen, colour-code text by its renderer and ANSI text by
// the console; art decoded at its own size by its codec, its top-left corner on the screen), and
// the one function that tells a source's kind.
#include "driver/source_formats.h"

#include "formats/art/artworx.h"
#include "formats/art/binary_text.h"
#include "formats/art/icedraw.h"
#include "formats/art/pcboard.h"
#include "formats/art/sauce.h"
#include "formats/art/tundra.h"
#include "formats/art/xbin.h"
#include "formats/colortext/color_text.h"
#include "formats/display/display_file.h"
#include "pc/pc.h"
#include "pc/pc_text.h"
#include "platform/platform.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The longest text source: its buffer, a byte longer, must fit 16 bits.
constexpr int64_t LONGEST_TEXT_SOURCE = 65534;
constexpr uint8_t SAUCE_XBIN_DATA = 6;

// Whether a text is read as UTF-8: as the options say, or when it looks
// like UTF-8 and no SAUCE record says that it is CP437.
bool reads_as_utf8(const uint8_t* text, size_t n, TextReading reading,
                   const SauceRecord& sauce = SauceRecord{}) {
    if (reading == TextReading::AS_FOUND)
        return !sauce_means_cp437(sauce) && looks_like_utf8_text(text, n);
    return reading == TextReading::UTF8;
}

// How a text of one kind is drawn: the bytes that act in it rather than show
// their glyph.
enum class TextKind { COLOUR_CODE, ANSI };

// The glyphs that a text in UTF-8 holds for cells the code page has no
// glyph of its own for: ␀ (U+2400) for 0x00, which shows as a blank.
constexpr char32_t NULL_SYMBOL = 0x2400;

// The CP437 character of a code point in a text of a kind: the glyph, or
// '?' where CP437 has none or where its byte would act as a control (BEL,
// BS, TAB, LF, CR, the end-of-file byte and ESC in ANSI text, which the
// console acts on). In colour-code text the glyphs of LF and CR (◙, ♪) are
// those cells, which `line_end_glyph` tells: the renderer draws them and
// takes no line end of them.
uint8_t choose_cp437_character(char32_t point, TextKind kind, bool& line_end_glyph) {
    line_end_glyph = false;
    if (point < 0x80) return static_cast<uint8_t>(point);
    if (point == NULL_SYMBOL) return 0x00;
    int character = cp437_character(point, kind == TextKind::COLOUR_CODE);
    if (character < 0) return '?';
    if (kind == TextKind::ANSI &&
        (character == BELL || character == BACKSPACE || character == TAB ||
         character == END_OF_FILE || character == ESCAPE))
        return '?';
    line_end_glyph = character == LINE_FEED || character == CARRIAGE_RETURN;
    return static_cast<uint8_t>(character);
}

// Turns a UTF-8 text into CP437 in place; gives its length. `line_end_glyphs`
// gets a byte for each character, 1 where it is the glyph of LF or CR.
size_t decode_utf8_text(uint8_t* text, size_t n, TextKind kind,
                        std::vector<uint8_t>& line_end_glyphs) {
    std::string utf8(reinterpret_cast<const char*>(text), n);
    size_t length = 0;
    line_end_glyphs.clear();
    for (size_t at = 0; at < utf8.size();) {
        bool line_end_glyph = false;
        text[length++] = choose_cp437_character(take_utf8(utf8, at), kind, line_end_glyph);
        line_end_glyphs.push_back(line_end_glyph ? 1 : 0);
    }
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

// Measures the text of a text source, read as the reading says.
TextSpan measure_text(const SourceRead& read, TextReading reading) {
    const uint8_t* text = read.bytes;
    size_t n = read.sauce.present ? read.sauce.art_bytes : read.read_bytes;
    bool whole = static_cast<int64_t>(read.read_bytes) == read.file_bytes;
    TextSpan span;
    span.utf8 = reads_as_utf8(text, n, reading, read.sauce);
    if (span.utf8) span.begin = measure_byte_order_mark(text, n);
    size_t length = n - span.begin;
    span.lone_line_feed = whole && length > 0 && text[n - 1] == LINE_FEED &&
                          (length < 2 || text[n - 2] != CARRIAGE_RETURN);
    if (whole && length > 0 && !read.sauce.present)
        n = span.begin + find_last_character(text + span.begin, length, span.utf8);
    span.end = n;
    return span;
}

// The text of a text source shown whole (its n bytes up to its SAUCE
// record), in place: UTF-8 turned into CP437 as the reading and the record
// say, as a conversion reads it (the glyphs of its line ends noted); gives
// its length.
size_t take_shown_text(uint8_t* text, size_t n, TextReading reading, const SauceRecord& sauce,
                       TextKind kind, std::vector<uint8_t>& line_end_glyphs) {
    line_end_glyphs.clear();
    if (!reads_as_utf8(text, n, reading, sauce)) return n;
    if (size_t mark = measure_byte_order_mark(text, n); mark > 0) {
        n -= mark;
        std::memmove(text, text + mark, n);
        std::memset(text + n, 0, mark);
    }
    return decode_utf8_text(text, n, kind, line_end_glyphs);
}

// Whether a record or the console's output asked for iCE colours.
bool asks_for_ice_colours(const SourceRead& read) {
    if (read.own_drawing != nullptr)
        return sauce_asks_for_ice_colours(read.sauce) ||
               console_asks_ice_colours(read.own_drawing->console);
    return sauce_asks_for_ice_colours(read.sauce) || console_ice_colours();
}

// Why a display file failed its check, for standard error.
const char* explain_display_check(DisplayFileCheck check) {
    if (check == DisplayFileCheck::TOO_LONG) return "longer than the 4010 bytes of a display file";
    return "not a display file: it does not begin with the display header";
}

// A number with its digits in groups of three: "262,144".
std::string group_digits(size_t number) {
    std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[at]);
    }
    return grouped;
}

// The bytes of a source that its content rules look at: all that were read,
// or in show mode the file image (its length modulo 65,536).
size_t count_image_bytes(const SourceRead& read, const SourceRules& rules) {
    if (!rules.file_image || !read.regular) return read.read_bytes;
    return std::min(read.read_bytes, static_cast<size_t>(read.file_bytes % FILE_IMAGE_MODULUS));
}

// Colour-code text: its text, as the rules take it (without its SAUCE
// record, a byte order mark and its last character; in show mode its file
// image whole), begins with @ and holds no ESC [ before a zero byte.
bool holds_colour_code_text(const SourceRead& read, const SourceRules& rules) {
    if (rules.file_image) return is_color_code_text(read.bytes, count_image_bytes(read, rules));
    TextSpan span = measure_text(read, rules.reading);
    return is_color_code_text(read.bytes + span.begin, span.end - span.begin);
}

// ANSI text: its text, as the rules take it, holds ESC [ anywhere.
bool holds_ansi_sequences(const SourceRead& read, const SourceRules& rules) {
    if (rules.file_image)
        return holds_escape_sequence(read.bytes, count_image_bytes(read, rules), false);
    TextSpan span = measure_text(read, rules.reading);
    return holds_escape_sequence(read.bytes + span.begin, span.end - span.begin, false);
}

// A display file: checked as the loader checks one (not in show mode, which
// hands its 16-bit length on as a signed number).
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

// Draws a display file's records, over the screen or on a black one.
void draw_display_file(SourceRead& read, size_t /*drawn_before*/, size_t bytes,
                       const SourceRules& rules, Picture& picture) {
    if (rules.on_black) fill_bytes(screen_buffer(), 0, screen_cells() * 2);
    render_display_records(screen_view(), read.bytes, static_cast<int32_t>(bytes),
                           rules.display_colour_flag);
    picture.ice_colours = false;
}

// Stores the top-left corner of a picture of its own size on the screen (in
// monochrome, every cell in attribute 7).
void store_picture_corner(Picture& picture, bool colour_flag) {
    ScreenView screen = screen_view();
    ScreenView art = view_whole_picture(picture);
    size_t columns = std::min(screen.columns, art.columns);
    size_t rows = std::min(screen.rows, art.rows);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            Cell cell = load_view_cell(art, row * art.columns + column);
            store_cell(row * screen.columns + column, cell.character,
                       colour_flag ? cell.attribute : NORMAL_ATTRIBUTE);
        }
    }
}

// The width of the console that ANSI art is drawn on: --columns; else a
// SAUCE width other than 80 (up to MOST_ART_COLUMNS); else the text mode's.
size_t choose_ansi_columns(const SourceRead& read, const SourceRules& rules, size_t text_columns) {
    constexpr size_t USUAL_COLUMNS = 80;
    if (rules.columns != 0) return rules.columns;
    size_t columns = sauce_character_columns(read.sauce);
    if (columns == 0 || columns == USUAL_COLUMNS || columns > MOST_ART_COLUMNS) return text_columns;
    return columns;
}

// The rows of the console that ANSI art is drawn on: those of the text mode
// of a font for 50 or 43 rows (IBM VGA50, IBM EGA43) that --font or else the
// SAUCE record names; else the text mode's.
size_t choose_ansi_rows(const SourceRead& read, const SourceRules& rules, size_t text_rows) {
    constexpr size_t USUAL_ROWS = 25;
    FaceFont font = rules.font;
    if (!rules.font_given &&
        (!read.sauce.present || read_font_name(read.sauce.font, font) == FontNameFit::UNKNOWN))
        return text_rows;
    size_t rows = face_screen_rows(font);
    return rows == USUAL_ROWS ? text_rows : rows;
}

// Starts an own drawing afresh: every cell a blank in bright white, as the
// cleared screen, the console as at start, no row kept.
void restart_own_drawing(OwnDrawing& own) {
    ScreenView view = own.screen.view;
    for (size_t cell = 0; cell < view_cells(view); ++cell)
        store_view_cell(view, cell, BLANK, BRIGHT_WHITE_ATTRIBUTE);
    own.console = DosConsole{};
    own.true_colours = TrueColourCells{};
    size_t most_rows = own.kept_rows.most_rows;
    own.kept_rows.cells.clear();
    own.kept_rows.true_colours = TrueColourCells{};
    own.kept_rows.rows_let_go = 0;
    own.kept_rows.most_rows = most_rows;
    own.screen.cursor_column = 1;
    own.screen.cursor_row = 1;
}

// Makes ANSI art a screen of its own where its width or rows (as
// choose_ansi_columns and choose_ansi_rows give them) are not the text
// mode's and the mode draws art at its own size.
void prepare_own_drawing(SourceRead& read, const SourceRules& rules) {
    read.own_drawing.reset();
    ScreenGeometry text_mode = get_screen_geometry();
    size_t columns = choose_ansi_columns(read, rules, text_mode.columns);
    size_t rows = choose_ansi_rows(read, rules, text_mode.rows);
    if (!rules.own_sizes || (columns == text_mode.columns && rows == text_mode.rows)) return;
    auto own = std::make_unique<OwnDrawing>();
    own->cells.assign(2 * columns * rows, 0);
    own->screen.view = ScreenView{own->cells.data(), rows, columns, nullptr};
    own->screen.true_colours = &own->true_colours;
    if (rules.keeps_drawing) {
        own->screen.kept_rows = &own->kept_rows;
        own->kept_rows.most_rows = choose_kept_rows(choose_drawing_cells(read), columns, rows);
        // Each byte of a text scrolls the screen once at most.
        size_t reserved = std::min(read.read_bytes, own->kept_rows.most_rows);
        own->kept_rows.cells.reserve(2 * columns * reserved);
    }
    restart_own_drawing(*own);
    read.own_drawing = std::move(own);
}

// A text: its SAUCE record and comments left out, a byte order mark and UTF-8
// turned into CP437, its last character left out (unless it ends in a SAUCE
// record; colour-code text one more unless the file ends in a lone LF); in
// show mode taken whole. Its SAUCE record and title go into the picture.
Failure take_text(SourceRead& read, const SourceRules& rules, Picture& picture) {
    picture.text_drawing = true;
    picture.sauce = read.sauce;
    picture.title = cp437_text_to_utf8(read.sauce.title);
    bool colour_code = read.format->kind == SourceKind::COLOUR_CODE_TEXT;
    TextKind kind = colour_code ? TextKind::COLOUR_CODE : TextKind::ANSI;
    if (rules.file_image) {
        // Shown whole up to its SAUCE record, whose bytes the colour-code
        // renderer's look ahead finds zero.
        size_t image = read.read_bytes;
        read.length = take_shown_text(read.bytes, std::min(read.sauce.art_bytes, image),
                                      rules.reading, read.sauce, kind, read.line_end_glyphs);
        std::memset(read.bytes + read.length, 0, image - read.length);
        read.look_ahead_bytes = image;
        return Failure{};
    }
    TextSpan span = measure_text(read, rules.reading);
    size_t n = span.end - span.begin;
    std::memmove(read.bytes, read.bytes + span.begin, n);
    std::memset(read.bytes + n, 0, read.read_bytes - n);
    if (span.utf8) n = decode_utf8_text(read.bytes, n, kind, read.line_end_glyphs);
    read.read_bytes = n;
    // Colour-code text leaves one more character out, unless the file ends
    // in a SAUCE record or in a lone LF, whose line end is the one left out.
    bool keeps_last = read.sauce.present || span.lone_line_feed || !colour_code;
    read.length = keeps_last || n == 0 ? n : n - 1;
    read.look_ahead_bytes = read.buffer_bytes;
    if (colour_code) return Failure{};
    read.todays_text = span.utf8 || holds_todays_colour_codes(read.bytes, read.length);
    prepare_own_drawing(read, rules);
    return Failure{};
}

// Sounds a bell of the colour-code renderer.
void sound_text_bell(void* /*context*/, unsigned frequency_hz, unsigned duration_ms) {
    sound_bell(frequency_hz, duration_ms);
}

// Waits out the colour-code renderer's pause after a scroll.
void pause_text_scroll(void* /*context*/, unsigned pause_ms) {
    delay_ms(pause_ms);
}

const ColorTextEvents SHOWN_COLOR_TEXT_EVENTS{sound_text_bell, pause_text_scroll, nullptr};

// Draws colour-code text by its renderer.
void draw_colour_code_text(SourceRead& read, size_t /*drawn_before*/, size_t bytes,
                           const SourceRules& rules, Picture& picture) {
    // Whole, it may look ahead as far as its buffer; in part, not past the
    // bytes that have arrived.
    render_color_text(SHOWN_COLOR_TEXT_EVENTS, read.bytes, rules.text_colour_flag,
                      static_cast<int32_t>(bytes),
                      bytes == read.length ? read.look_ahead_bytes : bytes, read.line_end_glyphs);
    picture.ice_colours = asks_for_ice_colours(read);
}

// Draws ANSI text of a size of its own through its own console; the whole
// of it drawn, hands it over as the picture, whose top-left corner the
// screen shows.
void draw_own_ansi_text(SourceRead& read, size_t drawn_before, size_t bytes,
                        const SourceRules& rules, Picture& picture) {
    OwnDrawing& own = *read.own_drawing;
    if (drawn_before == 0) {
        restart_own_drawing(own);
        own.console.rules.deferred_wrap = read.todays_text;
    }
    draw_on_own_console(own.console, own.screen,
                        reinterpret_cast<const char*>(read.bytes) + drawn_before,
                        bytes - drawn_before);
    picture.ice_colours = asks_for_ice_colours(read);
    if (bytes < read.length) return;
    KeptRows kept = own.kept_rows;
    take_drawing(picture, own.screen.view, std::move(kept), own.true_colours);
    picture.own_size = true;
    store_picture_corner(picture, rules.text_colour_flag);
}

// Draws ANSI text through the console (in monochrome, every cell then in
// attribute 7), or on a screen of its own size.
void draw_ansi_text(SourceRead& read, size_t drawn_before, size_t bytes, const SourceRules& rules,
                    Picture& picture) {
    if (read.own_drawing != nullptr) {
        draw_own_ansi_text(read, drawn_before, bytes, rules, picture);
        return;
    }
    if (drawn_before == 0) wrap_console_as_terminals(read.todays_text);
    // Zero bytes are the glyph 0; the console stops at the end-of-file byte.
    write_console(reinterpret_cast<const char*>(read.bytes) + drawn_before, bytes - drawn_before);
    if (!rules.text_colour_flag) {
        ScreenView screen = screen_view();
        for (size_t cell = 0; cell < view_cells(screen); ++cell)
            store_cell(cell, load_cell(cell).character, NORMAL_ATTRIBUTE);
        forget_true_colours(get_text_screen());
    }
    picture.ice_colours = asks_for_ice_colours(read);
}

// Art decoded at its own size by its row's codec (measure, then decode),
// refused when it holds no such picture or more than the row's cells.
Failure take_art(SourceRead& read, const SourceRules& rules, Picture& picture) {
    const SourceFormat& format = *read.format;
    const SauceRecord& sauce = read.sauce;
    PictureSize size;
    std::string reason;
    if (!format.measure(read.bytes, sauce.art_bytes, sauce, rules, size, reason))
        return fail_source(FailureKind::BROKEN_ART, read, reason);
    if (size.cells > format.most_cells) {
        char text[128];
        std::snprintf(text, sizeof text, "too large: the picture is %zu x %zu cells, more than %s",
                      size.columns, size.rows, group_digits(format.most_cells).c_str());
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

// Draws the top-left corner of art decoded at its own size on the screen.
void draw_art_corner(SourceRead& /*read*/, size_t /*drawn_before*/, size_t /*bytes*/,
                     const SourceRules& rules, Picture& picture) {
    if (rules.on_black) fill_bytes(screen_buffer(), 0, screen_cells() * 2);
    store_picture_corner(picture, rules.art_colour_flag);
}

// A display file: a name that holds .PVX anywhere, where the mode takes
// display files by their names.
bool names_display_source(const char* name, const SourceRules& rules) {
    return rules.display_names && std::strstr(name, ".PVX") != nullptr;
}

// Binary text: a name that ends in .BIN.
bool names_binary_text(const char* name, const SourceRules& /*rules*/) {
    return name_ends_with(name, ".BIN");
}

// A display file: the display header at its start, where the mode tells
// display files by it (or the source has no name of its own).
bool holds_display_header(const SourceRead& read, const SourceRules& rules) {
    return (rules.display_headers || !read.named) &&
           has_display_header(read.bytes, static_cast<int32_t>(count_image_bytes(read, rules)));
}

// XBin: XBIN and 1A at its start.
bool holds_xbin_signature(const SourceRead& read, const SourceRules& /*rules*/) {
    return holds_xbin_id(read.bytes, read.read_bytes);
}

// Binary text as its codec measures it: the width from --columns, SAUCE or
// else 160, the height from the length.
bool measure_binary_text_source(const uint8_t* bytes, size_t n, const SauceRecord& sauce,
                                const SourceRules& rules, PictureSize& size, std::string& reason) {
    ArtSize art;
    if (!measure_binary_cells(bytes, n, choose_binary_text_columns(sauce, rules.columns), art,
                              reason))
        return false;
    size = PictureSize{art.columns, art.rows, n / 2};
    return true;
}

// Binary text's cells, as they are.
bool decode_binary_text_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                               Picture& picture, std::string& /*reason*/) {
    decode_binary_text(bytes, n, view_whole_picture(picture));
    return true;
}

// An XBin as its header gives it, checked against the file.
bool measure_xbin_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                         const SourceRules& /*rules*/, PictureSize& size, std::string& reason) {
    XBinHeader header;
    if (!read_xbin_header(bytes, n, header, reason)) return false;
    size = PictureSize{header.columns, header.rows, header.columns * header.rows};
    return true;
}

// An XBin's image, with its palette, its font and its non-blink flag.
bool decode_xbin_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                        Picture& picture, std::string& reason) {
    XBinHeader header;
    if (!read_xbin_header(bytes, n, header, reason)) return false;
    if (!decode_xbin_image(bytes, n, header, view_whole_picture(picture), reason)) return false;
    if (header.palette != nullptr) read_xbin_palette(header, picture.palette.data());
    if (header.font != nullptr) {
        picture.font.height_pixels = header.font_height;
        picture.font.glyphs = header.font_glyphs;
        picture.font.rows.assign(header.font,
                                 header.font + header.font_glyphs * header.font_height);
        picture.eight_foregrounds = header.font_glyphs > 256;
    }
    picture.ice_colours = header.non_blink;
    return true;
}

// PCBoard: a name that ends in .PCB.
bool names_pcboard(const char* name, const SourceRules& /*rules*/) {
    return name_ends_with(name, ".PCB");
}

// PCBoard: @X and two hexadecimal digits anywhere before its SAUCE record.
bool holds_pcboard_codes(const SourceRead& read, const SourceRules& /*rules*/) {
    return holds_pcboard_colour_code(read.bytes, std::min(read.read_bytes, read.sauce.art_bytes));
}

// PCBoard, drawn on a canvas as wide as --columns, else its SAUCE width
// (up to MOST_ART_COLUMNS), else 80 columns: always a picture of a row at
// least.
bool measure_pcboard_source(const uint8_t* bytes, size_t n, const SauceRecord& sauce,
                            const SourceRules& rules, PictureSize& size, std::string& /*reason*/) {
    size_t columns = sauce_character_columns(sauce);
    if (columns == 0 || columns > MOST_ART_COLUMNS) columns = PCBOARD_COLUMNS;
    if (rules.columns != 0) columns = rules.columns;
    ArtSize art = measure_pcboard(bytes, n, columns);
    size = PictureSize{art.columns, art.rows, art.columns * art.rows};
    return true;
}

// PCBoard's cells, as its text draws them.
bool decode_pcboard_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                           Picture& picture, std::string& /*reason*/) {
    decode_pcboard(bytes, n, view_whole_picture(picture));
    return true;
}

// ArtWorx: a name that ends in .ADF.
bool names_artworx(const char* name, const SourceRules& /*rules*/) {
    return name_ends_with(name, ".ADF");
}

// Puts a font of 256 glyphs of 8 x 16 into a picture.
void take_vga_font(const uint8_t* font, Picture& picture) {
    picture.font.height_pixels = 16;
    picture.font.glyphs = 256;
    picture.font.rows.assign(font, font + 256 * 16);
}

// An ArtWorx file as its header and length give it, checked.
bool measure_artworx_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                            const SourceRules& /*rules*/, PictureSize& size, std::string& reason) {
    ArtworxFile file;
    if (!read_artworx_file(bytes, n, file, reason)) return false;
    size = PictureSize{file.size.columns, file.size.rows, (n - ARTWORX_IMAGE_AT) / 2};
    return true;
}

// An ArtWorx image with its palette and font, drawn for iCE colours.
bool decode_artworx_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                           Picture& picture, std::string& reason) {
    ArtworxFile file;
    if (!read_artworx_file(bytes, n, file, reason)) return false;
    decode_artworx_image(bytes, n, view_whole_picture(picture));
    read_artworx_palette(file, picture.palette.data());
    take_vga_font(file.font, picture);
    picture.ice_colours = true;
    return true;
}

// iCE Draw: a name that ends in .IDF.
bool names_icedraw(const char* name, const SourceRules& /*rules*/) {
    return name_ends_with(name, ".IDF");
}

// iCE Draw: 04 and 1.4 (or 1.3) at its start.
bool holds_icedraw_signature(const SourceRead& read, const SourceRules& /*rules*/) {
    return holds_icedraw_id(read.bytes, read.read_bytes);
}

// An iCE Draw file as its header and image give it, checked.
bool measure_icedraw_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                            const SourceRules& /*rules*/, PictureSize& size, std::string& reason) {
    IceDrawFile file;
    if (!read_icedraw_file(bytes, n, file, reason)) return false;
    size = PictureSize{file.size.columns, file.size.rows, file.cells};
    return true;
}

// An iCE Draw image with its palette and font, drawn for iCE colours.
bool decode_icedraw_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                           Picture& picture, std::string& reason) {
    IceDrawFile file;
    if (!read_icedraw_file(bytes, n, file, reason)) return false;
    decode_icedraw_image(bytes, file, view_whole_picture(picture));
    read_icedraw_palette(file, picture.palette.data());
    take_vga_font(file.font, picture);
    picture.ice_colours = true;
    return true;
}

// TundraDraw: a name that ends in .TND.
bool names_tundra(const char* name, const SourceRules& /*rules*/) {
    return name_ends_with(name, ".TND");
}

// TundraDraw: 18 and TUNDRA24 at its start.
bool holds_tundra_signature(const SourceRead& read, const SourceRules& /*rules*/) {
    return holds_tundra_id(read.bytes, read.read_bytes);
}

// A TundraDraw stream as it draws, checked.
bool measure_tundra_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                           const SourceRules& /*rules*/, PictureSize& size, std::string& reason) {
    ArtSize art;
    if (!measure_tundra(bytes, n, art, reason)) return false;
    size = PictureSize{art.columns, art.rows, art.columns * art.rows};
    return true;
}

// A TundraDraw picture: its cells in the nearest PC colours, and its colours
// of 24 bits.
bool decode_tundra_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                          Picture& picture, std::string& /*reason*/) {
    picture.true_colours.assign(picture.rows * picture.columns, CellColours{});
    decode_tundra(bytes, n, view_whole_picture(picture), picture.true_colours.data());
    return true;
}

constexpr char TEXT_TOO_LARGE[] = "too large: a text source is at most 65,534 bytes";
constexpr char LARGE_TEXT_TOO_LARGE[] = "too large: a text source is at most 4,194,304 bytes";
constexpr char ART_TOO_LARGE[] =
    "too large: a binary-text or XBin source is at most 1,048,576 bytes";
// Binary text and XBin share one message.
constexpr char BINARY_TEXT_BROKEN[] = "\nVORTANEX cannot draw this binary text!";
constexpr char OTHER_ART_TOO_LARGE[] =
    "too large: a PCBoard, ArtWorx, iCE Draw or TundraDraw source is at most 1,048,576 bytes";

// The kinds, in the order in which each step of choose_source_format tries
// their rules.
constexpr SourceFormat SOURCE_FORMATS[] = {
    {.name = "pvx",
     .kind = SourceKind::DISPLAY_FILE,
     .names_source = names_display_source,
     .name_first = true,
     .usual_extensions = ".PVX",
     .holds = holds_display_header,
     .rule = ReadRule::FILE_IMAGE,
     .pc_kind = true,
     .take = take_display_file,
     .draw = draw_display_file},
    {.name = "pcb",
     .kind = SourceKind::ART,
     .names_source = names_pcboard,
     .usual_extensions = ".PCB",
     .holds = holds_pcboard_codes,
     .guessed = true,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = OTHER_ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_pcboard_source,
     .decode = decode_pcboard_source},
    {.name = "txt",
     .kind = SourceKind::COLOUR_CODE_TEXT,
     .usual_extensions = ".TXT",
     .holds = holds_colour_code_text,
     .guessed = true,
     .rule = ReadRule::TEXT_BUFFER,
     .most_bytes = LONGEST_TEXT_SOURCE,
     .too_large = TEXT_TOO_LARGE,
     .pc_kind = true,
     .take = take_text,
     .draw = draw_colour_code_text},
    {.name = "ans",
     .kind = SourceKind::ANSI_TEXT,
     .usual_extensions = ".ANS .ASC .ICE .DIZ .NFO",
     .holds = holds_ansi_sequences,
     .guessed = true,
     .rule = ReadRule::TEXT_BUFFER,
     .most_bytes = LONGEST_TEXT_SOURCE,
     .too_large = TEXT_TOO_LARGE,
     .pc_kind = true,
     .take = take_text,
     .draw = draw_ansi_text},
    {.name = "bin",
     .kind = SourceKind::ART,
     .names_source = names_binary_text,
     .usual_extensions = ".BIN",
     .sauce_data_type = SAUCE_BINARY_TEXT_DATA,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_binary_text_source,
     .decode = decode_binary_text_source,
     .broken = BINARY_TEXT_BROKEN},
    {.name = "xb",
     .kind = SourceKind::ART,
     .usual_extensions = ".XB .XBIN",
     .holds = holds_xbin_signature,
     .sauce_data_type = SAUCE_XBIN_DATA,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_xbin_source,
     .decode = decode_xbin_source,
     .broken = BINARY_TEXT_BROKEN},
    {.name = "adf",
     .kind = SourceKind::ART,
     .names_source = names_artworx,
     .usual_extensions = ".ADF",
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = OTHER_ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_artworx_source,
     .decode = decode_artworx_source,
     .broken = "\nVORTANEX cannot draw this ArtWorx file!"},
    {.name = "idf",
     .kind = SourceKind::ART,
     .names_source = names_icedraw,
     .usual_extensions = ".IDF",
     .holds = holds_icedraw_signature,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = OTHER_ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_icedraw_source,
     .decode = decode_icedraw_source,
     .broken = "\nVORTANEX cannot draw this iCE Draw file!"},
    {.name = "tnd",
     .kind = SourceKind::ART,
     .names_source = names_tundra,
     .usual_extensions = ".TND",
     .holds = holds_tundra_signature,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = OTHER_ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_tundra_source,
     .decode = decode_tundra_source,
     .broken = "\nVORTANEX cannot draw this TundraDraw file!"},
};

// The row of a kind.
const SourceFormat& find_kind(SourceKind kind) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.kind == kind) return format;
    return SOURCE_FORMATS[0];
}

// The first row whose name rule of one strength asks for an upper-cased name.
const SourceFormat* find_named(const char* name, bool first, const SourceRules& rules) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.names_source != nullptr && format.name_first == first &&
            format.names_source(name, rules))
            return &format;
    return nullptr;
}

// The first row whose content rule of one kind (signature or guess) holds.
const SourceFormat* find_held(const SourceRead& read, bool guessed, const SourceRules& rules) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.holds != nullptr && format.guessed == guessed && format.holds(read, rules))
            return &format;
    return nullptr;
}

} // namespace

bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero) {
    for (size_t i = 0; i + 1 < n && !(up_to_zero && text[i] == 0); ++i)
        if (text[i] == ESCAPE && text[i + 1] == '[') return true;
    return false;
}

bool is_color_code_text(const uint8_t* text, size_t n) {
    return n > 0 && text[0] == '@' && !holds_escape_sequence(text, n, true);
}

const SourceFormat* choose_source_format(const SourceRead& read, const SourceRules& rules) {
    if (rules.from != nullptr) return rules.from;
    std::string name = read.name;
    upper_case_in_place(name.data());
    if (const SourceFormat* named = find_named(name.c_str(), true, rules)) return named;
    const SourceFormat* named = find_named(name.c_str(), false, rules);
    if (read.bytes == nullptr) return named;
    if (const SourceFormat* signed_as = find_held(read, false, rules)) return signed_as;
    if (named != nullptr) return named;
    if (!read.named && read.sauce.present)
        for (const SourceFormat& format : SOURCE_FORMATS)
            if (format.sauce_data_type != 0 && format.sauce_data_type == read.sauce.data_type)
                return &format;
    if (const SourceFormat* guessed = find_held(read, true, rules)) return guessed;
    return &find_kind(rules.other_texts);
}

bool names_usual_source(const char* name) {
    SourceRules rules; // display files by their names too
    for (const SourceFormat& format : SOURCE_FORMATS) {
        if (format.names_source != nullptr && format.names_source(name, rules)) return true;
        std::string extensions = format.usual_extensions;
        for (size_t at = 0; at < extensions.size();) {
            size_t end = std::min(extensions.find(' ', at), extensions.size());
            std::string extension = extensions.substr(at, end - at);
            if (std::strlen(name) > extension.size() && name_ends_with(name, extension.c_str()))
                return true;
            at = end + 1;
        }
    }
    return false;
}

const SourceFormat* find_source_format(const char* name) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (equal_ignoring_case(format.name, name)) return &format;
    return nullptr;
}

std::string list_source_forms() {
    std::string list;
    for (size_t i = 0; i < std::size(SOURCE_FORMATS); ++i) {
        if (i > 0) list += i + 1 == std::size(SOURCE_FORMATS) ? " or " : ", ";
        list += SOURCE_FORMATS[i].name;
    }
    return list;
}

int64_t most_source_bytes(const SourceFormat& format, const SourceRules& rules) {
    if (rules.large_texts && format.rule == ReadRule::TEXT_BUFFER) return LONGEST_LARGE_TEXT;
    return format.most_bytes;
}

const char* explain_too_large(const SourceFormat& format, const SourceRules& rules) {
    if (rules.large_texts && format.rule == ReadRule::TEXT_BUFFER) return LARGE_TEXT_TOO_LARGE;
    return format.too_large;
}

int64_t longest_source_bytes(const SourceRules& rules) {
    int64_t longest = 0;
    for (const SourceFormat& format : SOURCE_FORMATS)
        longest = std::max(longest, most_source_bytes(format, rules));
    return longest;
}

size_t choose_drawing_cells(const SourceRead& read) {
    bool text = read.format != nullptr && read.format->rule == ReadRule::TEXT_BUFFER;
    return text && read.read_bytes > static_cast<size_t>(LONGEST_TEXT_SOURCE)
               ? MOST_LARGE_TEXT_DRAWING_CELLS
               : MOST_DRAWING_CELLS;
}

size_t choose_kept_rows(size_t most_cells, size_t columns, size_t rows) {
    size_t most = most_cells / std::max<size_t>(columns, 1);
    return most > rows ? most - rows : 0;
}

Failure fail_source(FailureKind kind, const SourceRead& read, const std::string& reason) {
    Failure failure = make_failure(kind, read.name, reason);
    failure.source_format = read.format;
    return failure;
}

bool name_ends_with(const char* name, const char* suffix) {
    size_t length = std::strlen(name);
    size_t suffix_length = std::strlen(suffix);
    return length >= suffix_length && std::strcmp(name + length - suffix_length, suffix) == 0;
}

bool names_standard_stream(const char* name) {
    return std::strcmp(name, "-") == 0;
}

bool names_standard_input(const char* name) {
    for (const char* input : {"-", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"})
        if (equal_ignoring_case(name, input)) return true;
    return false;
}

const ColorTextEvents& shown_color_text_events() {
    return SHOWN_COLOR_TEXT_EVENTS;
}
