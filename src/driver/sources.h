// Sources: the one place where a source file is measured and read into its
// buffer, the reading of a text (CP437, or UTF-8 turned into CP437), and the
// drawing of a conversion's source on the screen.
#pragma once

#include "art/sauce.h"
#include "pc/pc_text.h"
#include "pc/screen_view.h"
#include "picture/glyph_font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a source's bytes are taken into its buffer.
enum class SourceRule {
    // A buffer of the length modulo 65,536 bytes, all of them read: a file
    // shown, a display file.
    WHOLE_FILE,
    // A text source of L bytes (L at most 65,534): a zero-filled buffer of
    // L + 1 bytes, into which the whole file is read; the text that is drawn
    // leaves its last character out (see draw_conversion_source).
    TEXT_SOURCE,
    // Binary text or XBin of L bytes (L at most 1 MiB): a zero-filled buffer
    // of L + 1 bytes holding all of them.
    BINARY_SOURCE,
};

// How a text is read: as CP437, as UTF-8 turned into CP437, or as UTF-8 when
// it is valid UTF-8 with a character of more than one byte.
enum class TextReading { AS_FOUND, CP437, UTF8 };
// The longest binary-text or XBin source, and the most cells of its picture
// (a 160-column binary text of 512 KiB, 1,638 rows): the PNG image of any
// such picture is made in less than 16 MB.
constexpr int64_t LONGEST_BINARY_SOURCE = 1024 * 1024;
constexpr size_t MOST_BINARY_ART_CELLS = 256 * 1024;

// What a source of conversion, print or info mode is.
enum class SourceKind { TEXT, BINARY_TEXT, XBIN };

// Why a source could not be read.
enum class SourceFault { NONE, NOT_OPENED, NO_BUFFER, TOO_LARGE };

// A source read into its buffer.
struct SourceBytes {
    uint8_t* bytes = nullptr; // the buffer; release_source frees it
    size_t buffer_bytes = 0;  // its size
    int32_t read_bytes = 0;   // how many bytes were read into it
    int64_t file_bytes = -1;  // the file's length
    const char* reason = "";  // why it failed, for standard error
};

// Opens a source for reading: "-" is standard input; -1 on failure.
int open_source(const char* name);
// Measures the file open on handle (-1 when its open failed), gets its
// buffer and reads it as the rule says, and closes it; NONE when the bytes
// are there. A short read keeps what was read. A pipe, a FIFO or a device
// is read to its end, and its length is what it held.
SourceFault read_source(int handle, SourceRule rule, SourceBytes& source);
// Whether the n bytes of a text hold ESC followed by [, anywhere or (with
// up_to_zero) before the first zero byte.
bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero);
// Whether a text source of n bytes is colour-code text: its first byte is @,
// and it holds no ESC [ before its first zero byte. Any other text is ANSI
// text.
bool is_color_code_text(const uint8_t* text, size_t n);
// Opens and reads a text source (an upper-cased name; "-" standard input)
// whole, as the rule for text sources says; ends the process with its report
// when it cannot be read.
SourceBytes read_text_source(const char* source);
// Sets how texts are read from now on (at start: as found).
void choose_text_reading(TextReading reading);
// Reads a colour-code text of n bytes in place as the reading says: UTF-8
// is turned into CP437, a character that CP437 has not (or a line end of a
// glyph) into '?'. Gives its length as CP437.
size_t read_colour_code_text(uint8_t* text, size_t n);
// Ends the run when a source could not be read by its rule: too large, no
// buffer, or an open that failed without a condition that is reported.
[[noreturn]] void refuse_unread_source(const char* source, SourceFault fault, const char* reason);
// Whether an upper-cased name is that of binary text: it ends in .BIN.
bool names_binary_text(const char* name);
// Opens and reads a binary-text or XBin source (an upper-cased name) whole;
// ends the process with its report when it cannot be read.
SourceBytes read_binary_source(const char* source);
// Opens and reads a source of conversion, print or info mode (an upper-cased
// name) and tells its kind: binary text (a name that ends in .BIN) and XBin
// (XBIN and 1A at its start, whatever its name) read whole, any other file as
// the rule for text sources says. Ends the process with its report when it
// cannot be read.
SourceBytes read_art_source(const char* source, SourceKind& kind);
// Frees a source's buffer.
void release_source(SourceBytes& source);
// Opens, checks and draws a display file on the screen (every cell in
// attribute 7 when the colour flag is false); ends the process on any failure.
void load_display_file(const char* name, bool colour_flag);
// What drawing a source told of it besides its cells.
struct DrawnSource {
    bool ice_colours = false; // its SAUCE record, or ESC [ ? 33 h, asked for iCE colours
    std::string title;        // its SAUCE title as UTF-8, or else its name as typed
    // Binary text and XBin: the picture at its own width and height, of which
    // the screen shows the top-left corner (no cells for any other source).
    std::vector<uint8_t> art_cells;
    size_t art_columns = 0;
    size_t art_rows = 0;
    // What an XBin brings of its own: the colours of images and pages, a
    // 512-glyph font's eight foreground colours, and the glyphs of images.
    std::array<RgbColour, 16> palette = std::to_array(PC_PALETTE);
    bool eight_foregrounds = false;
    GlyphFont font;
};

// Draws a conversion's source (an upper-cased name) on the screen, cursor
// hidden and text attribute 15: a display file (with the colour flag of the
// display), the screen as it is, binary text or XBin (its top-left corner),
// colour-code text or ANSI text (a SAUCE record at its end left out); "-" is
// standard input, a display file when it begins with the display header and
// a text otherwise. A text is drawn without the file's last character, and
// colour-code text without one more, unless the file ends in a lone LF. Ends
// the process when the source cannot be drawn (or is the screen of a
// terminal whose screen cannot be read).
DrawnSource draw_conversion_source(const char* source, bool colour_display);
// The whole drawing of a source drawn last: binary text and XBin at their
// own size; else the rows that scrolled off the top of the screen while it
// was drawn, then the screen as it ends; the screen itself when nothing
// scrolled. `storage` holds the cells of a taller drawing while the view is
// used, and `drawn` those of binary text and XBin.
ScreenView whole_drawing_view(DrawnSource& drawn, std::vector<uint8_t>& storage);

// How a source read for the viewer is drawn.
enum class ViewedKind { DISPLAY_FILE, COLOUR_CODE_TEXT, ANSI_TEXT, BINARY_ART };

// A source read for the viewer, which draws it at once or as its bytes would
// arrive.
struct ViewedSource {
    ViewedKind kind = ViewedKind::ANSI_TEXT;
    std::vector<uint8_t> bytes; // a display file whole; a text as drawn (CP437), zero-filled after
    size_t length = 0;          // the bytes of it that arrive and are drawn
    SauceRecord sauce;
    DrawnSource art;    // binary text and XBin, decoded at their own size
    std::string reason; // why it cannot be shown; empty when it can
};

// Reads a source (a name as typed; "-" standard input) for the viewer: a
// display file when its name holds .PVX in any letter case or it begins with
// the display header, checked as a conversion checks one; any other file a
// text, taken as a conversion takes it (its SAUCE record left out, UTF-8
// turned into CP437, the last character's rule). Nothing ends the process: a
// source that cannot be shown gives its reason.
ViewedSource read_viewed_source(const char* name);
// Draws a source read for the viewer as it stands once its first `bytes`
// bytes have arrived (all of them: as a conversion draws it), cursor hidden,
// the rows that scroll off the top kept for the whole drawing. An ANSI text
// drawn up to `drawn_before` bytes already takes only the rest, through the
// console as it stands; with none drawn before, and for any other kind, the
// drawing starts afresh on a cleared screen with the console reset.
DrawnSource draw_viewed_source(const ViewedSource& source, size_t drawn_before, size_t bytes,
                               bool colour_display);
