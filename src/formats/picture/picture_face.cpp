// The faces of the PC's text modes and how their cells become pixels.
#include "formats/picture/picture_face.h"

#include "text/cp437.h"

#include <cctype>

namespace {

// A face by its font name, and the scan lines and rows of its text mode.
struct FaceRow {
    const char* name;
    FaceFont font;
    size_t scan_lines;
    size_t screen_rows;
};

constexpr FaceRow FACES[] = {
    {"IBM VGA", FaceFont::VGA, 400, 25},
    {"IBM VGA50", FaceFont::VGA50, 400, 50},
    {"IBM EGA", FaceFont::EGA, 350, 25},
    {"IBM EGA43", FaceFont::EGA43, 350, 43},
};

constexpr size_t SCREEN_COLUMNS = 80;

// The row of a face.
const FaceRow& find_face(FaceFont font) {
    for (const FaceRow& row : FACES)
        if (row.font == font) return row;
    return FACES[0];
}

// Whether a text is a name in any letter case.
bool same_name(const std::string& text, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i)
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(name[i]))
            return false;
    return i == text.size();
}

// Whether a text is a code page as SAUCE's font names write it: a number
// (digits alone) or one of the letter names of the code pages of Eastern
// Europe (Kamenicky, Mazovia, MIK).
bool is_code_page(const std::string& text) {
    if (same_name(text, "KAM") || same_name(text, "MAZ") || same_name(text, "MIK")) return true;
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A code page's name as CODE_PAGES writes it: upper case, a number without
// leading zeros.
std::string normalise_code_page(const std::string& text) {
    std::string name;
    for (char c : text)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t digits = name.find_first_not_of('0');
    if (name[0] == '0') name.erase(0, digits == std::string::npos ? name.size() - 1 : digits);
    return name;
}

} // namespace

FontNameFit read_font_name(const std::string& name, FaceFont& font, const CodePage** code_page) {
    if (code_page != nullptr) *code_page = nullptr;
    std::string text = name;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    if (text.empty()) {
        font = FaceFont::VGA;
        return FontNameFit::KNOWN;
    }
    std::string number;
    size_t space = text.rfind(' ');
    if (space != std::string::npos && is_code_page(text.substr(space + 1))) {
        number = text.substr(space + 1);
        text.resize(space);
    }
    for (const FaceRow& row : FACES) {
        if (!same_name(text, row.name)) continue;
        font = row.font;
        std::string page_name = normalise_code_page(number);
        if (number.empty() || page_name == "437") return FontNameFit::KNOWN;
        const CodePage* page = find_code_page(page_name);
        if (page == nullptr) return FontNameFit::OTHER_CODE_PAGE;
        if (code_page != nullptr) *code_page = page;
        return FontNameFit::KNOWN;
    }
    return FontNameFit::UNKNOWN;
}

const CodePage* find_code_page(const std::string& name) {
    for (size_t i = 0; i < CODE_PAGE_COUNT; ++i)
        if (name == CODE_PAGES[i].name) return &CODE_PAGES[i];
    return nullptr;
}

const RomFont* find_code_page_font(const CodePage& code_page, const RomFont& rom_font) {
    for (size_t i = 0; i < code_page.font_count; ++i)
        if (code_page.fonts[i].rom_font == &rom_font) return code_page.fonts[i].glyphs;
    return nullptr;
}

size_t face_screen_rows(FaceFont font) {
    return find_face(font).screen_rows;
}

std::string list_font_names() {
    std::string names;
    constexpr size_t count = sizeof FACES / sizeof FACES[0];
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += FACES[i].name;
    }
    return names;
}

const RomFont& choose_rom_font(const PictureFace& face) {
    switch (face.font) {
    case FaceFont::VGA:
        return face.nine_dots ? VGA9_FONT : VGA8_FONT;
    case FaceFont::EGA:
        return EGA8_FONT;
    case FaceFont::VGA50:
    case FaceFont::EGA43:
        return CGA_FONT;
    }
    return VGA8_FONT;
}

const RomFont& choose_glyph_font(const PictureFace& face) {
    const RomFont& rom_font = choose_rom_font(face);
    const RomFont* font =
        face.code_page != nullptr ? find_code_page_font(*face.code_page, rom_font) : nullptr;
    return font != nullptr ? *font : rom_font;
}

char32_t find_shown_code_point(uint8_t character, const CodePage* code_page) {
    return code_page != nullptr ? code_page->code_points[character] : cp437_code_point(character);
}

void append_shown_utf8(std::string& out, uint8_t character, const CodePage* code_page) {
    append_utf8(out, find_shown_code_point(character, code_page));
}

size_t face_cell_width(const PictureFace& face) {
    return face.nine_dots ? 9 : 8;
}

size_t face_cell_height(const PictureFace& face) {
    return choose_rom_font(face).height_pixels;
}

RowStretch choose_row_stretch(const PictureFace& face) {
    if (!face.dos_aspect) return RowStretch{};
    // The 4:3 screen's height for the screen's width, over its scan lines.
    size_t shown = 3 * SCREEN_COLUMNS * face_cell_width(face) / 4;
    size_t lines = find_face(face.font).scan_lines;
    size_t a = shown;
    size_t b = lines;
    while (b != 0) {
        size_t r = a % b;
        a = b;
        b = r;
    }
    return RowStretch{shown / a, lines / a};
}

size_t stretch_rows(size_t rows, RowStretch stretch) {
    return (rows * stretch.numerator + stretch.denominator - 1) / stretch.denominator;
}
