// The escape parser of the ANSI driver: bytes are text until an ESC; ESC [
// begins a control sequence whose parameters are collected up to its final
// byte, and the finished sequence goes to the console rules. Runs of glyphs
// go to the rules at once, and a sequence that lies whole within the bytes
// is read in one go; a sequence split across writes is read byte by byte,
// the parser keeping where it stands.
#include "console/console_rules.h"

#include "pc/pc_text.h"

#include <array>
#include <cstring>

namespace {

enum class ParseState {
    TEXT,        // bytes are characters and controls
    ESCAPE_SEEN, // an ESC was seen
    SEQUENCE,    // ESC [ was seen: collecting parameters up to the final byte
};

struct EscapeParser {
    ParseState state = ParseState::TEXT;
    ControlSequence sequence{};  // the parameters collected so far
    size_t parameter_index = 0;  // the parameter that digits go into
    bool parameter_open = false; // a digit or ';' was seen in this sequence
};

EscapeParser parser{};

// The bytes that the rules draw as glyphs: all but ESC and the controls that
// the rules carry out (CR, LF, BS, BEL).
constexpr std::array<bool, 256> GLYPH_BYTES = [] {
    std::array<bool, 256> glyph{};
    glyph.fill(true);
    for (uint8_t control : {ESCAPE, CARRIAGE_RETURN, LINE_FEED, BACKSPACE, BELL})
        glyph[control] = false;
    return glyph;
}();

// What a byte inside an ESC [ sequence does.
enum class SequenceByte : uint8_t { DIGIT, SEPARATOR, IGNORED, CONTROL, FINAL };
constexpr std::array<SequenceByte, 256> SEQUENCE_BYTES = [] {
    std::array<SequenceByte, 256> kind{};
    kind.fill(SequenceByte::FINAL);
    for (int c = 0; c < 0x20; ++c)
        kind[static_cast<size_t>(c)] = SequenceByte::CONTROL;
    for (int c = '0'; c <= '9'; ++c)
        kind[static_cast<size_t>(c)] = SequenceByte::DIGIT;
    kind[';'] = SequenceByte::SEPARATOR;
    kind['?'] = SequenceByte::IGNORED;
    kind['='] = SequenceByte::IGNORED;
    return kind;
}();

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
    std::memset(parser.sequence.parameters, 0, sizeof parser.sequence.parameters);
    parser.parameter_index = 0;
    parser.parameter_open = false;
}

// The number of parameters a sequence gave: those begun by a digit or a ';'.
size_t count_given_parameters(size_t index, bool open) {
    size_t given = index + (open ? 1 : 0);
    return given < MAX_SEQUENCE_PARAMETERS ? given : MAX_SEQUENCE_PARAMETERS;
}

// Hands the finished sequence to the rules.
void finish_sequence(uint8_t final_byte) {
    parser.state = ParseState::TEXT;
    parser.sequence.count = count_given_parameters(parser.parameter_index, parser.parameter_open);
    parser.sequence.final_byte = final_byte;
    carry_out_sequence(parser.sequence);
}

// Takes the bytes of an ESC [ sequence from `at` on, up to its final byte or
// the end of the bytes; gives where it stopped. A control byte inside is
// carried out (an ESC starts anew), digits and ';' make the parameters, '?'
// and '=' are ignored, any other byte ends the sequence.
const uint8_t* take_sequence_bytes(const uint8_t* at, const uint8_t* end) {
    size_t index = parser.parameter_index;
    bool open = parser.parameter_open;
    uint8_t* parameters = parser.sequence.parameters;
    while (at < end) {
        uint8_t c = *at++;
        switch (SEQUENCE_BYTES[c]) {
        case SequenceByte::DIGIT:
            if (index < MAX_SEQUENCE_PARAMETERS) // kept modulo 256
                parameters[index] = static_cast<uint8_t>(parameters[index] * 10 + (c - '0'));
            open = true;
            break;
        case SequenceByte::SEPARATOR:
            if (index < MAX_SEQUENCE_PARAMETERS) ++index;
            open = true;
            break;
        case SequenceByte::IGNORED:
            break;
        case SequenceByte::CONTROL:
            take_text_byte(c);
            if (parser.state != ParseState::SEQUENCE) return at; // an ESC
            break;
        case SequenceByte::FINAL:
            parser.parameter_index = index;
            parser.parameter_open = open;
            finish_sequence(c);
            return at;
        }
    }
    parser.parameter_index = index;
    parser.parameter_open = open;
    return at;
}

// Carries out an ESC [ sequence that begins at `at` (on its ESC) and ends
// within the bytes with no control byte inside, as most do; gives the byte
// after it. Gives null, having carried out nothing, for any other sequence.
const uint8_t* take_whole_sequence(const uint8_t* at, const uint8_t* end) {
    // Digits past the last parameter kept go to a slot of their own.
    uint8_t values[MAX_SEQUENCE_PARAMETERS + 1] = {};
    size_t index = 0;
    uint8_t value = 0; // the parameter that digits go into, also stored at values[index]
    bool open = false;
    for (const uint8_t* p = at + 2; p < end;) {
        uint8_t c = *p++;
        SequenceByte kind = SEQUENCE_BYTES[c];
        if (kind == SequenceByte::DIGIT || kind == SequenceByte::SEPARATOR) {
            // Without a branch on which of the two: a digit goes into the
            // value (kept modulo 256), a ';' moves on to the next one.
            bool separator = kind == SequenceByte::SEPARATOR;
            auto with_digit = static_cast<uint8_t>(value * 10 + (c - '0'));
            values[index] = separator ? value : with_digit;
            value = separator ? 0 : with_digit;
            index += separator && index < MAX_SEQUENCE_PARAMETERS ? 1 : 0;
            open = true;
            continue;
        }
        if (kind == SequenceByte::IGNORED) continue;
        if (kind == SequenceByte::CONTROL) return nullptr;
        ControlSequence sequence;
        std::memcpy(sequence.parameters, values, sizeof sequence.parameters);
        sequence.count = count_given_parameters(index, open);
        sequence.final_byte = c;
        carry_out_sequence(sequence);
        return p;
    }
    return nullptr;
}

// Takes the bytes of an escape or a sequence begun and not finished, up to
// its end; gives where the text goes on.
const uint8_t* take_unfinished_sequence(const uint8_t* at, const uint8_t* end) {
    while (at < end && parser.state != ParseState::TEXT) {
        if (parser.state == ParseState::SEQUENCE) {
            at = take_sequence_bytes(at, end);
            continue;
        }
        uint8_t c = *at++; // the byte after an ESC
        parser.state = ParseState::TEXT;
        if (c == '[')
            begin_sequence();
        else
            take_text_byte(c); // the ESC is dropped
    }
    return at;
}

} // namespace

void take_console_bytes(const uint8_t* bytes, size_t n) {
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + n;
    if (parser.state != ParseState::TEXT) at = take_unfinished_sequence(at, end);
    while (at < end) {
        // A run of glyphs goes to the rules at once.
        const uint8_t* run_end = at;
        while (run_end < end && GLYPH_BYTES[*run_end])
            ++run_end;
        if (run_end > at) {
            draw_glyphs(at, static_cast<size_t>(run_end - at));
            at = run_end;
            continue;
        }
        if (*at == ESCAPE && end - at >= 3 && at[1] == '[') {
            if (const uint8_t* after = take_whole_sequence(at, end)) {
                at = after;
                continue;
            }
        }
        take_text_byte(*at++);
        if (parser.state != ParseState::TEXT) at = take_unfinished_sequence(at, end);
    }
}

void reset_escape_parser() {
    parser = EscapeParser{};
}
