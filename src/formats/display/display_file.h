// Display files: the fixed 10-byte header, then cell records.
#pragma once

#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t DISPLAY_HEADER_BYTES = 10;
constexpr uint8_t DISPLAY_HEADER[DISPLAY_HEADER_BYTES] = {0xEA, 0x03, 0x50, 0x19, 0, 0, 0, 0, 0, 0};
// The one picture a display file holds: 80 x 25 cells, written flat.
constexpr size_t DISPLAY_FILE_CELLS = 2000;
// The longest file the loader takes: the header and 4000 bytes of records.
constexpr int64_t LONGEST_DISPLAY_FILE = 4010;

// What the checks of a loaded file found.
enum class DisplayFileCheck { VALID, NOT_A_DISPLAY_FILE, TOO_LONG };

// True when the block holds at least ten bytes and begins with the header.
bool has_display_header(const uint8_t* data, int32_t length);
// Draws the records after the header into a picture, cell after cell from
// its top-left corner; cells beyond the picture are dropped.
void render_display_records(const ScreenView& into, const uint8_t* data, int32_t length,
                            bool colour_flag);
// Checks a file read for loading: the header over the bytes read, then the
// file's length against the 4010 bytes a display file has at most.
DisplayFileCheck check_display_file(const uint8_t* data, int32_t data_bytes, int64_t file_bytes);
// A display file of a screen, and what was changed so that the loader takes it.
struct DisplayFileEncoding {
    std::string bytes;
    // Cells of character 0x00 or 0xFF written as spaces (0x20), so that the
    // records fit the 4000 bytes the loader takes; 0 for almost any screen.
    size_t blanked_cells = 0;
};

// The display file of a screen's first 2000 cells, which reads back as the
// same cells (cells the picture does not have are spaces in attribute 0):
// a literal record for each cell, as the screen holds it, except where a cell
// of character 0x00 or 0xFF stands, which no literal record can hold: a
// string record begins there and also carries the cells after it of its
// attribute up to the next 0x00. When those records would pass 4000 bytes,
// the last cells that begin a string record are written as spaces until the
// file fits.
DisplayFileEncoding encode_display_file(const ScreenView& screen);
