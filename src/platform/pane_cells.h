// The text of a tmux pane, as tmux captures it with its colours, turned into
// the PC's cells.
#pragma once

#include "terminal/tty.h"

// Stores the pane's lines into the screen buffer from the top-left cell, as
// far as the screen reaches: each glyph as its CP437 character ('?' where the
// code page has none), each colour as the console's graphic rendition gives
// it.
void store_pane_cells(const TmuxPane& pane);
