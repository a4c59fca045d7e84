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
#include "help/record_packer.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/pc_text.h"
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
constexpr uint8_t HELP_TEXT_ATTRIBUTE = BRIGHT_WHITE_ATTRIBUTE;

// Ends the generator with a message on the error output.
[[noreturn]] void fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "make_help_images: %s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

// The CP437 byte of a code point; -1 when the code page has no such glyph.
// The glyphs of LF and CR are refused, since the renderer could take them for
// a line end; the blank is the space, and the no-break space is 0xFF.
int cp437_byte(char32_t code_point) {
    if (code_point == 0x20) return 0x20;
    if (code_point == 0xA0) return 0xFF;
    for (int c = 0; c < 256; ++c) {
        if (c == LINE_FEED || c == CARRIAGE_RETURN) continue;
        if (cp437_code_point(static_cast<uint8_t>(c)) == code_point) return c;
    }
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
