// Display files: the header test, the record decoder that draws into the
// screen buffer, and the loader and writer of whole files.
#include "display/display_file.h"

#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr uint8_t STRING_LEAD = 0x00;
constexpr uint8_t RUN_LEAD = 0xFF;
constexpr uint8_t MONOCHROME_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int32_t RUN_RECORD_BYTES = 5;
constexpr int32_t LONGEST_LOADED_FILE = 4010;
constexpr size_t WRITTEN_SCREEN_BYTES = 4000; // 80 x 25 cells

// The record decoder's place in the data and on the screen.
struct RecordDecoder {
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
    store_cell(decoder.cell, character, attribute);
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
        if (decoder.cell >= screen_cells()) {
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

// Ends a failed load: puts the saved screen back, prints the message as a
// line and says on standard error why the file failed.
[[noreturn]] void fail_load(const char* message, const char* name, const char* reason) {
    restore_screen();
    print_line(message);
    report_failure(name, reason);
    exit_process(1);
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
void render_display_records(const uint8_t* data, int32_t length, bool colour_flag) {
    RecordDecoder decoder;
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

// Opens, checks and draws a display file; ends the process on any failure.
void load_display_file(const char* name, bool colour_flag) {
    int handle = open_read_binary(name);
    if (handle < 0) {
        restore_screen();
        print_format("\nWOOF!  Can't open that puppy!");
        report_failure(name, last_failure_reason());
        exit_process(1);
    }
    int64_t length = file_length(handle);
    auto buffer_bytes = static_cast<uint16_t>(length); // buffer sizes are 16 bits
    auto* buffer = static_cast<uint8_t*>(allocate_block(buffer_bytes));
    if (buffer == nullptr) {
        bool regular = is_regular_file(handle);
        close_file(handle);
        fail_load("\nVORTANEX reports a memory allocation error!", name,
                  reason_for_no_buffer(regular, length));
    }
    // A short read leaves the bytes it did not deliver out of the picture.
    std::memset(buffer, 0, buffer_bytes);
    int32_t got = read_file(handle, buffer, buffer_bytes);
    close_file(handle);
    int32_t data_bytes = got < 0 ? 0 : got;

    if (!has_display_header(buffer, data_bytes)) {
        free_block(buffer);
        fail_load("\n This is NOT a valid Pelvaro v1.0 display file!", name,
                  "not a display file: it does not begin with the display header");
    }
    if (length > LONGEST_LOADED_FILE) {
        restore_screen();
        free_block(buffer);
        print_line("\nUnknown Pelvaro format!");
        report_failure(name, "longer than the 4010 bytes of a display file");
        exit_process(1);
    }
    render_display_records(buffer, data_bytes, colour_flag);
    free_block(buffer);
}

// Writes the header and the first 4000 bytes of the screen buffer; ends the
// process when the file cannot be created or not be written whole.
void write_display_file(const char* name) {
    Stream* stream = create_stream(name, false);
    if (stream == nullptr) fail_output_create(name);
    write_stream(stream, DISPLAY_HEADER, DISPLAY_HEADER_BYTES);
    write_stream(stream, screen_buffer(), WRITTEN_SCREEN_BYTES);
    if (!close_stream(stream)) fail_output_write(name);
}
