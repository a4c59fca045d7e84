// The PC's attribute byte as SGR parameters.
#include "pc/sgr_pen.h"

#include "pc/pc_text.h"

int ansi_colour(int pc_colour) {
    return ANSI_OF_PC_COLOUR[pc_colour & 7];
}

namespace {

// The pen change, with a cell's own colours of 24 bits (null: none) in
// place of the attribute's; a pen with colours of its own is written whole.
void append_pen(std::string& out, int from, uint8_t to, bool ice_colours, const RgbColour* palette,
                const CellColours* own) {
    std::string parameters;
    auto add = [&parameters](int value) {
        if (!parameters.empty()) parameters.push_back(';');
        parameters += std::to_string(value);
    };
    bool known = from >= 0 && own == nullptr;
    if (!known) add(0); // a known start: the user's own modes are off
    int foreground = to & FOREGROUND_MASK;
    // A colour of the palette: 38 or 48, 2, then its levels.
    auto add_levels = [&](int kind, const RgbColour& rgb) {
        add(kind);
        add(2);
        add(rgb.red);
        add(rgb.green);
        add(rgb.blue);
    };
    auto add_rgb = [&](int kind, int colour) { add_levels(kind, palette[colour]); };
    if (!known || (from & FOREGROUND_MASK) != foreground) {
        if (own != nullptr && own->has_foreground)
            add_levels(38, own->foreground);
        else if (palette != nullptr)
            add_rgb(38, foreground);
        else
            add((foreground & BRIGHT_BIT ? 90 : 30) + ansi_colour(foreground));
    }
    // With iCE colours the blink bit is the background's bright bit (100-107).
    int background_mask = ice_colours ? BACKGROUND_MASK | BLINK_BIT : BACKGROUND_MASK;
    int background = (to & background_mask) >> 4;
    if (!known || (from & background_mask) >> 4 != background) {
        if (own != nullptr && own->has_background)
            add_levels(48, own->background);
        else if (palette != nullptr)
            add_rgb(48, background);
        else
            add((background & BRIGHT_BIT ? 100 : 40) + ansi_colour(background));
    }
    bool blink = !ice_colours && (to & BLINK_BIT) != 0;
    bool was_blink = known && !ice_colours && (from & BLINK_BIT) != 0;
    if (blink && !was_blink) add(5);
    if (!blink && was_blink) add(25);
    if (parameters.empty()) return;
    out += "\x1b[";
    out += parameters;
    out.push_back('m');
}

} // namespace

void append_pen_change(std::string& out, int from, uint8_t to, bool ice_colours,
                       const RgbColour* palette) {
    append_pen(out, from, to, ice_colours, palette, nullptr);
}

void append_whole_pen(std::string& out, uint8_t to, bool ice_colours, const RgbColour* palette,
                      const CellColours& own) {
    append_pen(out, -1, to, ice_colours, palette, &own);
}
