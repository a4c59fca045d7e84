// HTML pages of a picture: a style sheet of the PC's sixteen colours, then
// the picture's rows in a <pre>, a span for each run of one attribute.
#include "formats/picture/html_page.h"

#include "pc/pc_text.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// The page before the picture: its head up to the title, then the style
// sheet's rules after the face's (see append_face_style).
constexpr const char PAGE_HEAD[] = "<!DOCTYPE html>\n"
                                   "<html lang=\"en\">\n"
                                   "<head>\n"
                                   "<meta charset=\"utf-8\">\n"
                                   "<title>";
constexpr const char PAGE_STYLE[] =
    ".blink { animation: vortanex-blink 0.53s steps(1, end) infinite; }\n"
    "@keyframes vortanex-blink { 50% { color: transparent; } }\n";
// A line end right after <pre> is not a row for a browser: it stands there
// so that a first row that is blank is kept.
constexpr const char PAGE_BODY[] = "</style>\n"
                                   "</head>\n"
                                   "<body>\n"
                                   "<pre class=\"vortanex\">\n";
constexpr const char PAGE_TAIL[] = "</pre>\n"
                                   "</body>\n"
                                   "</html>\n";
// The family of a font that a page carries.
constexpr const char EMBEDDED_FAMILY[] = "VORTANEX PC font";
// The fonts after the face's own, where it is not installed.
constexpr const char FALLBACK_FAMILIES[] =
    "\"Perfect DOS VGA 437\", \"DejaVu Sans Mono\", monospace";
// The notice of a font that a page carries.
constexpr const char FONT_NOTICE[] =
    "/* The font: %s, from the Ultimate Oldschool PC Font Pack by VileR\n"
    "   (https://int10h.org/oldschool-pc-fonts/), as the Debian package fonts-pc ships it,\n"
    "   under the Creative Commons Attribution-ShareAlike 4.0 International licence\n"
    "   (https://creativecommons.org/licenses/by-sa/4.0/). */\n";

// The entity that stands for a character HTML gives a meaning; null for
// any other character.
const char* html_entity(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return nullptr;
    }
}

// Appends text with the characters that HTML gives a meaning escaped.
void append_escaped(std::string& out, const std::string& text) {
    for (char c : text) {
        const char* entity = html_entity(c);
        if (entity != nullptr)
            out += entity;
        else
            out.push_back(c);
    }
}

// Appends one glyph as the page shows it, in the face's code page.
void append_glyph(std::string& out, uint8_t character, const CodePage* code_page) {
    const char* entity = html_entity(static_cast<char>(character));
    if (entity != nullptr)
        out += entity;
    else
        append_shown_utf8(out, character, code_page);
}

// Appends the colour classes of the sixteen colours.
void append_colour_classes(std::string& out, const PictureColours& colours) {
    for (int colour = 0; colour < 16; ++colour) {
        char rule[96];
        const RgbColour& rgb = colours.palette[colour];
        std::snprintf(rule, sizeof rule, ".f%d { color: #%02x%02x%02x; }\n", colour, rgb.red,
                      rgb.green, rgb.blue);
        out += rule;
        std::snprintf(rule, sizeof rule, ".b%d { background-color: #%02x%02x%02x; }\n", colour,
                      rgb.red, rgb.green, rgb.blue);
        out += rule;
    }
}

// Appends bytes in base64.
void append_base64(std::string& out, const unsigned char* bytes, size_t n) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t at = 0; at < n; at += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[at]) << 16;
        if (at + 1 < n) group |= static_cast<uint32_t>(bytes[at + 1]) << 8;
        if (at + 2 < n) group |= bytes[at + 2];
        out.push_back(DIGITS[group >> 18 & 63]);
        out.push_back(DIGITS[group >> 12 & 63]);
        out.push_back(at + 1 < n ? DIGITS[group >> 6 & 63] : '=');
        out.push_back(at + 2 < n ? DIGITS[group & 63] : '=');
    }
}

// Appends the rules of the face: the page without a margin in the
// picture's black, the font (carried in the page when asked for) at its
// own size times the scale, each row exactly a cell high and each run's
// background as high as its row, so that no seam shows, and the DOS aspect
// as a stretch of the picture.
void append_face_style(std::string& out, const PictureFace& face, const RgbColour& black) {
    const RomFont& font = choose_rom_font(face);
    char rule[512];
    if (face.embed_font) {
        std::snprintf(rule, sizeof rule, FONT_NOTICE, font.family);
        out += rule;
        out += "@font-face { font-family: \"";
        out += EMBEDDED_FAMILY;
        out += "\"; src: url(data:font/ttf;base64,";
        append_base64(out, font.file, font.file_bytes);
        out += ") format(\"truetype\"); }\n";
    }
    std::snprintf(rule, sizeof rule,
                  "html, body { margin: 0; padding: 0; background-color: #%02x%02x%02x; }\n",
                  black.red, black.green, black.blue);
    out += rule;
    size_t em = font.em_pixels * face.scale;
    size_t row = face_cell_height(face) * face.scale;
    std::snprintf(rule, sizeof rule,
                  "pre.vortanex { display: inline-block; margin: 0; padding: 0;"
                  " background-color: #%02x%02x%02x; color: #aaaaaa; font-family: %s%s%s\"%s\", %s;"
                  " font-size: %zupx; line-height: %zupx;",
                  black.red, black.green, black.blue, face.embed_font ? "\"" : "",
                  face.embed_font ? EMBEDDED_FAMILY : "", face.embed_font ? "\", " : "",
                  font.family, FALLBACK_FAMILIES, em, row);
    out += rule;
    RowStretch stretch = choose_row_stretch(face);
    if (stretch.numerator != stretch.denominator) {
        std::snprintf(rule, sizeof rule, " transform: scale(1, %.6g); transform-origin: 0 0;",
                      static_cast<double>(stretch.numerator) /
                          static_cast<double>(stretch.denominator));
        out += rule;
    }
    out += " }\n";
    std::snprintf(
        rule, sizeof rule,
        "pre.vortanex span { display: inline-block; height: %zupx; vertical-align: top; }\n", row);
    out += rule;
}

// Appends the start of a span for a pen: the classes of its attribute, and a
// style of its own colours of 24 bits over them.
void append_span_start(std::string& out, const CellPen& pen, bool ice_colours) {
    char start[96];
    auto attribute = static_cast<uint8_t>(pen.attribute);
    bool blink = !ice_colours && (attribute & BLINK_BIT) != 0;
    std::snprintf(start, sizeof start, "<span class=\"f%d b%d%s\"", attribute & FOREGROUND_MASK,
                  background_index(attribute, ice_colours), blink ? " blink" : "");
    out += start;
    if (pen.own != nullptr && (pen.own->has_foreground || pen.own->has_background)) {
        out += " style=\"";
        if (pen.own->has_foreground) {
            std::snprintf(start, sizeof start, "color: #%06x;", pack_colour(pen.own->foreground));
            out += start;
        }
        if (pen.own->has_background) {
            std::snprintf(start, sizeof start, "%sbackground-color: #%06x;",
                          pen.own->has_foreground ? " " : "", pack_colour(pen.own->background));
            out += start;
        }
        out += '"';
    }
    out += '>';
}

} // namespace

std::string encode_html(const ScreenView& picture, size_t rows, const PictureColours& colours,
                        const std::string& title, const PictureFace& face) {
    bool ice_colours = colours.ice_colours;
    std::string page = PAGE_HEAD;
    append_escaped(page, title);
    page += "</title>\n<style>\n";
    append_face_style(page, face, colours.palette[0]);
    page += PAGE_STYLE;
    append_colour_classes(page, colours);
    page += PAGE_BODY;
    rows = std::min(rows, picture.rows);
    for (size_t row = 0; row < rows; ++row) {
        size_t kept = count_kept_cells(picture, row, colours);
        CellPen in_span;
        for (size_t column = 0; column < kept; ++column) {
            size_t cell = row * picture.columns + column;
            Cell at = load_view_cell(picture, cell);
            CellPen pen = find_cell_pen(picture, cell, colours);
            // A blank shows only its background: it joins a span of that background.
            bool blank_fits = in_span.attribute != NO_PEN && cp437_is_blank(at.character) &&
                              same_background(in_span, pen, ice_colours);
            if (!same_cell_pen(in_span, pen) && !blank_fits) {
                if (in_span.attribute != NO_PEN) page += "</span>";
                append_span_start(page, pen, ice_colours);
                in_span = pen;
            }
            append_glyph(page, at.character, face.code_page);
        }
        if (in_span.attribute != NO_PEN) page += "</span>";
        page += '\n';
    }
    page += PAGE_TAIL;
    return page;
}

bool begins_as_html_page(const uint8_t* bytes, size_t n) {
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    if (!text.starts_with(PAGE_HEAD)) return false;
    // A title is escaped, so that its end is the first "</title>".
    constexpr std::string_view STYLE_START = "</title>\n<style>\n";
    size_t style = text.find(STYLE_START);
    if (style == std::string_view::npos) return false;
    std::string_view sheet = text.substr(style + STYLE_START.size());
    std::string_view notice = FONT_NOTICE;
    return sheet.starts_with(notice.substr(0, notice.find("%s"))) ||
           sheet.find("pre.vortanex {") != std::string_view::npos;
}
