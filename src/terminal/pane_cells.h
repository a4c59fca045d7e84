// The text of a tmux pane, as tmux captures it with its colours, turned into
// the PC's cells.
#pragma once

#include "terminal/tty.h"

// The cells that a pane's lines show, rows x columns of the pane (255 of
// each at most, as a text mode has): each glyph as its CP437 character ('?'
// where the code page has none), each colour as the PC's graphic rendition
// gives it; cells that no line reaches are blanks in attribute 7. The cursor
// is the pane's.
ScreenCells decode_pane_cells(const TmuxPane& pane);
