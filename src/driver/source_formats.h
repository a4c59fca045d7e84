// The source table: one row a kind of source (display file, PCBoard,
// colour-code text, ANSI text, binary text, XBin, ArtWorx, iCE Draw,
// TundraDraw), each with its name rule, its content
// rule, its limits and its decoder, and the one function that tells a
// source's kind from it for every run mode.
#pragma once

#include "console/console.h"
#include "driver/failure.h"
#include "formats/art/sauce.h"
#include "formats/colortext/color_text.h"
#include "formats/picture/picture.h"
#include "formats/picture/picture_face.h"
#include "pc/pc.h"
#include "pc/text_screen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The length of a file image: the file's length modulo 65,536 (16 bits).
constexpr int64_t FILE_IMAGE_MODULUS = 65536;
// The longest binary-text or XBin source, and the most cells of its picture
// (a 160-column binary text of 512 KiB, 1,638 rows): the PNG image of any
// such picture is made in less than 16 MB.
constexpr int64_t LONGEST_BINARY_SOURCE = 1024 * 1024;
constexpr size_t MOST_BINARY_ART_CELLS = 256 * 1024;
// The longest text source in the forms that are the program's own (images,
// pages, --print, the viewer), where the PC's 16-bit text buffer does not
// bind. The most cells of the whole drawing of a text: 65,536 rows of 80
// columns (the most that a text of the PC's buffer makes, blank rows that
// cost a PNG image little); of a longer text, as many as binary text and
// XBin, so that its PNG image is made in less than 16 MB whatever its cells
// (an animation's frames, each drawn over the last, keep fewer).
constexpr int64_t LONGEST_LARGE_TEXT = 4 * 1024 * 1024;
constexpr size_t MOST_DRAWING_CELLS = 65536 * 80;
constexpr size_t MOST_LARGE_TEXT_DRAWING_CELLS = MOST_BINARY_ART_CELLS;
// The widest console that ANSI art is drawn on (its SAUCE width or
// --columns), and the widest binary text that --columns gives.
constexpr size_t MOST_ART_COLUMNS = 1024;

// The kinds of source that the run modes treat each in a way of its own; the
// art decoded at its own size by a codec of its own (binary text, XBin,
// PCBoard, ArtWorx, iCE Draw, TundraDraw: each a row of its own) is one kind.
enum class SourceKind : uint8_t {
    DISPLAY_FILE,
    COLOUR_CODE_TEXT,
    ANSI_TEXT,
    ART,
};

// How a text is read: as CP437, as UTF-8 turned into CP437, or as UTF-8 when
// it is valid UTF-8 with a character of more than one byte.
enum class TextReading : uint8_t { AS_FOUND, CP437, UTF8 };

// How much of a file a kind takes.
enum class ReadRule : uint8_t {
    // The PC's file image: the file's length modulo 65,536 bytes (none when
    // that is 0); a pipe or a device up to 65,535 bytes.
    FILE_IMAGE,
    // The PC's text buffer, 16 bits a byte longer than the text: at most
    // 65,534 bytes (65,535 gets no buffer, more is too large).
    TEXT_BUFFER,
    // The whole file, at most the row's most_bytes.
    WHOLE_FILE,
};

// How a run mode tells, takes and draws its sources: the Parts' own rules,
// as the arguments of the one function that tells a source's kind.
struct SourceRules {
    // --from KIND: the kind of every source, whatever its name and bytes.
    const SourceFormat* from = nullptr;
    TextReading reading = TextReading::AS_FOUND;
    // A name that holds .PVX is a display file (conversion, the viewer).
    bool display_names = true;
    // A file that begins with the display header is a display file whatever
    // its name (show mode, the viewer); otherwise only a source without a
    // name of its own (standard input, a pipe) is told by the header.
    bool display_headers = false;
    // Show mode: the PC's kinds are read as the file image and taken whole
    // (a text without its last character left out, ANSI art as its bytes).
    bool file_image = false;
    // What a text is that the content of no kind tells: ANSI text in a
    // conversion, colour-code text in show mode.
    SourceKind other_texts = SourceKind::ANSI_TEXT;
    // The colour flags the kinds are drawn with (false: every cell in
    // attribute 7): display files; colour-code and ANSI text; art decoded at
    // its own size, whose top-left corner the screen shows.
    bool display_colour_flag = true;
    bool text_colour_flag = true;
    bool art_colour_flag = true;
    // The screen is made black (character 0 in attribute 0) before a display
    // file or art is drawn; otherwise a display file is drawn over it.
    bool on_black = false;
    // The rows that scroll off the top are kept for the whole drawing.
    bool keeps_drawing = true;
    // Of a text drawn on the PC's screen, too: off where only the screen it
    // ends with is wanted (a drawing of its own size, whose top-left corner
    // the screen's forms hold, keeps them all the same).
    bool keeps_screen_rows = true;
    // ANSI art is drawn on a console of its own size where its SAUCE width,
    // --columns or its font's rows (IBM VGA50, IBM EGA43) say other than the
    // text mode's (not in show mode, which shows the PC's text mode).
    bool own_sizes = true;
    // The forms that are the program's own (images, pages, --print, the
    // viewer): a text may be as long as LONGEST_LARGE_TEXT.
    bool large_texts = false;
    // --columns N: the width of ANSI art and binary text over their SAUCE
    // record's (0: not given).
    size_t columns = 0;
    // --font NAME: the font whose text mode's rows ANSI art is drawn on, over
    // its SAUCE record's font name.
    bool font_given = false;
    FaceFont font = FaceFont::VGA;
};

// ANSI art drawn on a screen of its own size rather than the machine's: the
// console that draws it, the screen's cells and their 24-bit colours, the
// rows that scroll off its top, and the screen over them.
struct OwnDrawing {
    DosConsole console;
    std::vector<uint8_t> cells;
    TrueColourCells true_colours;
    KeptRows kept_rows;
    TextScreen screen;
};

// Frees a block of the PC's memory (a source's buffer).
struct FreeBlock {
    void operator()(uint8_t* block) const { free_block(block); }
};

// A source read into memory once, whatever it is (a file, standard input, a
// pipe, a FIFO, a device), and what is known of it.
struct SourceRead {
    std::string name;     // as the mode gave it (upper-cased, or as typed)
    bool regular = false; // a regular file, which has a length
    bool named = false;   // a regular file under a name of its own, not standard input
    // The bytes, zero-filled after those read; buffer_bytes long.
    std::unique_ptr<uint8_t, FreeBlock> buffer;
    uint8_t* bytes = nullptr;
    size_t buffer_bytes = 0;
    size_t read_bytes = 0;   // read into it
    int64_t file_bytes = -1; // a regular file's length, or what a stream held
    SauceRecord sauce;       // its SAUCE record, read once, here
    const SourceFormat* format = nullptr;
    // Once taken to be drawn: the bytes that are drawn (those that arrive at
    // a baud rate), and how far the colour-code renderer may look.
    size_t length = 0;
    size_t look_ahead_bytes = 0;
    // Of a colour-code text read as UTF-8: 1 at each CR or LF that was the
    // glyph ◙ or ♪, which the renderer draws as a cell.
    std::vector<uint8_t> line_end_glyphs;
    // A text read as UTF-8, or one that holds a colour code of today's
    // terminals: a text of today's, whose console wraps as theirs wrap.
    bool todays_text = false;
    // ANSI art of a size of its own, drawn there rather than on the screen.
    std::unique_ptr<OwnDrawing> own_drawing;
};

// The size of a picture decoded at its own size, and the cells its file
// gives (the blanks that pad a last partial row of binary text not counted).
struct PictureSize {
    size_t columns = 0;
    size_t rows = 0;
    size_t cells = 0;
};

// One kind of source.
struct SourceFormat {
    const char* name = ""; // as --from names it: "pvx", "pcb", "txt", "ans", "bin", "xb" ...
    SourceKind kind = SourceKind::ANSI_TEXT;
    // The name rule: whether an upper-cased name asks for this kind, and
    // whether the name decides before the content does (a display file's
    // name in a conversion) or after the signatures (a .BIN).
    bool (*names_source)(const char* name, const SourceRules& rules) = nullptr;
    bool name_first = false;
    // The extensions that its files usually have besides (" "-separated,
    // upper case), by which a folder shown in the viewer stands for them.
    const char* usual_extensions = "";
    // The content rule over the bytes read: a signature (the display header,
    // XBIN and 1A) or, for texts, a guess tried after every name rule.
    bool (*holds)(const SourceRead& read, const SourceRules& rules) = nullptr;
    bool guessed = false;
    // The SAUCE data type that tells this kind in a source without a name of
    // its own; 0 for none.
    uint8_t sauce_data_type = 0;
    // Its limits: how much of a file it takes, the longest (and the reason
    // of a longer one), the most cells of a picture decoded at its own size.
    ReadRule rule = ReadRule::WHOLE_FILE;
    int64_t most_bytes = 0;
    const char* too_large = "";
    size_t most_cells = 0;
    // The PC's own kinds: show mode reads them as the file image, and tells
    // their failures in its own words.
    bool pc_kind = false;
    // The decoder: takes the bytes read to be drawn (checks them, turns a
    // text into CP437, decodes art at its own size into the picture with the
    // facts it brings), then draws the first `bytes` of them on the screen
    // (of an ANSI text drawn up to `drawn_before` already, the rest).
    Failure (*take)(SourceRead& read, const SourceRules& rules, Picture& picture) = nullptr;
    void (*draw)(SourceRead& read, size_t drawn_before, size_t bytes, const SourceRules& rules,
                 Picture& picture) = nullptr;
    // Art decoded at its own size: the codec that measures it (false, with a
    // reason, when the bytes hold no such picture) and the one that fills
    // the picture's cells, made at that size, and the facts it brings. Both
    // read the art's n bytes (the file without its SAUCE record and comments).
    bool (*measure)(const uint8_t* bytes, size_t n, const SauceRecord& sauce,
                    const SourceRules& rules, PictureSize& size, std::string& reason) = nullptr;
    bool (*decode)(const uint8_t* bytes, size_t n, const SauceRecord& sauce, Picture& picture,
                   std::string& reason) = nullptr;
    // The message of art whose codec finds no picture in its bytes, in the
    // program's words for its kind.
    const char* broken = "";
};

// The kind of a source: --from; a name that decides first; a signature in
// its bytes; any other name rule; a SAUCE data type (a source without a
// name of its own); a text's guess; else the mode's other texts. Before the
// bytes are read (read.bytes null) it gives the kind that --from or a name
// gives, or null.
const SourceFormat* choose_source_format(const SourceRead& read, const SourceRules& rules);
// The most cells of the whole drawing of a source: MOST_DRAWING_CELLS, or of
// a text longer than the PC's buffer takes (the program's own forms)
// MOST_LARGE_TEXT_DRAWING_CELLS.
size_t choose_drawing_cells(const SourceRead& read);
// The most rows that a drawing on a screen of `columns` x `rows` keeps of
// those that scroll off its top: the whole drawing at most `most_cells`.
size_t choose_kept_rows(size_t most_cells, size_t columns, size_t rows);
// The longest source of a kind as the rules take it: a text of the PC's
// 16-bit buffer, or of the forms that are the program's own.
int64_t most_source_bytes(const SourceFormat& format, const SourceRules& rules);
// Why a source of a kind is longer than the rules take it.
const char* explain_too_large(const SourceFormat& format, const SourceRules& rules);
// Whether an upper-cased name is that of a file of a kind that the program
// reads, by the kinds' name rules and usual extensions (a folder in the
// viewer stands for such files).
bool names_usual_source(const char* name);
// The kind of a name as --from takes it; null when there is none of that name.
const SourceFormat* find_source_format(const char* name);
// The names of the kinds for a message: "pvx, pcb, txt, ... idf or tnd".
std::string list_source_forms();
// The largest number of bytes that any kind takes as the rules take it
// (what is read of a source whose kind its bytes will tell).
int64_t longest_source_bytes(const SourceRules& rules);
// Whether a name ends with a suffix (compared as it stands).
bool name_ends_with(const char* name, const char* suffix);
// Whether a name stands for standard input (as a source) or standard output
// (as a target): "-".
bool names_standard_stream(const char* name);
// Whether a name reads standard input: "-", /dev/stdin, /dev/fd/0 or
// /proc/self/fd/0 (in any letter case).
bool names_standard_input(const char* name);
// A failure of a source, named and of its kind as far as it is known.
Failure fail_source(FailureKind kind, const SourceRead& read, const std::string& reason);
// Whether the n bytes of a text hold ESC followed by [, anywhere or (with
// up_to_zero) before the first zero byte.
bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero);
// The colour-code renderer's events as a person meets them: its bells
// sounded and its scroll pauses waited through the platform.
const ColorTextEvents& shown_color_text_events();
// Whether a text of n bytes is colour-code text: its first byte is @, and it
// holds no ESC [ before its first zero byte. Any other text is ANSI text.
bool is_color_code_text(const uint8_t* text, size_t n);
