// make_help_images COLOUR.txt MONOCHROME.txt OUTPUT.cpp
//
// Builds the stored help screens from their pictures. A picture is
// colour-code text written in UTF-8, one line per screen row; each character
// stands for its CP437 glyph. It is drawn on the emulated 80 x 25 screen by
// the colour-code renderer (the colour picture in colour, the monochrome one
// with every cell in attribute 7), the screen is packed into display-file
// records behind the display header, the image is scrambled, and both images
// are written as the C++ source of built_in_screens.
#include "colortext/color_text.h"
#include "display/display_file.h"
#include "display/help_images.h"
#include "display/help_screen.h"
#include "display/record_packer.h"
#include "platform/machine.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t PICTURE_ROWS = 25;
constexpr size_t PICTURE_COLUMNS = 80;
constexpr uint8_t HELP_TEXT_ATTRIBUTE = 15;

// Unicode code points of the CP437 glyphs 0x80 to 0xFF.
constexpr char32_t CP437_UPPER_HALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode code points of the CP437 glyphs 0x01 to 0x1F; 0x0A and 0x0D are
// left out (0), since the renderer could take them for a line end.
constexpr char32_t CP437_LOW_GLYPHS[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0,
    0x2642, 0x2640, 0,      0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Ends the generator with a message on the error output.
[[noreturn]] void fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "make_help_images: %s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

// The CP437 byte of a code point; -1 when the code page has no such glyph.
int cp437_byte(char32_t code_point) {
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<int>(code_point);
    if (code_point == 0x2302) return 0x7F;
    for (int i = 0; i < 128; ++i)
        if (CP437_UPPER_HALF[i] == code_point) return 0x80 + i;
    for (int i = 1; i < 32; ++i)
        if (CP437_LOW_GLYPHS[i] != 0 && CP437_LOW_GLYPHS[i] == code_point) return i;
    return -1;
}

// Decodes one UTF-8 sequence at `at`; moves `at` past it.
char32_t decode_utf8(const std::string& text, size_t& at, const std::string& where) {
    auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) fail(where, "not UTF-8");
    char32_t code_point = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            fail(where, "not UTF-8");
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return code_point;
}

// Counts the cells one CP437 line draws: colour codes draw none.
size_t drawn_cells(const std::string& line) {
    size_t cells = 0;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == '@' && at + 3 < line.size() && line[at + 3] == '@') {
            at += 4;
        } else {
            ++cells;
            ++at;
        }
    }
    return cells;
}

// Reads a picture and gives it as CP437 colour-code text with CR LF line ends.
std::string read_picture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read");
    std::ostringstream all;
    all << in.rdbuf();
    std::string utf8 = all.str();

    std::string text;
    std::string line;
    size_t line_number = 1;
    for (size_t at = 0; at < utf8.size();) {
        std::string where = path + ":" + std::to_string(line_number);
        if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') ++at;
        if (utf8[at] == '\n') {
            ++at;
            if (drawn_cells(line) > PICTURE_COLUMNS) fail(where, "line wider than the screen");
            text += line + "\r\n";
            line.clear();
            ++line_number;
            continue;
        }
        int byte = cp437_byte(decode_utf8(utf8, at, where));
        if (byte < 0) fail(where, "a character that code page 437 does not have");
        line.push_back(static_cast<char>(byte));
    }
    if (!line.empty()) text += line;
    if (line_number - 1 > PICTURE_ROWS || (line_number - 1 == PICTURE_ROWS && !line.empty()))
        fail(path, "more lines than the screen has rows");
    if (text.size() > 32767) fail(path, "too long for the colour-code renderer");
    return text;
}

// Draws a picture as help mode finds the screen and gives its stored image.
std::vector<uint8_t> make_stored_image(const std::string& path, bool colour_flag) {
    std::string text = read_picture(path);
    reset_machine();
    set_text_attribute(HELP_TEXT_ATTRIBUTE);
    clear_screen();
    render_color_text(reinterpret_cast<const uint8_t*>(text.data()), colour_flag,
                      static_cast<int16_t>(text.size()), text.size());

    std::vector<uint8_t> image(DISPLAY_HEADER, DISPLAY_HEADER + DISPLAY_HEADER_BYTES);
    std::vector<uint8_t> records = pack_display_records(screen_buffer(), screen_cells());
    image.insert(image.end(), records.begin(), records.end());
    if (image.size() > 0xFFFF) fail(path, "image longer than 65535 bytes");
    // The scrambling is its own inverse.
    unscramble_screen(image.data(), static_cast<uint16_t>(image.size()));
    return image;
}

// Writes the C++ source that holds both stored images.
void write_source(const std::string& path, const std::vector<uint8_t>& colour,
                  const std::vector<uint8_t>& monochrome) {
    std::ostringstream out;
    out << "// Generated by make_help_images from help_colour.txt and help_monochrome.txt.\n"
           "// Do not edit: change the pictures and rebuild.\n"
           "#include \"display/help_images.h\"\n\n"
           "const uint16_t colour_screen_bytes = "
        << colour.size() << ";\nconst uint16_t monochrome_screen_bytes = " << monochrome.size()
        << ";\n\nuint8_t built_in_screens[] = {";
    std::vector<uint8_t> both(colour);
    both.insert(both.end(), monochrome.begin(), monochrome.end());
    char hex[8];
    for (size_t i = 0; i < both.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02X,", both[i]);
        out << (i % 16 == 0 ? "\n    " : " ") << hex;
    }
    out << "\n};\n";

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) fail(path, "cannot be written");
}

} // namespace

// Reads both pictures and writes the source of the stored images.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_help_images COLOUR.txt MONOCHROME.txt OUTPUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> colour = make_stored_image(argv[1], true);
    std::vector<uint8_t> monochrome = make_stored_image(argv[2], false);
    write_source(argv[3], colour, monochrome);
    return 0;
}
