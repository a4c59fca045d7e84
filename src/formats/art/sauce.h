// SAUCE: the 128-byte record that many art files end with ("SAUCE00" at 128
// bytes from the end), with an optional comment block before it. It tells a
// picture's title, author, group and date, its kind and size, and whether it
// was drawn for iCE colours (the attribute's blink bit as a bright
// background). Its sizes are often wrong, so nothing in it is trusted: a
// field out of range is told and ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t SAUCE_RECORD_BYTES = 128;
constexpr size_t SAUCE_COMMENT_LINE_BYTES = 64;
constexpr uint8_t SAUCE_ICE_COLOURS_FLAG = 0x01;
// The data type of binary text, whose file type is half its width in columns.
constexpr uint8_t SAUCE_BINARY_TEXT_DATA = 5;
// The data type of character data (text, ANSI art), whose TInfo1 is its width.
constexpr uint8_t SAUCE_CHARACTER_DATA = 1;

// What a SAUCE record says, as read from the end of a file.
struct SauceRecord {
    bool present = false;
    std::string title; // the text fields without their padding
    std::string author;
    std::string group;
    std::string date; // CCYYMMDD as written
    uint32_t file_size = 0;
    uint8_t data_type = 0;
    uint8_t file_type = 0;
    uint16_t type_info[4] = {}; // TInfo1 to TInfo4: width and lines for text
    uint8_t comment_count = 0;
    uint8_t flags = 0;
    std::string font;
    std::vector<std::string> comments; // the comment block's lines, when it is whole
    // The bytes of the file before the comment block and the record: the art.
    size_t art_bytes = 0;
    // Fields that do not fit the file or the format, one note each; they are
    // ignored.
    std::vector<std::string> faults;
};

// Reads the SAUCE record of a file of `file_bytes` bytes of which the first
// `n` are at `bytes` (n may fall short of the file's length by a byte or
// two: bytes of the record that are not there count as zero). When there is
// none, `present` is false and all `n` bytes are art.
SauceRecord read_sauce(const uint8_t* bytes, size_t n, size_t file_bytes);
// Whether a record asks for iCE colours.
bool sauce_asks_for_ice_colours(const SauceRecord& record);
// Whether a record says that its art is in CP437: it is there, and its font
// names no other code page (as "IBM VGA 850", an Amiga's, a C64's or an
// Atari's font, or UTF-8 do); an empty font name is the PC's.
bool sauce_means_cp437(const SauceRecord& record);
// The width in columns that a record of character data gives (TInfo1); 0
// when there is none, or it says 0.
size_t sauce_character_columns(const SauceRecord& record);
// The width of a cell that a record's flags ask for (bits 1-2, letter
// spacing): 8 or 9 dots; 0 when they say none (00, or 11, which means none).
size_t sauce_letter_spacing(const SauceRecord& record);
// The aspect that a record's flags ask for (bits 3-4): the DOS screen's
// (pixels taller than wide, stretched to 4:3), square pixels, or none.
enum class SauceAspect { UNSAID, DOS, SQUARE };
SauceAspect sauce_aspect(const SauceRecord& record);
// A text field of a record (CP437) as UTF-8, control characters shown as '?'.
std::string sauce_text_as_utf8(const std::string& text);
// The record's date in ISO 8601 ("1996-05-01"); empty when its field is no
// date (not eight digits, or no month or day of the calendar).
std::string format_sauce_date(const SauceRecord& record);
// The record as lines of text, one field a line ("title: ...").
std::string describe_sauce(const SauceRecord& record);
