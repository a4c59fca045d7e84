// Code page 437: the PC's character set, as Unicode.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point shown for a CP437 character code; the control range
// shows its PC glyphs, and 0x00 and 0xFF show as a blank.
char32_t cp437_code_point(uint8_t character);
// Appends the UTF-8 bytes of a Unicode code point (below U+10000).
void append_utf8(std::string& out, char32_t point);
// Appends the UTF-8 bytes of a CP437 character's glyph.
void append_cp437_utf8(std::string& out, uint8_t character);
// Number of UTF-8 bytes of a CP437 character's glyph.
size_t cp437_utf8_length(uint8_t character);
// Whether a CP437 character shows as nothing but its background.
bool cp437_is_blank(uint8_t character);
