// The ends of a run: a failure turned into the program's message (the user's
// screen put back first where the failure's form says so), its line for
// standard error and exit code 1; and the line that tells what a form of
// the screen holds of a larger picture.
#pragma once

#include "driver/failure.h"
#include "formats/picture/picture.h"

#include <cstddef>
#include <cstdint>

// Tells a failure of a conversion (print and info mode, a display file's
// load, a batch's file): its message, after the saved screen is put back
// (but for a colour-code text target that cannot be created, whose messages
// stand over the picture), and its line for standard error.
void tell_failure(const Failure& failure);
// Tells a failure as above and ends the run with exit code 1.
[[noreturn]] void end_with_failure(const Failure& failure);
// Tells on standard error, in one line, what of a picture decoded at its own
// size a form that holds `rows` rows of the screen takes, when the screen
// does not hold it all: "NAME: the picture is 160 x 59; the display file
// holds its top-left 80 x 25" (`holder` is "the display file holds").
// Nothing for any other picture.
void tell_screen_part(const char* source, const Picture& picture, const char* holder, size_t rows);
