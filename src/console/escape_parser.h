// The escape parser of the console's ANSI driver: bytes are text until an
// ESC; ESC [ begins a control sequence whose parameters are collected up to
// its final byte, and the finished sequence goes to the console rules
// (console_rules.h). docs/sequences.md lists the sequences and what the
// console does with each.
#pragma once

#include "console/console_rules.h"
#include "console/control_sequence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the parser stands.
enum class ParseState : uint8_t {
    TEXT,        // bytes are characters and controls
    ESCAPE_SEEN, // an ESC was seen
    SEQUENCE,    // ESC [ was seen: collecting parameters up to the final byte
};

// The parameters of an ESC [ sequence as they are collected: those finished
// in values[0] to values[index - 1], the one that digits go into in `value`.
// There is always room for it: index < room. They are kept modulo 65,536;
// the rules read them modulo 256 on a screen of the PC's size
// (read_sequence_parameters).
struct ParameterCollector {
    uint16_t* values = nullptr; // room for `room` parameters
    size_t room = 0;
    size_t index = 0;   // the parameter that digits go into
    uint16_t value = 0; // that parameter so far
    bool given = false; // a digit, a ';' or a quote was seen
    uint8_t quote = 0;  // inside a "..." or '...' parameter: the mark that closes it
};

// The parameters that a sequence read in one go can hold; one of more is
// read byte by byte, into room that grows.
constexpr size_t STACK_PARAMETERS = 16;

// The parser's state, from one write to the next.
struct EscapeParser {
    ParseState state = ParseState::TEXT;
    std::vector<uint16_t> room = std::vector<uint16_t>(STACK_PARAMETERS);
    ParameterCollector collector{}; // of a sequence begun: its values are in `room`
};

// Takes console output after the DOS console write, within one console write:
// glyphs and controls go to the rules, finished sequences too.
void take_console_bytes(EscapeParser& parser, ConsoleRules& rules, const uint8_t* bytes, size_t n);
