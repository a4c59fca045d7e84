// A key of the PC's keyboard as a viewer reads it: a character, one of the
// keys that move about a picture, Esc, or a turn of the mouse wheel.
#pragma once

#include <cstdint>

enum class KeyName {
    NONE,       // no key came in the time given (or a signal asked for a repaint)
    CHARACTER,  // a character key: `character` tells which
    ESCAPE_KEY, // Esc alone
    UP,
    DOWN,
    LEFT,
    RIGHT,
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    WHEEL_UP,   // the mouse wheel turned away from the user
    WHEEL_DOWN, // and towards the user
    OTHER,      // any other key that sends a sequence, or a mouse button
    HANG_UP,    // the keyboard is gone: no key will come again
};

struct KeyPress {
    KeyName name = KeyName::NONE;
    uint8_t character = 0; // of a CHARACTER
};
