// Display files: the fixed 10-byte header, then cell records.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DISPLAY_HEADER_BYTES = 10;
constexpr uint8_t DISPLAY_HEADER[DISPLAY_HEADER_BYTES] = {0xEA, 0x03, 0x50, 0x19, 0, 0, 0, 0, 0, 0};

// True when the block holds at least ten bytes and begins with the header.
bool has_display_header(const uint8_t* data, int32_t length);
// Draws the records after the header into the screen buffer.
void render_display_records(const uint8_t* data, int32_t length, bool colour_flag);
// Opens, checks and draws a display file; ends the process on any failure.
void load_display_file(const char* name, bool colour_flag);
// Writes the header and the first 4000 bytes of the screen buffer.
void write_display_file(const char* name);
