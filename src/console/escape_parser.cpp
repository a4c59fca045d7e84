// The escape parser of the ANSI driver: bytes are text until an ESC; ESC [
// begins a control sequence whose parameters are collected up to its final
// byte, and the finished sequence goes to the console rules.
#include "console/console_rules.h"

#include "pc/pc_text.h"

#include <algorithm>
#include <iterator>

namespace {

enum class ParseState {
    TEXT,        // bytes are characters and controls
    ESCAPE_SEEN, // an ESC was seen
    SEQUENCE,    // ESC [ was seen: collecting parameters up to the final byte
};

struct EscapeParser {
    ParseState state = ParseState::TEXT;
    uint8_t parameters[MAX_SEQUENCE_PARAMETERS] = {};
    size_t parameter_index = 0;  // the parameter that digits go into
    bool parameter_open = false; // a digit or ';' was seen in this sequence
};

EscapeParser parser{};

// Takes a byte that is text to the parser: ESC begins an escape, anything
// else goes to the rules.
void take_text_byte(uint8_t c) {
    if (c == ESCAPE)
        parser.state = ParseState::ESCAPE_SEEN;
    else
        carry_out_byte(c);
}

// Starts collecting the parameters of a new ESC [ sequence.
void begin_sequence() {
    parser.state = ParseState::SEQUENCE;
    std::fill(std::begin(parser.parameters), std::end(parser.parameters), uint8_t{0});
    parser.parameter_index = 0;
    parser.parameter_open = false;
}

// Hands the finished sequence to the rules.
void finish_sequence(uint8_t final_byte) {
    parser.state = ParseState::TEXT;
    ControlSequence sequence{};
    std::copy(std::begin(parser.parameters), std::end(parser.parameters), sequence.parameters);
    sequence.count =
        std::min(parser.parameter_index + (parser.parameter_open ? 1 : 0), MAX_SEQUENCE_PARAMETERS);
    sequence.final_byte = final_byte;
    carry_out_sequence(sequence);
}

// Takes one byte of an ESC [ sequence.
void take_sequence_byte(uint8_t c) {
    if (c >= '0' && c <= '9') {
        if (parser.parameter_index < MAX_SEQUENCE_PARAMETERS) {
            uint8_t& value = parser.parameters[parser.parameter_index];
            value = static_cast<uint8_t>(value * 10 + (c - '0')); // kept modulo 256
        }
        parser.parameter_open = true;
    } else if (c == ';') {
        if (parser.parameter_index < MAX_SEQUENCE_PARAMETERS) ++parser.parameter_index;
        parser.parameter_open = true;
    } else if (c == '?' || c == '=') {
        // ignored
    } else if (c < 0x20) {
        take_text_byte(c); // a control byte is carried out; ESC starts anew
    } else {
        finish_sequence(c);
    }
}

} // namespace

void take_console_byte(uint8_t c) {
    switch (parser.state) {
    case ParseState::TEXT:
        take_text_byte(c);
        break;
    case ParseState::ESCAPE_SEEN:
        parser.state = ParseState::TEXT;
        if (c == '[')
            begin_sequence();
        else
            take_text_byte(c); // the ESC is dropped
        break;
    case ParseState::SEQUENCE:
        take_sequence_byte(c);
        break;
    }
}

void reset_escape_parser() {
    parser = EscapeParser{};
}
