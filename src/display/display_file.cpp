// Display files: the header test, the record decoder that draws into a
// picture, the checks of a whole file, and the encoder of a screen.
#include "display/display_file.h"

#include "pc/pc_text.h"

namespace {

constexpr uint8_t STRING_LEAD = 0x00;
constexpr uint8_t RUN_LEAD = 0xFF;
constexpr uint8_t MONOCHROME_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int32_t RUN_RECORD_BYTES = 5;

// The record decoder's place in the data and on the screen.
struct RecordDecoder {
    ScreenView into;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t offset = 0; // next byte of the data
    size_t cell = 0;    // next cell of the screen buffer
    bool colour = true;
};

// The attribute a record's cells are drawn in.
uint8_t drawn_attribute(const RecordDecoder& decoder, uint8_t attribute) {
    return decoder.colour ? attribute : MONOCHROME_ATTRIBUTE;
}

// Stores the next cell; a cell beyond the screen buffer is dropped.
void draw_cell(RecordDecoder& decoder, uint8_t character, uint8_t attribute) {
    store_view_cell(decoder.into, decoder.cell, character, attribute);
    ++decoder.cell;
}

// Draws a string record: first character, attribute, further characters up
// to a closing 0x00. Gives false when the data ends inside the record.
bool draw_string_record(RecordDecoder& decoder) {
    int32_t at = decoder.offset;
    if (decoder.length - at < 3) return false; // no attribute: nothing to draw
    uint8_t attribute = drawn_attribute(decoder, decoder.data[at + 2]);
    draw_cell(decoder, decoder.data[at + 1], attribute);
    at += 3;
    while (at < decoder.length && decoder.data[at] != 0x00) {
        draw_cell(decoder, decoder.data[at], attribute);
        ++at;
    }
    if (at >= decoder.length) return false; // the closing 0x00 is missing
    decoder.offset = at + 1;
    return true;
}

// Draws a run record: character, attribute and a big-endian signed count.
// Gives false when the data ends inside the record.
bool draw_run_record(RecordDecoder& decoder) {
    int32_t at = decoder.offset;
    if (decoder.length - at < RUN_RECORD_BYTES) return false; // no count: nothing to draw
    uint8_t character = decoder.data[at + 1];
    uint8_t attribute = drawn_attribute(decoder, decoder.data[at + 2]);
    auto count = static_cast<int16_t>((decoder.data[at + 3] << 8) | decoder.data[at + 4]);
    for (int16_t i = 0; i < count; ++i) {
        // Once the screen is full every further copy would be dropped too.
        if (decoder.cell >= view_cells(decoder.into)) {
            decoder.cell += static_cast<size_t>(count - i);
            break;
        }
        draw_cell(decoder, character, attribute);
    }
    decoder.offset = at + RUN_RECORD_BYTES;
    return true;
}

// Draws a literal record: the lead byte is the character, then its attribute.
// Gives false when the data ends before the attribute.
bool draw_literal_record(RecordDecoder& decoder) {
    int32_t at = decoder.offset;
    if (decoder.length - at < 2) return false;
    draw_cell(decoder, decoder.data[at], drawn_attribute(decoder, decoder.data[at + 1]));
    decoder.offset = at + 2;
    return true;
}

} // namespace

// True when the block holds at least ten bytes and begins with the header.
bool has_display_header(const uint8_t* data, int32_t length) {
    if (length < static_cast<int32_t>(DISPLAY_HEADER_BYTES)) return false;
    for (size_t i = 0; i < DISPLAY_HEADER_BYTES; ++i)
        if (data[i] != DISPLAY_HEADER[i]) return false;
    return true;
}

// Draws the records from offset 10 on into the screen buffer, cell after cell
// from the top-left corner.
//
// Bounds: no byte at or past `length` is read and no cell is stored past the
// screen buffer. Cells that the records describe beyond the last cell of the
// screen are dropped (decoding goes on, so the records after them are still
// read, but none of them can reach the screen any more). A record cut off by
// the end of the data draws the complete cells it holds and ends the drawing:
// a string record without its closing 0x00 draws its characters up to the
// end of the data; a run record with fewer than five bytes, and a literal or
// string record without its attribute byte, draw nothing.
void render_display_records(const ScreenView& into, const uint8_t* data, int32_t length,
                            bool colour_flag) {
    RecordDecoder decoder;
    decoder.into = into;
    decoder.data = data;
    decoder.length = length;
    decoder.offset = static_cast<int32_t>(DISPLAY_HEADER_BYTES);
    decoder.colour = colour_flag;
    while (decoder.offset < decoder.length) {
        bool whole = false;
        switch (data[decoder.offset]) {
        case STRING_LEAD:
            whole = draw_string_record(decoder);
            break;
        case RUN_LEAD:
            whole = draw_run_record(decoder);
            break;
        default:
            whole = draw_literal_record(decoder);
            break;
        }
        if (!whole) return;
    }
}

DisplayFileCheck check_display_file(const uint8_t* data, int32_t data_bytes, int64_t file_bytes) {
    // The header is tested first: a long file without it is not a display file.
    if (!has_display_header(data, data_bytes)) return DisplayFileCheck::NOT_A_DISPLAY_FILE;
    if (file_bytes > LONGEST_DISPLAY_FILE) return DisplayFileCheck::TOO_LONG;
    return DisplayFileCheck::VALID;
}

std::string encode_display_file(const ScreenView& screen) {
    std::string file(reinterpret_cast<const char*>(DISPLAY_HEADER), DISPLAY_HEADER_BYTES);
    file.reserve(DISPLAY_HEADER_BYTES + 2 * DISPLAY_FILE_CELLS);
    for (size_t cell = 0; cell < DISPLAY_FILE_CELLS; ++cell) {
        Cell at = load_view_cell(screen, cell);
        file.push_back(static_cast<char>(at.character));
        file.push_back(static_cast<char>(at.attribute));
    }
    return file;
}
