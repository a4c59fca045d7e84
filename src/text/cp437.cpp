// Code page 437 as Unicode, and its UTF-8 form.
#include "text/cp437.h"

namespace {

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
    return CP437_CODE_POINTS[character];
}

int cp437_character(char32_t point, bool controls) {
    if (point == 0x20) return 0x20;
    if (point == 0xA0) return 0xFF;
    for (int c = 0; c < 256; ++c) {
        if (!controls && (c == 0x0A || c == 0x0D)) continue;
        if (CP437_CODE_POINTS[c] == point) return c;
    }
    return -1;
}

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
    uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || length > n || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((bytes[k] & 0xC0) != 0x80) return 0;
    return length;
}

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
    char32_t point = bytes[0] & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        point = (point << 6) | (bytes[k] & 0x3F);
    return point;
}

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

namespace {

// What a character of more than one byte says about a text that is valid
// UTF-8. A text in CP437 whose high bytes happen to form UTF-8 decodes to
// characters of its own: two glyphs (a box or block piece, then a shade, a
// box piece or an accented letter) give one of U+0080 to U+07FF, which are
// mostly C1 controls, IPA, combining marks, Hebrew, Arabic and NKo, or an
// accented Latin letter standing between box pieces rather than in a word.
enum class Utf8Sign {
    ART,      // box drawing, blocks, shapes, arrows, punctuation, symbols, emoji
    LATIN,    // an accented Latin letter
    SCRIPT,   // a letter of another script, Greek, Cyrillic or CJK among them
    NEUTRAL,  // a sign that says nothing either way: the no-break space, ©, °
    UNLIKELY, // a character that a text in UTF-8 hardly holds
};

// How a character of more than one byte counts; `script` tells the letters
// of one script from those of another.
Utf8Sign classify_utf8_character(char32_t point, uint32_t& script) {
    script = point >> 7;                         // by blocks of 128 by default
    if (point < 0xA0) return Utf8Sign::UNLIKELY; // C1 controls
    if (point < 0xC0 || point == 0xD7 || point == 0xF7) return Utf8Sign::NEUTRAL;
    if (point < 0x250 || (point >= 0x1E00 && point < 0x1F00)) return Utf8Sign::LATIN;
    if (point < 0x2B0) return Utf8Sign::UNLIKELY; // IPA
    if (point < 0x300) return Utf8Sign::NEUTRAL;  // modifier letters
    if (point < 0x370) return Utf8Sign::UNLIKELY; // combining marks
    if (point < 0x400 || (point >= 0x1F00 && point < 0x2000)) {
        script = 0x370; // Greek
        return Utf8Sign::SCRIPT;
    }
    if (point < 0x530) {
        script = 0x400; // Cyrillic
        return Utf8Sign::SCRIPT;
    }
    if (point < 0x900) return Utf8Sign::UNLIKELY; // Armenian, Hebrew, Arabic, Syriac, NKo
    if (point < 0x2000) return Utf8Sign::SCRIPT;  // the scripts of India and Asia
    if (point < 0x2010) return Utf8Sign::NEUTRAL; // spaces and marks
    if (point < 0x2C00) return Utf8Sign::ART;
    if (point >= 0x2E00 && point < 0x2E80) return Utf8Sign::NEUTRAL; // punctuation
    if ((point >= 0x2E80 && point < 0xA000) || (point >= 0xAC00 && point < 0xD7B0) ||
        (point >= 0xF900 && point < 0xFB00) || (point >= 0xFF00 && point < 0xFFF0) ||
        (point >= 0x20000 && point < 0x40000)) {
        script = 0x3000; // CJK
        return point < 0x3040 ? Utf8Sign::NEUTRAL : Utf8Sign::SCRIPT;
    }
    if ((point >= 0xFE00 && point < 0xFE10) || point == 0xFEFF) return Utf8Sign::NEUTRAL;
    if (point >= 0x1F000 && point < 0x1FC00) return Utf8Sign::ART;
    return Utf8Sign::UNLIKELY;
}

// Whether a byte is an ASCII letter.
bool is_ascii_letter(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// How the character at `at` of a valid UTF-8 text stands in a word.
enum class WordPart {
    OTHER,
    ASCII_LETTER,
    LATIN_LETTER,   // an accented letter whose bytes are CP437's lead and letter
    BOX_LIKE_LATIN, // one whose last byte is a CP437 box piece or shade (B0 to BF)
};

// The part of a word that the character at `at` is.
WordPart find_word_part(const std::string& text, size_t at) {
    if (at >= text.size()) return WordPart::OTHER;
    auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return is_ascii_letter(lead) ? WordPart::ASCII_LETTER : WordPart::OTHER;
    size_t after = at;
    char32_t point = take_utf8(text, after);
    uint32_t script = 0;
    if (classify_utf8_character(point, script) != Utf8Sign::LATIN) return WordPart::OTHER;
    if (point >= 0x800 || static_cast<uint8_t>(text[at + 1]) < 0xB0) return WordPart::LATIN_LETTER;
    return WordPart::BOX_LIKE_LATIN;
}

// Whether an accented Latin letter counts as one of a word: after an ASCII
// letter or a letter that counted. A CP437 box piece or shade as its last
// byte makes it a piece of a box as often: of U+0100 and above (after a
// CP437 ─, ┼, ╞ ...) it never counts, of Latin-1 (after a CP437 ├) only
// before a letter.
bool counts_as_latin_letter(const std::string& text, size_t first, size_t after,
                            bool after_letter) {
    if (!after_letter) return false;
    WordPart part = find_word_part(text, first);
    if (part == WordPart::LATIN_LETTER) return true;
    if (static_cast<uint8_t>(text[first]) != 0xC3) return false;
    WordPart next = find_word_part(text, after);
    return next == WordPart::ASCII_LETTER || next == WordPart::LATIN_LETTER;
}

} // namespace

bool looks_like_utf8_text(const uint8_t* text, size_t n) {
    if (!holds_utf8_text(text, n)) return false;
    if (measure_byte_order_mark(text, n) > 0) return true;
    std::string bytes(reinterpret_cast<const char*>(text), n);
    bool art = false;
    size_t latin_in_words = 0;
    size_t long_letters = 0;   // letters of three bytes or more, of one script
    uint32_t other_script = 0; // 0: none yet
    bool after_letter = false; // the character before was a letter of a word
    for (size_t at = 0; at < n;) {
        size_t first = at;
        char32_t point = take_utf8(bytes, at);
        if (point < 0x80) {
            after_letter = is_ascii_letter(static_cast<uint8_t>(point));
            continue;
        }
        uint32_t script = 0;
        Utf8Sign sign = classify_utf8_character(point, script);
        bool letter = false;
        switch (sign) {
        case Utf8Sign::UNLIKELY:
            return false;
        case Utf8Sign::ART:
            art = true;
            break;
        case Utf8Sign::LATIN:
            letter = counts_as_latin_letter(bytes, first, at, after_letter);
            latin_in_words += letter ? 1 : 0;
            break;
        case Utf8Sign::SCRIPT:
            if (other_script != 0 && other_script != script) return false; // a mix
            other_script = script;
            if (point >= 0x800) ++long_letters;
            break;
        case Utf8Sign::NEUTRAL:
            break;
        }
        after_letter = letter;
    }
    return art || latin_in_words >= 2 || long_letters >= 3;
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
        bool c1 = length == 2 && lead == 0xC2 && from[at + 1] < 0xA0;
        if (length == 0 || control || c1)
            shown.push_back('?');
        else
            shown.append(bytes + at, length);
        at += length == 0 ? 1 : length;
    }
    return shown;
}

char* put_utf8(char* out, char32_t point) {
    if (point < 0x80) {
        *out++ = static_cast<char>(point);
    } else if (point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (point >> 6));
        *out++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (point >> 12));
        *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

void append_utf8(std::string& out, char32_t point) {
    char bytes[3];
    out.append(bytes, static_cast<size_t>(put_utf8(bytes, point) - bytes));
}

void append_cp437_utf8(std::string& out, uint8_t character) {
    append_utf8(out, CP437_CODE_POINTS[character]);
}

size_t cp437_utf8_length(uint8_t character) {
    char32_t point = CP437_CODE_POINTS[character];
    return point < 0x80 ? 1 : point < 0x800 ? 2 : 3;
}

bool cp437_is_blank(uint8_t character) {
    return CP437_CODE_POINTS[character] == 0x20;
}

std::string cp437_text_to_utf8(const std::string& text) {
    std::string out;
    for (char c : text)
        append_cp437_utf8(out, static_cast<uint8_t>(c));
    return out;
}

size_t measure_byte_order_mark(const uint8_t* text, size_t n) {
    return n >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
}
