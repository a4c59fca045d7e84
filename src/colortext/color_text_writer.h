// The colour-code text writer: the top rows of the screen captured as text.
#pragma once

#include <cstdint>

// Gives blank cells the attribute of the cell after them where the
// backgrounds agree, over the first rows x columns cells.
void blend_blank_attributes(uint16_t rows);
// Captures the top line_count rows of the screen as colour-code text.
void write_color_text(const char* name, uint8_t line_count);
