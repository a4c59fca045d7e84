// The saved screen: the user's screen buffer and cursor, kept from start-up
// until the mode that ends the process puts them back.
#include "driver/saved_screen.h"

#include "platform/platform.h"

SavedScreen saved_screen;

// Copies the screen buffer and the cursor position into the saved screen.
void save_screen() {
    ScreenGeometry geometry = get_screen_geometry();
    saved_screen.size = static_cast<int32_t>(geometry.rows) * geometry.columns * 2;
    saved_screen.copy =
        static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(saved_screen.size)));
    if (saved_screen.copy == nullptr) {
        // Nothing has been drawn yet, so there is nothing to put back.
        print_line("\nVORTANEX was unable to allocate memory!");
        exit_process(1);
    }
    saved_screen.column = static_cast<int16_t>(geometry.cursor_column);
    saved_screen.row = static_cast<int16_t>(geometry.cursor_row - 1);
    copy_bytes(saved_screen.copy, screen_buffer(), static_cast<size_t>(saved_screen.size));
}

// Puts the saved screen and cursor back and frees the copy.
void restore_screen() {
    if (saved_screen.copy == nullptr) return;
    copy_bytes(screen_buffer(), saved_screen.copy, static_cast<size_t>(saved_screen.size));
    // One row above the start-up row; row 0 is off the screen and ignored.
    set_cursor_position(saved_screen.column, saved_screen.row);
    free_block(saved_screen.copy);
    saved_screen.copy = nullptr;
    give_back_display();
}

// Lets the saved screen go without putting it back.
void forget_saved_screen() {
    free_block(saved_screen.copy);
    saved_screen = SavedScreen{};
}

// Exit hook: gives the cursor its normal shape.
void restore_cursor_at_exit() {
    set_cursor_shape(CURSOR_NORMAL);
}
