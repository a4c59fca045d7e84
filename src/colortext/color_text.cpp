// Colour-code text renderer (stand-in until the format is built).
#include "colortext/color_text.h"

void render_color_text(const uint8_t*, bool, int16_t, size_t) {}
void scroll_up_one_line() {}
