// The source table: display files, colour-code text, ANSI text, binary text
// and XBin, each one row, and the one function that tells a source's kind.
#include "driver/source_formats.h"

#include "art/binary_text.h"
#include "art/xbin.h"
#include "display/display_file.h"
#include "driver/sources.h"
#include "pc/pc.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The longest text source: its buffer, a byte longer, must fit 16 bits.
constexpr int64_t LONGEST_TEXT_SOURCE = 65534;
constexpr uint8_t SAUCE_XBIN_DATA = 6;

// True when a name ends with a suffix.
bool ends_with(const char* name, const char* suffix) {
    size_t length = std::strlen(name);
    size_t suffix_length = std::strlen(suffix);
    return length >= suffix_length && std::strcmp(name + length - suffix_length, suffix) == 0;
}

// A display file: a name that holds .PVX anywhere, where the mode takes
// display files by their names.
bool names_display_source(const char* name, const SourceRules& rules) {
    return rules.display_names && std::strstr(name, ".PVX") != nullptr;
}

// Binary text: a name that ends in .BIN.
bool names_binary_text(const char* name, const SourceRules& /*rules*/) {
    return ends_with(name, ".BIN");
}

// A display file: the display header at its start, where the mode tells
// display files by it (or the source has no name of its own).
bool holds_display_header(const SourceRead& read, const SourceRules& rules) {
    return (rules.display_headers || !read.named) &&
           has_display_header(read.bytes, static_cast<int32_t>(count_image_bytes(read, rules)));
}

// XBin: XBIN and 1A at its start.
bool holds_xbin_signature(const SourceRead& read, const SourceRules& /*rules*/) {
    return holds_xbin_id(read.bytes, read.read_bytes);
}

// Binary text as its codec measures it: the width from SAUCE (or 160), the
// height from the length.
bool measure_binary_text_source(const uint8_t* bytes, size_t n, const SauceRecord& sauce,
                                PictureSize& size, std::string& reason) {
    ArtSize art;
    if (!measure_binary_text(bytes, n, sauce, art, reason)) return false;
    size = PictureSize{art.columns, art.rows, n / 2};
    return true;
}

// Binary text's cells, as they are.
bool decode_binary_text_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                               Picture& picture, std::string& /*reason*/) {
    decode_binary_text(bytes, n, view_whole_picture(picture));
    return true;
}

// An XBin as its header gives it, checked against the file.
bool measure_xbin_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                         PictureSize& size, std::string& reason) {
    XBinHeader header;
    if (!read_xbin_header(bytes, n, header, reason)) return false;
    size = PictureSize{header.columns, header.rows, header.columns * header.rows};
    return true;
}

// An XBin's image, with its palette, its font and its non-blink flag.
bool decode_xbin_source(const uint8_t* bytes, size_t n, const SauceRecord& /*sauce*/,
                        Picture& picture, std::string& reason) {
    XBinHeader header;
    if (!read_xbin_header(bytes, n, header, reason)) return false;
    if (!decode_xbin_image(bytes, n, header, view_whole_picture(picture), reason)) return false;
    if (header.palette != nullptr) read_xbin_palette(header, picture.palette.data());
    if (header.font != nullptr) {
        picture.font.height_pixels = header.font_height;
        picture.font.glyphs = header.font_glyphs;
        picture.font.rows.assign(header.font,
                                 header.font + header.font_glyphs * header.font_height);
        picture.eight_foregrounds = header.font_glyphs > 256;
    }
    picture.ice_colours = header.non_blink;
    return true;
}

constexpr char TEXT_TOO_LARGE[] = "too large: a text source is at most 65,534 bytes";
constexpr char ART_TOO_LARGE[] =
    "too large: a binary-text or XBin source is at most 1,048,576 bytes";

// The kinds, in the order in which each step of choose_source_format tries
// their rules.
constexpr SourceFormat SOURCE_FORMATS[] = {
    {.name = "pvx",
     .kind = SourceKind::DISPLAY_FILE,
     .names_source = names_display_source,
     .name_first = true,
     .holds = holds_display_header,
     .rule = ReadRule::FILE_IMAGE,
     .pc_kind = true,
     .take = take_display_file,
     .draw = draw_display_file},
    {.name = "txt",
     .kind = SourceKind::COLOUR_CODE_TEXT,
     .holds = holds_colour_code_text,
     .guessed = true,
     .rule = ReadRule::TEXT_BUFFER,
     .most_bytes = LONGEST_TEXT_SOURCE,
     .too_large = TEXT_TOO_LARGE,
     .pc_kind = true,
     .take = take_text,
     .draw = draw_colour_code_text},
    {.name = "ans",
     .kind = SourceKind::ANSI_TEXT,
     .holds = holds_ansi_sequences,
     .guessed = true,
     .rule = ReadRule::TEXT_BUFFER,
     .most_bytes = LONGEST_TEXT_SOURCE,
     .too_large = TEXT_TOO_LARGE,
     .pc_kind = true,
     .take = take_text,
     .draw = draw_ansi_text},
    {.name = "bin",
     .kind = SourceKind::BINARY_TEXT,
     .names_source = names_binary_text,
     .sauce_data_type = SAUCE_BINARY_TEXT_DATA,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_binary_text_source,
     .decode = decode_binary_text_source},
    {.name = "xb",
     .kind = SourceKind::XBIN,
     .holds = holds_xbin_signature,
     .sauce_data_type = SAUCE_XBIN_DATA,
     .rule = ReadRule::WHOLE_FILE,
     .most_bytes = LONGEST_BINARY_SOURCE,
     .too_large = ART_TOO_LARGE,
     .most_cells = MOST_BINARY_ART_CELLS,
     .take = take_art,
     .draw = draw_art_corner,
     .measure = measure_xbin_source,
     .decode = decode_xbin_source},
};

// The row of a kind.
const SourceFormat& find_kind(SourceKind kind) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.kind == kind) return format;
    return SOURCE_FORMATS[0];
}

// The first row whose name rule of one strength asks for an upper-cased name.
const SourceFormat* find_named(const char* name, bool first, const SourceRules& rules) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.names_source != nullptr && format.name_first == first &&
            format.names_source(name, rules))
            return &format;
    return nullptr;
}

// The first row whose content rule of one kind (signature or guess) holds.
const SourceFormat* find_held(const SourceRead& read, bool guessed, const SourceRules& rules) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (format.holds != nullptr && format.guessed == guessed && format.holds(read, rules))
            return &format;
    return nullptr;
}

} // namespace

const SourceFormat* choose_source_format(const SourceRead& read, const SourceRules& rules) {
    if (rules.from != nullptr) return rules.from;
    std::string name = read.name;
    upper_case_in_place(name.data());
    if (const SourceFormat* named = find_named(name.c_str(), true, rules)) return named;
    const SourceFormat* named = find_named(name.c_str(), false, rules);
    if (read.bytes == nullptr) return named;
    if (const SourceFormat* signed_as = find_held(read, false, rules)) return signed_as;
    if (named != nullptr) return named;
    if (!read.named && read.sauce.present)
        for (const SourceFormat& format : SOURCE_FORMATS)
            if (format.sauce_data_type != 0 && format.sauce_data_type == read.sauce.data_type)
                return &format;
    if (const SourceFormat* guessed = find_held(read, true, rules)) return guessed;
    return &find_kind(rules.other_texts);
}

const SourceFormat* find_source_format(const char* name) {
    for (const SourceFormat& format : SOURCE_FORMATS)
        if (std::strcmp(format.name, name) == 0) return &format;
    return nullptr;
}

std::string list_source_forms() {
    std::string list;
    for (size_t i = 0; i < std::size(SOURCE_FORMATS); ++i) {
        if (i > 0) list += i + 1 == std::size(SOURCE_FORMATS) ? " or " : ", ";
        list += SOURCE_FORMATS[i].name;
    }
    return list;
}

int64_t longest_source_bytes() {
    int64_t longest = 0;
    for (const SourceFormat& format : SOURCE_FORMATS)
        longest = std::max(longest, format.most_bytes);
    return longest;
}

bool names_standard_input(const char* name) {
    for (const char* input : {"-", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"})
        if (equal_ignoring_case(name, input)) return true;
    return false;
}
