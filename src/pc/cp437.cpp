// Code page 437 as Unicode, and its UTF-8 form.
#include "pc/cp437.h"

namespace {

// Translates between CP437 codes and Unicode through one table of 256 code points, and reads,
// checks and writes UTF-8. Converting a code to text is a table lookup followed by append_utf8;
// the way back is a search of the same table. Decoding, recognising and masking text all step
// through it with measure_utf8_character, so they agree on what a whole character is, and its
// answer of 0 means that the byte at hand begins none. Nothing here keeps state between calls.
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The glyph of every CP437 code, row by row of eight codes.
constexpr char32_t CP437_CODE_POINTS[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020, // F8
};

} // namespace

char32_t cp437_code_point(uint8_t character) {
    // The table has an entry for each value of a uint8_t, so no range check is needed.
    return CP437_CODE_POINTS[character];
}

int cp437_character(char32_t point, bool controls) {
    // The table holds U+0020 at 00, 20 and FF, so the search below would answer 00 for a space.
    if (point == 0x20) return 0x20;
    // U+00A0 is not in the table, where FF stands as U+0020; without this line it would give -1.
    if (point == 0xA0) return 0xFF;
    for (int c = 0; c < 256; ++c) {
        // With `controls` false, U+25D9 (code 0A) and U+266A (code 0D) therefore give -1.
        if (!controls && (c == 0x0A || c == 0x0D)) continue;
        if (CP437_CODE_POINTS[c] == point) return c;
    }
    return -1;
}

// Gives the length of the character that starts at bytes[0], 1 to 4, or 0 when there is none: no
// bytes, a stray continuation byte, a bad lead or a sequence cut short by n.
size_t measure_utf8_character(const uint8_t* bytes, size_t n) {
    if (n == 0) return 0;
    uint8_t lead = bytes[0];
    if (lead < 0x80) return 1;
    // The second byte's range, which rules out overlong forms, surrogates
    // and code points past U+10FFFF; the others are 80 to BF.
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // For example, E0 80 80 fails as 80 is below A0, and ED A0 80 (the surrogate U+D800) fails as
    // A0 is above 9F.
    uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    // The length is tested against n before bytes[1] is read, so a lead byte at the very end reads
    // nothing past it.
    if (length == 0 || length > n || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((bytes[k] & 0xC0) != 0x80) return 0;
    return length;
}

// `at` must be below the text's size: at the end it would still move on by one and report a broken
// sequence. `broken` tells a real U+FFFD in the text from one put in for a bad byte.
char32_t take_utf8(const std::string& text, size_t& at, bool* broken) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data()) + at;
    size_t length = measure_utf8_character(bytes, text.size() - at);
    if (broken != nullptr) *broken = length == 0;
    if (length == 0) { // a byte of no whole character stands for itself alone
        ++at;
        return REPLACEMENT_CHARACTER;
    }
    at += length;
    if (length == 1) return bytes[0];
    // The shift leaves the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. E2 96 88
    // gives 2, then 96, then 2588 (hex), the full block.
    char32_t point = bytes[0] & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        point = (point << 6) | (bytes[k] & 0x3F);
    return point;
}

// Plain ASCII and an empty text give false, as neither shows which encoding was meant.
bool holds_utf8_text(const uint8_t* text, size_t n) {
    bool multi_byte = false;
    for (size_t at = 0; at < n;) {
        size_t length = measure_utf8_character(text + at, n - at);
        if (length == 0) return false;
        multi_byte = multi_byte || length > 1;
        at += length;
    }
    return multi_byte;
}

std::string mask_unsafe_bytes(const char* bytes, size_t n, bool keep_line_ends) {
    std::string shown;
    const auto* from = reinterpret_cast<const uint8_t*>(bytes);
    for (size_t at = 0; at < n;) {
        size_t length = measure_utf8_character(from + at, n - at);
        uint8_t lead = from[at];
        bool line_end = lead == '\n' || lead == '\r';
        bool control =
            length == 1 && (lead < 0x20 || lead == 0x7F) && !(keep_line_ends && line_end);
        // U+0080 to U+009F are controls too, written as C2 80 to C2 9F; the two bytes become a
        // single "?".
        bool c1 = length == 2 && lead == 0xC2 && from[at + 1] < 0xA0;
        if (length == 0 || control || c1)
            shown.push_back('?');
        else
            shown.append(bytes + at, length);
        // A broken byte measures 0, so the step of 1 keeps the loop moving.
        at += length == 0 ? 1 : length;
    }
    return shown;
}

// Three bytes are the longest form written, enough for every entry of the table. U+00E9 becomes C3
// A9.
void append_utf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

void append_cp437_utf8(std::string& out, uint8_t character) {
    append_utf8(out, CP437_CODE_POINTS[character]);
}

// The limits must stay those of append_utf8, or the length would differ from what
// append_cp437_utf8 writes.
size_t cp437_utf8_length(uint8_t character) {
    char32_t point = CP437_CODE_POINTS[character];
    return point < 0x80 ? 1 : point < 0x800 ? 2 : 3;
}

// True for 00, 20 and FF, the three codes whose entry is U+0020.
bool cp437_is_blank(uint8_t character) {
    return CP437_CODE_POINTS[character] == 0x20;
}

// Control codes become their glyphs as well: a 0A byte comes out as U+25D9, not as a line end.
std::string cp437_text_to_utf8(const std::string& text) {
    std::string out;
    for (char c : text)
        append_cp437_utf8(out, static_cast<uint8_t>(c));
    return out;
}
