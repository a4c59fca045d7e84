// A control sequence as the escape parser hands it to the console rules: its
// final byte by its standard name, and its parameters.
#pragma once

#include <cstddef>
#include <cstdint>

// The final bytes of the sequences the console knows, by their standard
// names. Any other byte inside a sequence, but for the parameter bytes, ends
// the sequence unused.
enum class FinalByte : uint8_t {
    CUU = 'A',              // cursor up
    CUD = 'B',              // cursor down
    CUF = 'C',              // cursor forward
    CUB = 'D',              // cursor backward
    CUP = 'H',              // cursor position
    HVP = 'f',              // character and line position, as CUP
    ED = 'J',               // erase in page
    EL = 'K',               // erase in line
    SGR = 'm',              // select graphic rendition
    SM = 'h',               // set mode
    RM = 'l',               // reset mode
    DSR = 'n',              // device status report (6: report the cursor)
    CPR = 'R',              // active position report, as a terminal sends it
    DECLL = 'q',            // load LEDs
    KEY_REASSIGNMENT = 'p', // the PC driver's own: a key's new meaning
    SCP = 's',              // save the cursor position
    RCP = 'u',              // restore the cursor position
    TRUE_COLOUR = 't',      // PabloDraw's 24-bit colour: ESC [ 0|1 ; R ; G ; B t
};

// Every final byte of FinalByte, for the parser's table of bytes.
constexpr FinalByte KNOWN_FINAL_BYTES[] = {
    FinalByte::CUU, FinalByte::CUD,   FinalByte::CUF,
    FinalByte::CUB, FinalByte::CUP,   FinalByte::HVP,
    FinalByte::ED,  FinalByte::EL,    FinalByte::SGR,
    FinalByte::SM,  FinalByte::RM,    FinalByte::DSR,
    FinalByte::CPR, FinalByte::DECLL, FinalByte::KEY_REASSIGNMENT,
    FinalByte::SCP, FinalByte::RCP,   FinalByte::TRUE_COLOUR,
};

// A finished ESC [ sequence: every parameter given, in order (a quoted
// string counts as one parameter of value 0), each kept modulo 256 on a
// screen whose columns and rows fit in 8 bits, as the PC's driver kept it,
// and modulo 65,536 on a larger one; and its final byte. The parameters are
// the parser's: they last until the rules return.
struct ControlSequence {
    const uint16_t* parameters;
    size_t count; // parameters given: those begun by a digit, a ';' or a quote
    FinalByte final_byte;
};
