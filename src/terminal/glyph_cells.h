// How many cells of a terminal a glyph takes.
#pragma once

// The cells a code point takes where tmux lays out a pane: 2 for a wide glyph
// (CJK, emoji), 0 for one that joins the glyph before it (a combining mark, a
// joiner), else 1.
int count_glyph_cells(char32_t point);
