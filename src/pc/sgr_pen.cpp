// The PC's attribute byte as SGR parameters.
#include "pc/sgr_pen.h"

#include "pc/pc_text.h"

int ansi_colour(int pc_colour) {
    return ANSI_OF_PC_COLOUR[pc_colour & 7];
}

void append_pen_change(std::string& out, int from, uint8_t to, bool ice_colours,
                       const RgbColour* palette) {
    std::string parameters;
    auto add = [&parameters](int value) {
        if (!parameters.empty()) parameters.push_back(';');
        parameters += std::to_string(value);
    };
    bool known = from >= 0;
    if (!known) add(0); // a known start: the user's own modes are off
    int foreground = to & FOREGROUND_MASK;
    // A colour of the palette: 38 or 48, 2, then its levels.
    auto add_rgb = [&](int kind, int colour) {
        const RgbColour& rgb = palette[colour];
        add(kind);
        add(2);
        add(rgb.red);
        add(rgb.green);
        add(rgb.blue);
    };
    if (!known || (from & FOREGROUND_MASK) != foreground) {
        if (palette != nullptr)
            add_rgb(38, foreground);
        else
            add((foreground & BRIGHT_BIT ? 90 : 30) + ansi_colour(foreground));
    }
    // With iCE colours the blink bit is the background's bright bit (100-107).
    int background_mask = ice_colours ? BACKGROUND_MASK | BLINK_BIT : BACKGROUND_MASK;
    int background = (to & background_mask) >> 4;
    if (!known || (from & background_mask) >> 4 != background) {
        if (palette != nullptr)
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
