// The PC's attribute byte as SGR parameters.
#include "pc/sgr_pen.h"

#include "pc/pc_text.h"

int ansi_colour(int pc_colour) {
    return ANSI_OF_PC_COLOUR[pc_colour & 7];
}

void append_pen_change(std::string& out, int from, uint8_t to) {
    std::string parameters;
    auto add = [&parameters](int value) {
        if (!parameters.empty()) parameters.push_back(';');
        parameters += std::to_string(value);
    };
    bool known = from >= 0;
    if (!known) add(0); // a known start: the user's own modes are off
    int foreground = to & FOREGROUND_MASK;
    if (!known || (from & FOREGROUND_MASK) != foreground)
        add((foreground & BRIGHT_BIT ? 90 : 30) + ansi_colour(foreground));
    int background = (to & BACKGROUND_MASK) >> 4;
    if (!known || (from & BACKGROUND_MASK) >> 4 != background) add(40 + ansi_colour(background));
    bool blink = (to & BLINK_BIT) != 0;
    if (blink && (!known || (from & BLINK_BIT) == 0)) add(5);
    if (!blink && known && (from & BLINK_BIT) != 0) add(25);
    if (parameters.empty()) return;
    out += "\x1b[";
    out += parameters;
    out.push_back('m');
}
