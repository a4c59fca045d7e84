// Control sequences the terminal layer sends of its own.
#pragma once

constexpr char ENTER_SCREEN[] = "\x1b[?1049h";                 // the alternate screen
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l"; // pen, cursor, normal screen
constexpr char CLEAR_SCREEN[] = "\x1b[0m\x1b[2J";
constexpr char NORMAL_PEN_AND_CURSOR[] = "\x1b[0m\x1b[?25h";
// The mouse's button and wheel reports, in the SGR form (mode 1006).
constexpr char MOUSE_REPORTS_ON[] = "\x1b[?1000h\x1b[?1006h";
constexpr char MOUSE_REPORTS_OFF[] = "\x1b[?1006l\x1b[?1000l";
