// Display files: the header test, the record decoder that draws into a
// picture, the checks of a whole file, and the encoder of a screen.
#include "formats/display/display_file.h"

#include "pc/pc_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t STRING_LEAD = 0x00;
constexpr uint8_t RUN_LEAD = 0xFF;
constexpr uint8_t MONOCHROME_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int32_t RUN_RECORD_BYTES = 5;
// The most cells a run record draws: its count is a signed 16-bit number.
constexpr size_t MOST_RUN_CELLS = 32767;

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

// Whether a cell's character can stand only in a string record: as a lead
// byte it would begin a string or a run record.
bool needs_string_record(uint8_t character) {
    return character == STRING_LEAD || character == RUN_LEAD;
}

// Where the string record that begins at `first` can end at most: the cells
// after it of its attribute, up to the first 0x00 (which would close it).
size_t end_string_record(const std::vector<Cell>& cells, size_t first) {
    size_t end = first + 1;
    while (end < cells.size() && cells[end].attribute == cells[first].attribute &&
           cells[end].character != STRING_LEAD)
        ++end;
    return end;
}

enum class RecordKind { LITERAL, STRING, RUN };

// The record that begins at a cell: its kind and the cell after its last.
struct RecordStep {
    RecordKind kind = RecordKind::LITERAL;
    size_t end = 0;
};

// The records of the cells, each chosen where it begins.
struct RecordPlan {
    std::vector<RecordStep> steps; // by the cell a record begins at
    size_t bytes = 0;
};

// The shortest records of the cells: a literal record for every cell of
// another character, and where a cell of 0x00 or 0xFF stands, a string
// record that carries it and cells after it of its attribute, or a run
// record of it and the cells after it like it. With `runs_anywhere`, a run
// record may carry any cells that are alike. Of records of one length the
// longer is taken.
RecordPlan plan_records(const std::vector<Cell>& cells, bool runs_anywhere) {
    size_t n = cells.size();
    std::vector<size_t> bytes_from(n + 1, 0); // the shortest records from a cell on
    RecordPlan plan;
    plan.steps.resize(n);
    for (size_t first = n; first-- > 0;) {
        const Cell& cell = cells[first];
        bool special = needs_string_record(cell.character);
        size_t best = SIZE_MAX;
        RecordStep chosen;
        if (!special) {
            best = 2 + bytes_from[first + 1];
            chosen = {RecordKind::LITERAL, first + 1};
        }
        if (special) {
            for (size_t end = end_string_record(cells, first); end > first; --end)
                if (end - first + 3 + bytes_from[end] < best) {
                    best = end - first + 3 + bytes_from[end];
                    chosen = {RecordKind::STRING, end};
                }
        }
        if (special || runs_anywhere) {
            size_t end = first + 1;
            while (end < n && end - first < MOST_RUN_CELLS &&
                   cells[end].character == cell.character && cells[end].attribute == cell.attribute)
                ++end;
            for (; end > first; --end)
                if (RUN_RECORD_BYTES + bytes_from[end] < best) {
                    best = RUN_RECORD_BYTES + bytes_from[end];
                    chosen = {RecordKind::RUN, end};
                }
        }
        bytes_from[first] = best;
        plan.steps[first] = chosen;
    }
    plan.bytes = bytes_from[0];
    return plan;
}

// Writes the records of a plan into a file, from `out` on (room for
// plan.bytes made already).
void put_records(const std::vector<Cell>& cells, const RecordPlan& plan, char* out) {
    for (size_t first = 0; first < cells.size(); first = plan.steps[first].end) {
        const RecordStep& step = plan.steps[first];
        const Cell& cell = cells[first];
        switch (step.kind) {
        case RecordKind::LITERAL:
            *out++ = static_cast<char>(cell.character);
            *out++ = static_cast<char>(cell.attribute);
            break;
        case RecordKind::STRING:
            *out++ = static_cast<char>(STRING_LEAD);
            *out++ = static_cast<char>(cell.character);
            *out++ = static_cast<char>(cell.attribute);
            for (size_t further = first + 1; further < step.end; ++further)
                *out++ = static_cast<char>(cells[further].character);
            *out++ = static_cast<char>(STRING_LEAD);
            break;
        case RecordKind::RUN: {
            size_t count = step.end - first;
            *out++ = static_cast<char>(RUN_LEAD);
            *out++ = static_cast<char>(cell.character);
            *out++ = static_cast<char>(cell.attribute);
            *out++ = static_cast<char>(count >> 8);
            *out++ = static_cast<char>(count & 0xFF);
            break;
        }
        }
    }
}

// Whether a screen's first cells of a display file hold a character that
// only a string record can hold.
bool holds_string_characters(const ScreenView& screen) {
    size_t cells = std::min(view_cells(screen), DISPLAY_FILE_CELLS);
    size_t cell = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four cells a word: each character the low byte of a 16-bit lane,
        // whose bit 8 tells, after an add that cannot carry out of the lane,
        // a character of 0xFF (+ 0x01) or of 0x00 (+ 0xFF: clear).
        constexpr uint64_t CHARACTERS = 0x00FF00FF00FF00FF;
        constexpr uint64_t ONES = 0x0001000100010001;
        constexpr uint64_t BIT_8 = 0x0100010001000100;
        uint64_t found = 0;
        for (; cell + 4 <= cells; cell += 4) {
            uint64_t word = 0;
            std::memcpy(&word, screen.cells + 2 * cell, sizeof word);
            uint64_t characters = word & CHARACTERS;
            found |= ((characters + ONES) | ~(characters + CHARACTERS)) & BIT_8;
        }
        if (found != 0) return true;
    }
    for (; cell < cells; ++cell)
        if (needs_string_record(screen.cells[2 * cell])) return true;
    return false;
}

// The display file of a screen that holds no such character: the header and
// a literal record for each cell, which are the cells' own two bytes.
std::string encode_literal_records(const ScreenView& screen) {
    size_t cells = std::min(view_cells(screen), DISPLAY_FILE_CELLS);
    std::string file(DISPLAY_HEADER_BYTES + 2 * DISPLAY_FILE_CELLS, '\0');
    std::memcpy(file.data(), DISPLAY_HEADER, DISPLAY_HEADER_BYTES);
    if (cells > 0) std::memcpy(file.data() + DISPLAY_HEADER_BYTES, screen.cells, 2 * cells);
    for (size_t cell = cells; cell < DISPLAY_FILE_CELLS; ++cell)
        file[DISPLAY_HEADER_BYTES + 2 * cell] = static_cast<char>(BLANK);
    return file;
}

// The cells with the last `count` cells of character 0x00 or 0xFF as spaces.
std::vector<Cell> blank_last_special_cells(std::vector<Cell> cells, size_t count) {
    for (size_t cell = cells.size(); cell-- > 0 && count > 0;)
        if (needs_string_record(cells[cell].character)) {
            cells[cell].character = BLANK;
            --count;
        }
    return cells;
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

DisplayFileEncoding encode_display_file(const ScreenView& screen) {
    constexpr size_t MOST_RECORD_BYTES = LONGEST_DISPLAY_FILE - DISPLAY_HEADER_BYTES;
    DisplayFileEncoding encoding;
    // Nearly every screen: one literal record a cell, the shortest records.
    if (!holds_string_characters(screen)) {
        encoding.bytes = encode_literal_records(screen);
        return encoding;
    }
    std::vector<Cell> cells(DISPLAY_FILE_CELLS);
    for (size_t cell = 0; cell < DISPLAY_FILE_CELLS; ++cell)
        cells[cell] = cell < view_cells(screen) ? load_view_cell(screen, cell) : Cell{BLANK, 0x00};
    RecordPlan plan = plan_records(cells, false);
    // What the cells of 0x00 and 0xFF add is made up by runs of the others;
    // failing that, the fewest of the last such cells that a bisection finds
    // are written as spaces (with them all spaces, the records fit).
    if (plan.bytes > MOST_RECORD_BYTES) plan = plan_records(cells, true);
    if (plan.bytes > MOST_RECORD_BYTES) {
        size_t special = 0;
        for (const Cell& cell : cells)
            special += needs_string_record(cell.character) ? 1 : 0;
        size_t too_few = 0;
        size_t enough = special;
        while (enough - too_few > 1) {
            size_t tried = too_few + (enough - too_few) / 2;
            if (plan_records(blank_last_special_cells(cells, tried), true).bytes <=
                MOST_RECORD_BYTES)
                enough = tried;
            else
                too_few = tried;
        }
        cells = blank_last_special_cells(cells, enough);
        plan = plan_records(cells, true);
        encoding.blanked_cells = enough;
    }
    encoding.bytes.resize(DISPLAY_HEADER_BYTES + plan.bytes);
    std::memcpy(encoding.bytes.data(), DISPLAY_HEADER, DISPLAY_HEADER_BYTES);
    put_records(cells, plan, encoding.bytes.data() + DISPLAY_HEADER_BYTES);
    return encoding;
}
