// The PC's graphic rendition rule: what one SGR number (ESC [ n m) does to
// an attribute byte, as the DOS console's ANSI driver applies it. The
// console and the terminal's readers of a screen share it.
#pragma once

#include <cstdint>

// The attribute after one graphic rendition number; a number the rule does
// not know leaves the attribute as it was.
uint8_t attribute_after_rendition(uint8_t attribute, int number);
