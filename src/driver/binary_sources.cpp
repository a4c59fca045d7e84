// Binary text and XBin sources: the codecs fill the picture at its own size,
// the screen shows its top-left corner, and every refusal ends the run here.
#include "driver/binary_sources.h"

#include "art/binary_text.h"
#include "art/sauce.h"
#include "art/xbin.h"
#include "driver/saved_screen.h"
#include "pc/cp437.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// How decoding a binary source ended.
enum class ArtDecode { DECODED, BROKEN, TOO_LARGE };

// Makes room for a picture of this size in a drawn source; gives its view.
ScreenView make_art_view(DrawnSource& drawn, size_t columns, size_t rows) {
    drawn.art_columns = columns;
    drawn.art_rows = rows;
    drawn.art_cells.assign(2 * columns * rows, 0);
    return ScreenView{drawn.art_cells.data(), rows, columns, nullptr};
}

// Whether a picture of this size, which its file gives `cells` cells of,
// has more than a binary source may draw; the reason when it has.
bool is_too_large(size_t columns, size_t rows, size_t cells, std::string& reason) {
    if (cells <= MOST_BINARY_ART_CELLS) return false;
    char text[96];
    std::snprintf(text, sizeof text, "too large: the picture is %zu x %zu cells, more than 262,144",
                  columns, rows);
    reason = text;
    return true;
}

// Decodes binary text of n bytes into a drawn source.
ArtDecode decode_binary_text_source(const uint8_t* bytes, size_t n, const SauceRecord& sauce,
                                    DrawnSource& drawn, std::string& reason) {
    ArtSize size;
    if (!measure_binary_text(bytes, n, sauce, size, reason)) return ArtDecode::BROKEN;
    // The blanks that pad a last partial row are not counted.
    if (is_too_large(size.columns, size.rows, n / 2, reason)) return ArtDecode::TOO_LARGE;
    decode_binary_text(bytes, n, make_art_view(drawn, size.columns, size.rows));
    return ArtDecode::DECODED;
}

// Decodes an XBin of n bytes into a drawn source, with its palette and font.
ArtDecode decode_xbin_source(const uint8_t* bytes, size_t n, DrawnSource& drawn,
                             std::string& reason) {
    XBinHeader header;
    if (!read_xbin_header(bytes, n, header, reason)) return ArtDecode::BROKEN;
    if (is_too_large(header.columns, header.rows, header.columns * header.rows, reason))
        return ArtDecode::TOO_LARGE;
    ScreenView view = make_art_view(drawn, header.columns, header.rows);
    if (!decode_xbin_image(bytes, n, header, view, reason)) return ArtDecode::BROKEN;
    if (header.palette != nullptr) read_xbin_palette(header, drawn.palette.data());
    if (header.font != nullptr) {
        drawn.font.height_pixels = header.font_height;
        drawn.font.glyphs = header.font_glyphs;
        drawn.font.rows.assign(header.font, header.font + header.font_glyphs * header.font_height);
        drawn.eight_foregrounds = header.font_glyphs > 256;
    }
    drawn.ice_colours = header.non_blink;
    return ArtDecode::DECODED;
}

// Ends the run when a binary source holds no picture that can be drawn.
[[noreturn]] void refuse_binary_source(const char* source, ArtDecode decode,
                                       const std::string& reason) {
    restore_screen();
    print_line(decode == ArtDecode::TOO_LARGE ? "\nVORTANEX reports your file is too large!"
                                              : "\nVORTANEX cannot draw this binary text!");
    report_failure(source, reason.c_str());
    exit_process(1);
}

// Decodes a binary-text or XBin source read whole (its buffer is released):
// the picture at its own size, an XBin's palette and font, the SAUCE title,
// and iCE colours when the record or XBin's non-blink flag asks for them.
ArtDecode decode_art(SourceBytes& file, SourceKind kind, DrawnSource& drawn, std::string& reason) {
    auto n = static_cast<size_t>(file.read_bytes);
    SauceRecord sauce =
        read_sauce(file.bytes, n, static_cast<size_t>(std::max<int64_t>(file.file_bytes, 0)));
    ArtDecode decode =
        kind == SourceKind::XBIN
            ? decode_xbin_source(file.bytes, sauce.art_bytes, drawn, reason)
            : decode_binary_text_source(file.bytes, sauce.art_bytes, sauce, drawn, reason);
    release_source(file);
    drawn.ice_colours = drawn.ice_colours || sauce_asks_for_ice_colours(sauce);
    drawn.title = cp437_text_to_utf8(sauce.title);
    return decode;
}

} // namespace

bool try_decode_binary_source(SourceBytes& file, SourceKind kind, DrawnSource& drawn,
                              std::string& reason) {
    return decode_art(file, kind, drawn, reason) == ArtDecode::DECODED;
}

DrawnSource decode_binary_source(const char* source, SourceBytes& file, SourceKind kind) {
    DrawnSource drawn;
    std::string reason;
    ArtDecode decode = decode_art(file, kind, drawn, reason);
    if (decode != ArtDecode::DECODED) refuse_binary_source(source, decode, reason);
    return drawn;
}

void draw_art_corner(const DrawnSource& drawn, bool colour_flag) {
    ScreenView screen = screen_view();
    size_t columns = std::min(screen.columns, drawn.art_columns);
    size_t rows = std::min(screen.rows, drawn.art_rows);
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            const uint8_t* cell = &drawn.art_cells[2 * (row * drawn.art_columns + column)];
            store_cell(row * screen.columns + column, cell[0],
                       colour_flag ? cell[1] : NORMAL_ATTRIBUTE);
        }
    }
}

DrawnSource draw_binary_source(const char* source, SourceBytes& file, SourceKind kind) {
    DrawnSource drawn = decode_binary_source(source, file, kind);
    draw_art_corner(drawn, true);
    return drawn;
}

void show_binary_source(const char* name, SourceBytes& file, bool colour_flag) {
    // Show mode's own rule reads a file's length modulo 65,536 bytes: an XBin
    // found by its first bytes is read again by the rule of binary sources.
    if (static_cast<int64_t>(file.buffer_bytes) != file.file_bytes + 1) {
        release_source(file);
        file = read_binary_source(name);
    }
    SourceKind kind = holds_xbin_id(file.bytes, static_cast<size_t>(file.read_bytes))
                          ? SourceKind::XBIN
                          : SourceKind::BINARY_TEXT;
    DrawnSource drawn = decode_binary_source(name, file, kind);
    fill_bytes(screen_buffer(), 0, screen_cells() * 2);
    draw_art_corner(drawn, colour_flag);
    tell_screen_part(name, drawn, "the screen shows", screen_view().rows);
}

void tell_screen_part(const char* source, const DrawnSource& drawn, const char* holder,
                      size_t rows) {
    ScreenView screen = screen_view();
    if (drawn.art_cells.empty()) return;
    if (drawn.art_columns <= screen.columns && drawn.art_rows <= screen.rows) return;
    char text[128];
    std::snprintf(text, sizeof text, "the picture is %zu x %zu; %s its top-left %zu x %zu",
                  drawn.art_columns, drawn.art_rows, holder,
                  std::min(screen.columns, drawn.art_columns), std::min(rows, drawn.art_rows));
    report_failure(source, text);
}
