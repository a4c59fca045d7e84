// The colour-code text writer: the top rows of the screen captured as text.
#pragma once

#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The writer's rows are 80 cells, 160 bytes apart in the screen buffer,
// whatever the screen's width: colour-code text holds 80-column rows.
constexpr size_t COLOR_TEXT_ROW_CELLS = 80;

// Gives blank cells the attribute of the cell after them where the
// backgrounds agree, over the first rows x columns cells of the screen.
void blend_blank_attributes(const ScreenView& screen, uint16_t rows);
// The top line_count writer rows of the screen as colour-code text, lines
// ended by CR LF. The screen itself is changed as the writer prepares it:
// blank cells blended, each row's trailing blanks on black made 0x00.
std::string encode_color_text(const ScreenView& screen, uint8_t line_count);
