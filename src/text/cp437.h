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
// The length of the whole, shortest-form UTF-8 character that begins n
// bytes: 1 for ASCII, 2 to 4 for a longer one; 0 when those bytes begin none
// (a lone continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF, a sequence cut short).
size_t measure_utf8_character(const uint8_t* bytes, size_t n);
// Decodes the UTF-8 character at `at` of a text and moves `at` past it;
// U+FFFD for a byte that begins no whole, shortest-form character (which
// `broken`, when given, tells), `at` then moved past that byte alone.
char32_t take_utf8(const std::string& text, size_t& at, bool* broken = nullptr);
// Text as it may reach a terminal: each byte that is not part of a whole,
// shortest-form UTF-8 character, and each control character (C0, DEL, C1),
// as '?'; line feeds and carriage returns kept when `keep_line_ends`.
std::string mask_unsafe_bytes(const char* bytes, size_t n, bool keep_line_ends);
// Whether a text is valid UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) that holds at least one sequence of more than one byte: a text
// written as UTF-8 rather than in a code page of one byte a character.
bool holds_utf8_text(const uint8_t* text, size_t n);
// Whether a text is UTF-8 by a rule that CP437 art does not meet by chance:
// valid UTF-8 (holds_utf8_text) that begins with a byte order mark, or whose
// characters of more than one byte hold no C1 control, IPA, combining mark,
// Armenian, Hebrew, Arabic, Syriac or NKo, no private or unassigned
// character, and letters of one script besides Latin, and that holds
//   - a character of U+2010 to U+2BFF (punctuation, arrows, box drawing,
//     blocks, shapes, symbols, braille) or U+1F000 to U+1FBFF (emoji, the
//     legacy computing blocks),
//   - two accented Latin letters within words (after an ASCII letter or
//     another such letter; one whose second byte is a CP437 box piece or
//     shade also before a letter, and not at all of U+0100 and above), or
//   - three letters of three bytes (CJK, the scripts of India).
// Two CP437 glyphs never meet it; nor does art of box pieces, blocks and
// shades alone. A text whose only characters of more than one byte are Greek
// or Cyrillic letters does not meet it either: their lead bytes are CP437's
// box pieces.
bool looks_like_utf8_text(const uint8_t* text, size_t n);
// The bytes of the UTF-8 byte order mark (EF BB BF) that begin a text: 3, or
// 0 when it does not begin with one.
size_t measure_byte_order_mark(const uint8_t* text, size_t n);
// Puts the UTF-8 bytes of a Unicode code point (below U+10000) from `out` on
// (room for three); gives the end of what it put.
char* put_utf8(char* out, char32_t point);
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
