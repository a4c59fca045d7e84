// Code page 437: the PC's character set, as Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode code point shown for a CP437 character code; the control range
// shows its PC glyphs, and 0x00 and 0xFF show as a blank.
char32_t cp437_code_point(uint8_t character);
// The CP437 character that shows a Unicode code point: the space for U+0020,
// 0xFF for the no-break space, and any other glyph of the table; -1 when the
// code page has none. Line feed and carriage return are found only when
// `controls` is true, since they may stand for line ends.
int cp437_character(char32_t point, bool controls);
// Decodes the UTF-8 sequence at `at` of a text and moves `at` past what it
// took; U+FFFD for a broken sequence, which `broken` (when given) tells.
char32_t take_utf8(const std::string& text, size_t& at, bool* broken = nullptr);
// Whether a text is valid UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) that holds at least one sequence of more than one byte: a text
// written as UTF-8 rather than in a code page of one byte a character.
bool holds_utf8_text(const uint8_t* text, size_t n);
// Appends the UTF-8 bytes of a Unicode code point (below U+10000).
void append_utf8(std::string& out, char32_t point);
// Appends the UTF-8 bytes of a CP437 character's glyph.
void append_cp437_utf8(std::string& out, uint8_t character);
// A CP437 text as UTF-8, each character its glyph's code point (a SAUCE
// record's title, for a page).
std::string cp437_text_to_utf8(const std::string& text);
// Number of UTF-8 bytes of a CP437 character's glyph.
size_t cp437_utf8_length(uint8_t character);
// Whether a CP437 character shows as nothing but its background.
bool cp437_is_blank(uint8_t character);
