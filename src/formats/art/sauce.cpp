// SAUCE records: found at the end of a file's bytes, read field by field,
// and checked against the file they stand in.
#include "formats/art/sauce.h"

#include "text/cp437.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The title begins right after these seven characters. spells takes the length from strlen, so the
// literal's closing zero is not looked for in the file.
constexpr char SAUCE_ID[] = "SAUCE00";
constexpr char COMMENT_ID[] = "COMNT";
// Must equal the length of COMMENT_ID without its closing zero: spells measures the string itself,
// but read_comments steps over it by this count.
constexpr size_t COMMENT_ID_BYTES = 5;

// Field offsets within the record.
constexpr size_t TITLE_AT = 7;
// From the title to the date, each offset plus its length gives the next field's offset: 7 + 35 =
// 42, 42 + 20 = 62, 62 + 20 = 82, 82 + 8 = 90. The font, at 106 + 22, ends exactly at the record's
// 128 bytes.
constexpr size_t TITLE_BYTES = 35;
constexpr size_t AUTHOR_AT = 42;
constexpr size_t NAME_BYTES = 20; // author and group
constexpr size_t GROUP_AT = 62;
constexpr size_t DATE_AT = 82;
constexpr size_t DATE_BYTES = 8;
constexpr size_t FILE_SIZE_AT = 90;
constexpr size_t DATA_TYPE_AT = 94;
constexpr size_t FILE_TYPE_AT = 95;
constexpr size_t TYPE_INFO_AT = 96;
constexpr size_t COMMENTS_AT = 104;
constexpr size_t FLAGS_AT = 105;
constexpr size_t FONT_AT = 106;
constexpr size_t FONT_BYTES = 22;

constexpr uint8_t CHARACTER_DATA = SAUCE_CHARACTER_DATA;
constexpr uint8_t BINARY_TEXT_DATA = SAUCE_BINARY_TEXT_DATA;
constexpr uint8_t XBIN_DATA = 6;
// Also the last index of the table in name_character_file_type, so a name added there needs a new
// limit here; check_fields notes character file types above it.
constexpr uint8_t LAST_CHARACTER_FILE_TYPE = 8;

// A text field without the blanks and zero bytes that pad it.
std::string take_text_field(const uint8_t* record, size_t at, size_t bytes) {
    // Cuts from the end only, so blanks before or inside the text stay, and a field that is all
    // padding gives an empty string.
    size_t end = bytes;
    while (end > 0 && (record[at + end - 1] == ' ' || record[at + end - 1] == 0))
        --end;
    // The length is passed along because a field filled to its last byte has no closing zero.
    return std::string(reinterpret_cast<const char*>(record + at), end);
}

// A little-endian number of two or four bytes.
uint32_t take_number(const uint8_t* record, size_t at, size_t bytes) {
    uint32_t value = 0;
    // Goes from the highest byte down; testing before the decrement lets the unsigned index reach
    // 0 without wrapping. The bytes 34 12 give 0x12, then 0x1234.
    for (size_t i = bytes; i-- > 0;)
        value = value << 8 | record[at + i];
    return value;
}

// Whether a date field is eight digits.
bool is_date(const std::string& date) {
    // The field arrives trimmed, so a date padded with blanks at its end is shorter than eight and
    // fails here.
    if (date.size() != DATE_BYTES) return false;
    for (char c : date)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether the bytes at a place of the file spell an identifier.
bool spells(const uint8_t* bytes, size_t n, size_t at, const char* id) {
    size_t length = std::strlen(id);
    // The length is tested first, so memcmp reads no byte past n.
    return at + length <= n && std::memcmp(bytes + at, id, length) == 0;
}

} // namespace

std::string sauce_text_as_utf8(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and pass
        // for control characters.
        auto character = static_cast<uint8_t>(c);
        if (character < 0x20 || character == 0x7F)
            out.push_back('?');
        else
            append_cp437_utf8(out, character);
    }
    return out;
}

namespace {

// A CP437 text as UTF-8, control characters shown as '?'.
std::string as_utf8(const std::string& text) {
    return sauce_text_as_utf8(text);
}

// The name of a data type.
const char* name_data_type(uint8_t type) {
    switch (type) {
    case 0:
        return "none";
    case CHARACTER_DATA:
        return "character";
    case 2:
        return "bitmap";
    case 3:
        return "vector";
    case 4:
        return "audio";
    case BINARY_TEXT_DATA:
        return "binary text";
    case XBIN_DATA:
        return "XBin";
    case 7:
        return "archive";
    case 8:
        return "executable";
    default:
        return "unknown";
    }
}

// The name of a file type of character data.
const char* name_character_file_type(uint8_t type) {
    static constexpr const char* NAMES[] = {"ASCII", "ANSI",    "ANSI animation",
                                            "RIP",   "PCBoard", "Avatar",
                                            "HTML",  "source",  "TundraDraw"};
    // The limit is tested before the table is indexed, as the type is a raw byte of the file.
    return type <= LAST_CHARACTER_FILE_TYPE ? NAMES[type] : "unknown";
}

// Reads the comment block before the record, when it is whole; gives where
// the art ends.
size_t read_comments(const uint8_t* bytes, size_t n, size_t record_at, SauceRecord& record) {
    if (record.comment_count == 0) return record_at;
    // Two comments make a block of 5 + 64 * 2 = 133 bytes; the most that a one-byte count can ask
    // for is 5 + 64 * 255 = 16325.
    size_t block = COMMENT_ID_BYTES + SAUCE_COMMENT_LINE_BYTES * record.comment_count;
    // A block longer than what precedes the record is refused first, since the unsigned record_at
    // - block would wrap. On refusal the art runs right up to the record.
    if (block > record_at || !spells(bytes, n, record_at - block, COMMENT_ID)) {
        record.faults.push_back("comments: " + std::to_string(record.comment_count) +
                                ", but no comment block stands before the record");
        return record_at;
    }
    size_t at = record_at - block + COMMENT_ID_BYTES;
    for (size_t line = 0; line < record.comment_count; ++line, at += SAUCE_COMMENT_LINE_BYTES) {
        size_t end = at + SAUCE_COMMENT_LINE_BYTES;
        if (end > n) break;
        std::string text(reinterpret_cast<const char*>(bytes + at), SAUCE_COMMENT_LINE_BYTES);
        // An all-blank line stays in the list as an empty string, so the lines keep their number
        // and order.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        record.comments.push_back(text);
    }
    return record_at - block;
}

// Notes the fields that do not fit the file or the format.
void check_fields(SauceRecord& record, size_t record_at) {
    // The checks only add notes; a field keeps the value read. An empty date counts as not given,
    // and the ranges of month and day are left to format_sauce_date.
    if (!record.date.empty() && !is_date(record.date))
        record.faults.push_back("date: \"" + as_utf8(record.date) + "\" is not CCYYMMDD");
    // An upper bound only, with any comment block counted in: in a file of 1000 bytes the record
    // stands at 872, so a size of 873 is noted, while 872 or 0 is not.
    if (record.file_size > record_at)
        record.faults.push_back("file size: " + std::to_string(record.file_size) +
                                ", more than the " + std::to_string(record_at) +
                                " bytes before the record");
    if (record.data_type == CHARACTER_DATA && record.file_type > LAST_CHARACTER_FILE_TYPE)
        record.faults.push_back("file type: " + std::to_string(record.file_type) +
                                " is none of character data");
    // The width is twice the file type, so 0 would mean no columns.
    if (record.data_type == BINARY_TEXT_DATA && record.file_type == 0)
        record.faults.push_back("file type: 0 gives binary text no width");
    // 6 + 2 = 8, the highest type that name_data_type knows.
    if (record.data_type > XBIN_DATA + 2)
        record.faults.push_back("data type: " + std::to_string(record.data_type) + " is none");
}

} // namespace

SauceRecord read_sauce(const uint8_t* bytes, size_t n, size_t file_bytes) {
    SauceRecord record;
    // Set before the early returns, so that a file without a record counts wholly as art.
    record.art_bytes = n;
    if (file_bytes < SAUCE_RECORD_BYTES) return record;
    size_t record_at = file_bytes - SAUCE_RECORD_BYTES;
    // Once this passes, n is at least record_at + 7, so n - record_at below cannot wrap.
    if (!spells(bytes, n, record_at, SAUCE_ID)) return record;
    // A zero-filled copy lets the fields be read at fixed offsets even when n cuts the record
    // short: with 126 of its 128 bytes there, the font's last two bytes are zeros and are trimmed
    // as padding.
    uint8_t fields[SAUCE_RECORD_BYTES] = {};
    std::memcpy(fields, bytes + record_at, std::min(SAUCE_RECORD_BYTES, n - record_at));
    record.present = true;
    record.title = take_text_field(fields, TITLE_AT, TITLE_BYTES);
    record.author = take_text_field(fields, AUTHOR_AT, NAME_BYTES);
    record.group = take_text_field(fields, GROUP_AT, NAME_BYTES);
    record.date = take_text_field(fields, DATE_AT, DATE_BYTES);
    record.file_size = take_number(fields, FILE_SIZE_AT, 4);
    record.data_type = fields[DATA_TYPE_AT];
    record.file_type = fields[FILE_TYPE_AT];
    for (size_t i = 0; i < 4; ++i)
        record.type_info[i] = static_cast<uint16_t>(take_number(fields, TYPE_INFO_AT + 2 * i, 2));
    record.comment_count = fields[COMMENTS_AT];
    record.flags = fields[FLAGS_AT];
    record.font = take_text_field(fields, FONT_AT, FONT_BYTES);
    // Needs comment_count, so it comes after the fields are read; its note, if it makes one,
    // stands first among the faults.
    record.art_bytes = read_comments(bytes, n, record_at, record);
    check_fields(record, record_at);
    return record;
}

bool sauce_asks_for_ice_colours(const SauceRecord& record) {
    return record.present && (record.flags & SAUCE_ICE_COLOURS_FLAG) != 0;
}

size_t sauce_character_columns(const SauceRecord& record) {
    // Other data types give 0 here, XBin too, although describe_sauce prints a width for it from
    // the same field.
    if (!record.present || record.data_type != SAUCE_CHARACTER_DATA) return 0;
    return record.type_info[0];
}

size_t sauce_letter_spacing(const SauceRecord& record) {
    constexpr uint8_t SPACING_BITS = 0x06;
    constexpr uint8_t EIGHT_DOTS = 0x02;
    constexpr uint8_t NINE_DOTS = 0x04;
    if (!record.present) return 0;
    // The two bits are compared together: flags of 0x05 leave 0x04 and give 9, while 0x06 matches
    // neither value and gives 0.
    uint8_t spacing = record.flags & SPACING_BITS;
    return spacing == EIGHT_DOTS ? 8 : spacing == NINE_DOTS ? 9 : 0;
}

SauceAspect sauce_aspect(const SauceRecord& record) {
    constexpr uint8_t ASPECT_BITS = 0x18;
    constexpr uint8_t DOS_ASPECT = 0x08;
    constexpr uint8_t SQUARE_PIXELS = 0x10;
    if (!record.present) return SauceAspect::UNSAID;
    // Flags of 0x0B leave 0x08, the DOS aspect; with both bits set, 0x18 matches neither value and
    // the aspect is UNSAID.
    uint8_t aspect = record.flags & ASPECT_BITS;
    return aspect == DOS_ASPECT      ? SauceAspect::DOS
           : aspect == SQUARE_PIXELS ? SauceAspect::SQUARE
                                     : SauceAspect::UNSAID;
}

bool sauce_means_cp437(const SauceRecord& record) {
    if (!record.present) return false;
    // Below, rfind with position 0 can match only at the start, so it tests for a prefix and not
    // for a name further in.
    const std::string& font = record.font;
    // The fonts of other machines, and a name that says UTF-8.
    for (const char* other : {"Amiga", "C64", "Atari"})
        if (font.rfind(other, 0) == 0) return false;
    if (font.find("UTF") != std::string::npos || font.find("utf") != std::string::npos)
        return false;
    // "IBM VGA 850", "IBM EGA43 866": a code page after the font's name.
    if (font.rfind("IBM ", 0) == 0) {
        // The search starts just past "IBM ". "IBM VGA 850" has its second blank at 7, leaving
        // "850", so the answer is false; "IBM VGA" has none and falls through to true.
        size_t second = font.find(' ', 4);
        if (second != std::string::npos) return font.substr(second + 1) == "437";
    }
    return true;
}

std::string format_sauce_date(const SauceRecord& record) {
    // Comes first because the substr and stoi calls below rely on eight digits.
    if (!is_date(record.date)) return "";
    int month = std::stoi(record.date.substr(4, 2));
    int day = std::stoi(record.date.substr(6, 2));
    // 19961301 has month 13 and gives an empty string; describe_sauce then prints the field as it
    // was written.
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    return record.date.substr(0, 4) + "-" + record.date.substr(4, 2) + "-" +
           record.date.substr(6, 2);
}

std::string describe_sauce(const SauceRecord& record) {
    if (!record.present) return "no SAUCE record\n";
    std::string text;
    // Each value must be free of line breaks to keep one field a line. The texts from the file
    // pass through as_utf8, which turns a line break into '?'.
    auto line = [&text](const char* field, const std::string& value) {
        text += field;
        text += ": ";
        text += value;
        text += '\n';
    };
    line("title", as_utf8(record.title));
    line("author", as_utf8(record.author));
    line("group", as_utf8(record.group));
    std::string date = format_sauce_date(record);
    line("date", date.empty() ? as_utf8(record.date) : date);
    line("data type",
         std::to_string(record.data_type) + " (" + name_data_type(record.data_type) + ")");
    std::string file_type = std::to_string(record.file_type);
    // The name is added for character data only, as the table holds names for no other data type.
    if (record.data_type == CHARACTER_DATA)
        file_type += std::string(" (") + name_character_file_type(record.file_type) + ")";
    line("file type", file_type);
    if (record.data_type == CHARACTER_DATA || record.data_type == XBIN_DATA) {
        line("width", std::to_string(record.type_info[0]));
        line("lines", std::to_string(record.type_info[1]));
    }
    // The product is an int, so the largest file type, 255, gives 510 and does not wrap at eight
    // bits.
    if (record.data_type == BINARY_TEXT_DATA && record.file_type != 0)
        line("width", std::to_string(2 * record.file_type));
    // The longest text, "0xFF (iCE colours)", takes 18 characters and a closing zero.
    char flags[48];
    std::snprintf(flags, sizeof flags, "0x%02X%s", record.flags,
                  (record.flags & SAUCE_ICE_COLOURS_FLAG) != 0 ? " (iCE colours)" : "");
    line("flags", flags);
    line("font", as_utf8(record.font));
    line("file size", std::to_string(record.file_size));
    // The count as the record gives it; when the block is not whole, no comment lines follow it
    // and a fault line tells why.
    line("comments", std::to_string(record.comment_count));
    for (const std::string& comment : record.comments)
        line("comment", as_utf8(comment));
    for (const std::string& fault : record.faults)
        line("ignored", fault);
    return text;
}
