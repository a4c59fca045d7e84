// XBin: the header checked field by field against the file's length, then
// the image read as it stands or run by run.
#include "formats/art/xbin.h"

#include "formats/art/vga_palette.h"

#include <cstdio>
#include <cstring>

namespace {

// 1A is the fifth byte; XBIN_ID_BYTES keeps the literal's closing zero out of the comparison.
constexpr char XBIN_ID[] = "XBIN\x1a";
constexpr size_t XBIN_ID_BYTES = 5;
constexpr size_t CELL_BYTES = 2;
constexpr size_t FONT_GLYPHS = 256;

// Header fields and flags.
constexpr size_t WIDTH_AT = 5;
constexpr size_t HEIGHT_AT = 7;
constexpr size_t FONT_HEIGHT_AT = 9;
constexpr size_t FLAGS_AT = 10;
constexpr uint8_t PALETTE_FLAG = 0x01;
constexpr uint8_t FONT_FLAG = 0x02;
constexpr uint8_t COMPRESSED_FLAG = 0x04;
constexpr uint8_t NON_BLINK_FLAG = 0x08;
constexpr uint8_t GLYPHS_512_FLAG = 0x10;
// Bits 5 to 7. The five flags above take bits 0 to 4, so a flag given a meaning later must also
// leave this mask.
constexpr uint8_t UNKNOWN_FLAGS = 0xE0;

// The kinds of a compressed run, in the counter byte's bits 7-6.
constexpr uint8_t PAIRS_RUN = 0;
// One character, then an attribute for each cell; an attribute run is the reverse, one attribute
// and then the characters.
constexpr uint8_t CHARACTER_RUN = 1;
constexpr uint8_t ATTRIBUTE_RUN = 2;
constexpr uint8_t CELL_RUN = 3;
// Six bits hold 0 to 63 and the length is one more, so a run covers 1 to 64 cells.
constexpr uint8_t RUN_COUNT_MASK = 0x3F;

// A little-endian number of two bytes.
size_t take_word(const uint8_t* bytes, size_t at) {
    return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8);
}

// The flags as the reasons write them.
std::string flags_text(uint8_t flags) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", flags);
    return text;
}

// "truncated: ..." for a part of the file that the bytes after the last
// part do not hold.
std::string truncated(size_t left, const char* after, const std::string& part, size_t bytes) {
    // With one byte left, a reason reads "truncated: 1 byte follows the header, too few for its
    // font of 256 glyphs of 8 x 16 (4096 bytes)".
    return "truncated: " + std::to_string(left) +
           (left == 1 ? " byte follows " : " bytes follow ") + after + ", too few for " + part +
           " (" + std::to_string(bytes) + " bytes)";
}

// The reason for a compressed row (from 0) that the file ends in.
std::string cut_off_row(size_t row, size_t rows) {
    return "truncated: row " + std::to_string(row + 1) + " of " + std::to_string(rows) +
           " is cut off by the end of the file";
}

// Decodes one compressed row, from `at`; false, with a reason, when its runs
// do not fit the row or the file.
bool decode_compressed_row(const uint8_t* bytes, size_t n, size_t& at, size_t row,
                           const XBinHeader& header, const ScreenView& view, std::string& reason) {
    // The row ends when its cells are full, not at a marker, so each turn must add at least one
    // cell; the count's + 1 sees to that.
    size_t column = 0;
    while (column < header.columns) {
        if (at >= n) {
            reason = cut_off_row(row, header.rows);
            return false;
        }
        // Counter 0x45 has kind 1 and count 5 + 1 = 6: a character run of 1 + 6 = 7 further bytes.
        // The position is the caller's, so the next row goes on from where this one stops.
        uint8_t counter = bytes[at++];
        auto kind = static_cast<uint8_t>(counter >> 6);
        size_t count = (counter & RUN_COUNT_MASK) + 1u;
        // A run may not carry over into the next row. Comparing with the cells left also keeps the
        // column from passing the width, so the subtraction cannot wrap.
        if (count > header.columns - column) {
            reason = "row " + std::to_string(row + 1) + ": a run of " + std::to_string(count) +
                     " cells from column " + std::to_string(column + 1) + " goes past its " +
                     std::to_string(header.columns) + " columns";
            return false;
        }
        // Pairs take two bytes a cell, a cell run one pair for all its cells, and the other two
        // kinds one shared byte and one byte a cell.
        size_t needed = kind == PAIRS_RUN  ? CELL_BYTES * count
                        : kind == CELL_RUN ? CELL_BYTES
                                           : 1 + count;
        // Tested before any byte of the run is read. The position is at most n after the counter,
        // so n - at cannot wrap.
        if (needed > n - at) {
            reason = cut_off_row(row, header.rows);
            return false;
        }
        const uint8_t* run = bytes + at;
        for (size_t i = 0; i < count; ++i) {
            uint8_t character = kind == PAIRS_RUN       ? run[CELL_BYTES * i]
                                : kind == ATTRIBUTE_RUN ? run[1 + i]
                                                        : run[0];
            uint8_t attribute = kind == PAIRS_RUN       ? run[CELL_BYTES * i + 1]
                                : kind == CHARACTER_RUN ? run[1 + i]
                                : kind == ATTRIBUTE_RUN ? run[0]
                                                        : run[1];
            // Cells are numbered by the header's width, so the view must have that same width for
            // the rows to line up.
            store_view_cell(view, row * header.columns + column + i, character, attribute);
        }
        at += needed;
        column += count;
    }
    return true;
}

} // namespace

bool holds_xbin_id(const uint8_t* bytes, size_t n) {
    return n >= XBIN_ID_BYTES && std::memcmp(bytes, XBIN_ID, XBIN_ID_BYTES) == 0;
}

bool read_xbin_header(const uint8_t* bytes, size_t n, XBinHeader& header, std::string& reason) {
    // Clears what an earlier read left. On a later failure the header may be partly filled, so it
    // is of use only when the result is true.
    header = XBinHeader{};
    if (n < XBIN_HEADER_BYTES) {
        reason = "truncated: " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                 ", shorter than the 11-byte XBin header";
        return false;
    }
    // Comes after the length test, so a short file is told as truncated whatever its first bytes
    // are.
    if (!holds_xbin_id(bytes, n)) {
        reason = "not an XBin: it does not begin with XBIN and 1A";
        return false;
    }
    header.columns = take_word(bytes, WIDTH_AT);
    header.rows = take_word(bytes, HEIGHT_AT);
    size_t font_height = bytes[FONT_HEIGHT_AT];
    uint8_t flags = bytes[FLAGS_AT];
    if ((flags & UNKNOWN_FLAGS) != 0) {
        reason = "flags " + flags_text(flags) + ": bits 5 to 7 are not zero";
        return false;
    }
    // The font height is checked only when this flag is set; without a font, the height byte is
    // ignored.
    bool has_font = (flags & FONT_FLAG) != 0;
    if ((flags & GLYPHS_512_FLAG) != 0 && !has_font) {
        reason = "flags " + flags_text(flags) + ": 512 characters, but no font";
        return false;
    }
    if (has_font && (font_height == 0 || font_height > XBIN_MOST_FONT_HEIGHT)) {
        reason = "font height " + std::to_string(font_height) +
                 ": the glyphs of an XBin font are 1 to 32 pixel rows high";
        return false;
    }
    // Past this point neither side is 0, so decode_compressed_row has at least one cell to fill in
    // each row.
    if (header.columns == 0 || header.rows == 0) {
        reason = "the header gives " + std::to_string(header.columns) + " x " +
                 std::to_string(header.rows) + " cells: no picture";
        return false;
    }
    header.compressed = (flags & COMPRESSED_FLAG) != 0;
    header.non_blink = (flags & NON_BLINK_FLAG) != 0;
    // The palette, the font and the image follow one another, the first two only if flagged. This
    // position moves past each part once it is known to be whole, so n - at never wraps, and the
    // text beside it names the part last passed for the reasons.
    size_t at = XBIN_HEADER_BYTES;
    const char* after = "the header";
    if ((flags & PALETTE_FLAG) != 0) {
        if (n - at < XBIN_PALETTE_BYTES) {
            reason = truncated(n - at, after, "its palette", XBIN_PALETTE_BYTES);
            return false;
        }
        if (!check_vga_levels(bytes + at, 16, reason)) return false;
        // Points into the file's bytes, as the font does below, so those bytes must outlive the
        // header.
        header.palette = bytes + at;
        at += XBIN_PALETTE_BYTES;
        after = "the palette";
    }
    if (has_font) {
        size_t glyphs = (flags & GLYPHS_512_FLAG) != 0 ? 2 * FONT_GLYPHS : FONT_GLYPHS;
        // 256 glyphs 16 rows high take 4096 bytes, one byte for each row of a glyph; the most is
        // 512 * 32 = 16384.
        size_t font_bytes = glyphs * font_height;
        if (n - at < font_bytes) {
            reason = truncated(n - at, after,
                               "its font of " + std::to_string(glyphs) + " glyphs of 8 x " +
                                   std::to_string(font_height),
                               font_bytes);
            return false;
        }
        header.font = bytes + at;
        header.font_height = font_height;
        header.font_glyphs = glyphs;
        at += font_bytes;
        after = "the font";
    }
    header.image_at = at;
    size_t image_bytes = CELL_BYTES * header.columns * header.rows;
    // Only a plain image has a length known from its size. A compressed one is checked run by run
    // when decode_xbin_image reads it.
    if (!header.compressed && n - at < image_bytes) {
        reason = truncated(n - at, after,
                           "an image of " + std::to_string(header.columns) + " x " +
                               std::to_string(header.rows) + " cells",
                           image_bytes);
        return false;
    }
    return true;
}

// Needs a header whose palette pointer was set, which read_xbin_header does only when the palette
// flag is there and all 48 levels are in range.
void read_xbin_palette(const XBinHeader& header, RgbColour palette[16]) {
    for (size_t colour = 0; colour < 16; ++colour)
        palette[colour] = widen_vga_colour(header.palette + VGA_COLOUR_BYTES * colour);
}

bool decode_xbin_image(const uint8_t* bytes, size_t n, const XBinHeader& header,
                       const ScreenView& view, std::string& reason) {
    // Tested first, so that n - at below cannot wrap if n is less than the length the header was
    // read with.
    if (header.image_at > n) {
        reason = "truncated: the image begins after the end of the file";
        return false;
    }
    size_t at = header.image_at;
    if (header.compressed) {
        // The rows share one position and must be decoded in order, as a row's start is known only
        // once the row before it has been read. On failure the rows already stored stay in the
        // view.
        for (size_t row = 0; row < header.rows; ++row)
            if (!decode_compressed_row(bytes, n, at, row, header, view, reason)) return false;
        return true;
    }
    size_t cells = header.columns * header.rows;
    // Counts the whole cells that are left, so an odd byte at the end makes none: 7 bytes hold 3
    // cells.
    if ((n - at) / CELL_BYTES < cells) {
        reason = "truncated: the image is cut off by the end of the file";
        return false;
    }
    for (size_t cell = 0; cell < cells; ++cell)
        store_view_cell(view, cell, bytes[at + CELL_BYTES * cell],
                        bytes[at + CELL_BYTES * cell + 1]);
    return true;
}
