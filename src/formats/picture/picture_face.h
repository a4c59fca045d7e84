// How the cells of a picture become pixels in images and pages: the PC's
// font, the width of its cells, the aspect of the screen and a scale. The
// command line's options fill it; so may what a file says of itself (a SAUCE
// record's font name and flags), with the options winning.
#pragma once

#include "formats/picture/code_page_glyphs.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The faces of the PC's text modes, by SAUCE's font names.
enum class FaceFont {
    VGA,   // "IBM VGA": 8 x 16 (9 x 16 in 9-dot cells), 400 scan lines
    VGA50, // "IBM VGA50": 8 x 8 for 50 rows, 400 scan lines
    EGA,   // "IBM EGA": 8 x 14, 350 scan lines
    EGA43, // "IBM EGA43": 8 x 8 for 43 rows, 350 scan lines
};

// How a picture is drawn in pixels.
struct PictureFace {
    FaceFont font = FaceFont::VGA;
    bool nine_dots = false;  // 9-dot cells: the VGA's 720 x 400 text mode
    bool dos_aspect = false; // the picture stretched to the 4:3 screen the PC showed
    size_t scale = 1;        // every pixel as scale x scale pixels (1 to 4)
    bool embed_font = false; // an HTML page carries its font
    // The code page of the glyphs and of the characters of text and pages:
    // nullptr for CP437, else one of CODE_PAGES.
    const CodePage* code_page = nullptr;
};

constexpr size_t MOST_FACE_SCALE = 4;

// How a font name fits the faces: one of them (in CP437 or in a code page
// of CODE_PAGES), one of them in a code page that has no glyphs here (drawn
// in 437), or none.
enum class FontNameFit { KNOWN, OTHER_CODE_PAGE, UNKNOWN };

// Reads a font name as SAUCE records write it ("IBM VGA", "IBM VGA50",
// "IBM EGA", "IBM EGA43", each perhaps with a code page after a space, such
// as "IBM VGA 437", "IBM EGA 850" or "IBM VGA MIK"), in any letter case and with blanks or
// zero bytes after it; an empty name is the VGA's. Sets `font` unless the
// name is unknown, and `code_page`, where given, to the code page whose
// glyphs the face draws (nullptr for CP437).
FontNameFit read_font_name(const std::string& name, FaceFont& font,
                           const CodePage** code_page = nullptr);
// A code page of CODE_PAGES by its name ("850", "MIK"); nullptr when there
// is none.
const CodePage* find_code_page(const std::string& name);
// A ROM font's glyphs in a code page; nullptr where the code page has none.
const RomFont* find_code_page_font(const CodePage& code_page, const RomFont& rom_font);
// The rows of the text mode of a face's font: 25, 50 with IBM VGA50, 43 with
// IBM EGA43.
size_t face_screen_rows(FaceFont font);
// The font names of the faces, for a message: "IBM VGA, IBM VGA50, IBM EGA or IBM EGA43".
std::string list_font_names();
// The ROM font whose glyphs a face draws: in 9-dot cells the VGA's own
// 9 x 16 glyphs, for the other faces their 8-dot glyphs.
// These give the HTML page's font; a face in another code page draws its
// pixels with that code page's glyphs (choose_glyph_font).
const RomFont& choose_rom_font(const PictureFace& face);
// The glyphs that a face's pixels are drawn with: its ROM font in its code
// page (the VGA's own 9 x 16 glyphs in 9-dot cells here too), else in CP437.
const RomFont& choose_glyph_font(const PictureFace& face);
// The Unicode character that a cell's character shows in a code page
// (nullptr: CP437).
char32_t find_shown_code_point(uint8_t character, const CodePage* code_page);
// Appends the UTF-8 of the character that a cell's character shows in a
// code page (nullptr: CP437).
void append_shown_utf8(std::string& out, uint8_t character, const CodePage* code_page);
// The width of a cell in pixels before the scale: 8, or 9 in 9-dot cells.
size_t face_cell_width(const PictureFace& face);
// The height of a cell in pixels before the aspect and the scale.
size_t face_cell_height(const PictureFace& face);
// One pixel row of a glyph (`bits`, the leftmost pixel in bit 15, from a
// font `font_width` pixels wide) in a cell of the face. A 9-dot cell of an
// 8-dot font repeats the eighth column in the ninth for the line-drawing
// characters C0 to DF and leaves it blank for the others, as the VGA draws
// it; an 8-dot cell leaves a ninth column out.
inline uint16_t fit_glyph_row(uint16_t bits, size_t font_width, const PictureFace& face,
                              uint8_t character) {
    if (!face.nine_dots) return static_cast<uint16_t>(bits & 0xFF00);
    if (font_width >= 9) return static_cast<uint16_t>(bits & 0xFF80);
    bool line_drawing = character >= 0xC0 && character <= 0xDF;
    bits &= 0xFF00;
    return line_drawing && (bits & 0x0100) != 0 ? static_cast<uint16_t>(bits | 0x0080) : bits;
}

// The DOS aspect as a stretch of pixel rows: `rows` pixel rows are shown as
// rows x numerator / denominator (rounded up). The PC's 80-column screen
// filled a 4:3 tube whatever its scan lines: 640 x 400 was shown as
// 640 x 480 (6/5), 720 x 400 as 720 x 540 (27/20), the EGA's 640 x 350 as
// 640 x 480 (48/35). Square pixels are 1/1.
struct RowStretch {
    size_t numerator = 1;
    size_t denominator = 1;
};
RowStretch choose_row_stretch(const PictureFace& face);
// The pixel rows that a picture's first `rows` pixel rows take once
// stretched: shown row r shows pixel row r x denominator / numerator
// (rounded down), so pixel row p is shown from stretch_rows(p) on, and the
// rows that are shown twice are spread evenly (every fifth of 6/5).
size_t stretch_rows(size_t rows, RowStretch stretch);
