// Colour-code text writer (stand-in until the format is built).
#include "colortext/color_text_writer.h"

void blend_blank_attributes(uint16_t) {}
void write_color_text(const char*, uint8_t) {}
