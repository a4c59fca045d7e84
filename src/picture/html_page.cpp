// HTML pages of a picture: a style sheet of the PC's sixteen colours, then
// the picture's rows in a <pre>, a span for each run of one attribute.
#include "picture/html_page.h"

#include "pc/cp437.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int NO_ATTRIBUTE = -1;

// The page before the picture; %s the title, %s the colour classes.
constexpr const char PAGE_HEAD[] = "<!DOCTYPE html>\n"
                                   "<html lang=\"en\">\n"
                                   "<head>\n"
                                   "<meta charset=\"utf-8\">\n"
                                   "<title>";
constexpr const char PAGE_STYLE[] =
    "</title>\n"
    "<style>\n"
    "pre.vortanex { display: inline-block; margin: 0; padding: 0; background-color: #000000;"
    " color: #aaaaaa; font-family: \"Perfect DOS VGA 437\", \"Px437 IBM VGA 8x16\","
    " \"DejaVu Sans Mono\", monospace; line-height: 1; }\n"
    ".blink { animation: vortanex-blink 0.53s steps(1, end) infinite; }\n"
    "@keyframes vortanex-blink { 50% { color: transparent; } }\n";
constexpr const char PAGE_BODY[] = "</style>\n"
                                   "</head>\n"
                                   "<body>\n"
                                   "<pre class=\"vortanex\">";
constexpr const char PAGE_TAIL[] = "</pre>\n"
                                   "</body>\n"
                                   "</html>\n";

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

// Appends one glyph as the page shows it.
void append_glyph(std::string& out, uint8_t character) {
    const char* entity = html_entity(static_cast<char>(character));
    if (entity != nullptr)
        out += entity;
    else
        append_cp437_utf8(out, character);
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

// The background colour of an attribute: bits 4-6, and bit 7 too with iCE colours.
int background_of(uint8_t attribute, bool ice_colours) {
    return ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4;
}

// Appends the start of a span for an attribute.
void append_span_start(std::string& out, uint8_t attribute, bool ice_colours) {
    char start[48];
    bool blink = !ice_colours && (attribute & BLINK_BIT) != 0;
    std::snprintf(start, sizeof start, "<span class=\"f%d b%d%s\">", attribute & FOREGROUND_MASK,
                  background_of(attribute, ice_colours), blink ? " blink" : "");
    out += start;
}

// How many cells of a row come before the blanks on black that end it.
size_t count_kept_cells(const ScreenView& picture, size_t row, const PictureColours& colours) {
    size_t kept = picture.columns;
    while (kept > 0) {
        Cell at = load_view_cell(picture, row * picture.columns + kept - 1);
        uint8_t attribute = choose_shown_attribute(at.attribute, colours);
        if (!cp437_is_blank(at.character) || background_of(attribute, colours.ice_colours) != 0)
            break;
        --kept;
    }
    return kept;
}

} // namespace

std::string encode_html(const ScreenView& picture, size_t rows, const PictureColours& colours,
                        const std::string& title) {
    bool ice_colours = colours.ice_colours;
    std::string page = PAGE_HEAD;
    append_escaped(page, title);
    page += PAGE_STYLE;
    append_colour_classes(page, colours);
    page += PAGE_BODY;
    rows = std::min(rows, picture.rows);
    for (size_t row = 0; row < rows; ++row) {
        size_t kept = count_kept_cells(picture, row, colours);
        int in_span = NO_ATTRIBUTE;
        for (size_t column = 0; column < kept; ++column) {
            Cell at = load_view_cell(picture, row * picture.columns + column);
            uint8_t attribute = choose_shown_attribute(at.attribute, colours);
            // A blank shows only its background: it joins a span of that background.
            bool blank_fits = in_span != NO_ATTRIBUTE && cp437_is_blank(at.character) &&
                              background_of(static_cast<uint8_t>(in_span), ice_colours) ==
                                  background_of(attribute, ice_colours);
            if (in_span != attribute && !blank_fits) {
                if (in_span != NO_ATTRIBUTE) page += "</span>";
                append_span_start(page, attribute, ice_colours);
                in_span = attribute;
            }
            append_glyph(page, at.character);
        }
        if (in_span != NO_ATTRIBUTE) page += "</span>";
        page += '\n';
    }
    page += PAGE_TAIL;
    return page;
}
