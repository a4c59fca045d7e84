// The user's screen and cursor, saved at start-up and put back at the end.
#pragma once

#include <cstdint>

struct SavedScreen {
    int16_t row = 0;         // cursor row at save time (from 1) minus one
    int16_t column = 0;      // cursor column at save time (from 1)
    int32_t size = 0;        // bytes copied: rows x columns x 2
    uint8_t* copy = nullptr; // heap copy of the screen buffer
};

extern SavedScreen saved_screen;

// Copies the screen buffer and the cursor position into the saved screen.
void save_screen();
// Puts the saved screen and cursor back and frees the copy.
void restore_screen();
// Lets the saved screen go without putting it back (a run that starts
// afresh in the same process).
void forget_saved_screen();
// Exit hook: gives the cursor its normal shape.
void restore_cursor_at_exit();
