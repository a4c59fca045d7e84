// The escape parser of the ANSI driver. Runs of glyphs go to the rules at
// once, and a sequence that lies whole within the bytes is read in one go
// with its parameters on the stack; a sequence split across writes, or one of
// many parameters, is read byte by byte, the parser keeping where it stands.
// Both loops take each byte of a sequence through one step,
// collect_parameter_byte.
#include "console/escape_parser.h"

#include "console/console_rules.h"
#include "pc/pc_text.h"

#include <array>

namespace {

// The two marks that open a quoted string, which the same mark closes.
constexpr uint8_t QUOTATION_MARK = '"';
constexpr uint8_t APOSTROPHE = '\'';

// The bytes that the rules draw as glyphs: all but ESC and the controls that
// the rules carry out (CR, LF, BS, BEL).
constexpr std::array<bool, 256> GLYPH_BYTES = [] {
    std::array<bool, 256> glyph{};
    glyph.fill(true);
    for (uint8_t control : {ESCAPE, CARRIAGE_RETURN, LINE_FEED, BACKSPACE, BELL})
        glyph[control] = false;
    return glyph;
}();

// What a byte inside an ESC [ sequence is: a parameter byte, a final byte the
// console knows, or any other byte, which ends the sequence unused.
enum class SequenceByte : uint8_t { DIGIT, SEPARATOR, IGNORED, QUOTE, FINAL, OTHER };
constexpr std::array<SequenceByte, 256> SEQUENCE_BYTES = [] {
    std::array<SequenceByte, 256> kind{};
    kind.fill(SequenceByte::OTHER);
    for (int c = '0'; c <= '9'; ++c)
        kind[static_cast<size_t>(c)] = SequenceByte::DIGIT;
    kind[';'] = SequenceByte::SEPARATOR;
    kind['?'] = SequenceByte::IGNORED;
    kind['='] = SequenceByte::IGNORED;
    kind[QUOTATION_MARK] = SequenceByte::QUOTE;
    kind[APOSTROPHE] = SequenceByte::QUOTE;
    for (FinalByte final_byte : KNOWN_FINAL_BYTES)
        kind[static_cast<uint8_t>(final_byte)] = SequenceByte::FINAL;
    return kind;
}();

// What one byte did to a sequence.
enum class SequenceStep : uint8_t {
    GO_ON,     // a parameter byte: the sequence goes on
    NO_ROOM,   // a ';' that began a parameter with no room left for it
    FINISHED,  // a final byte the console knows
    ABANDONED, // any other byte: the sequence ends unused
};

// Takes one byte of an ESC [ sequence into its parameters: digits make a
// parameter (kept modulo 65,536), ';' begins the next one, '?' and '=' are
// ignored, and a "..." or '...' string is one parameter whose bytes count
// for nothing.
inline SequenceStep collect_parameter_byte(ParameterCollector& collector, uint8_t c) {
    if (collector.quote != 0) {
        if (c == collector.quote) collector.quote = 0;
        return SequenceStep::GO_ON;
    }
    SequenceByte kind = SEQUENCE_BYTES[c];
    if (kind == SequenceByte::DIGIT || kind == SequenceByte::SEPARATOR) {
        // Without a branch on which of the two: a ';' stores the parameter
        // and moves on to the next one; a digit's store is written over later.
        bool separator = kind == SequenceByte::SEPARATOR;
        auto with_digit = static_cast<uint16_t>(collector.value * 10 + (c - '0'));
        collector.values[collector.index] = collector.value;
        collector.value = separator ? 0 : with_digit;
        collector.index += separator ? 1 : 0;
        collector.given = true;
        return collector.index < collector.room ? SequenceStep::GO_ON : SequenceStep::NO_ROOM;
    }
    switch (kind) {
    case SequenceByte::IGNORED:
        return SequenceStep::GO_ON;
    case SequenceByte::QUOTE:
        collector.quote = c;
        collector.given = true;
        return SequenceStep::GO_ON;
    case SequenceByte::FINAL:
        return SequenceStep::FINISHED;
    default:
        return SequenceStep::ABANDONED;
    }
}

// Hands a sequence whose final byte was just collected to the rules, its
// parameters read as the screen's size asks.
void carry_out_collected(ConsoleRules& rules, ParameterCollector& collector, uint8_t final_byte) {
    collector.values[collector.index] = collector.value;
    size_t count = collector.index + (collector.given ? 1 : 0);
    read_sequence_parameters(rules, collector.values, count);
    carry_out_sequence(
        rules, ControlSequence{collector.values, count, static_cast<FinalByte>(final_byte)});
}

// Takes a byte that is text to the parser: ESC begins an escape, anything
// else goes to the rules.
void take_text_byte(EscapeParser& parser, ConsoleRules& rules, uint8_t c) {
    if (c == ESCAPE)
        parser.state = ParseState::ESCAPE_SEEN;
    else
        carry_out_byte(rules, c);
}

// Starts collecting the parameters of a new ESC [ sequence.
void begin_sequence(EscapeParser& parser) {
    parser.state = ParseState::SEQUENCE;
    parser.collector = ParameterCollector{parser.room.data(), parser.room.size()};
}

// Doubles the room for the parameters of the sequence being collected.
void grow_parameter_room(EscapeParser& parser) {
    parser.room.resize(2 * parser.room.size());
    parser.collector.values = parser.room.data();
    parser.collector.room = parser.room.size();
}

// Takes the bytes of an ESC [ sequence from `at` on, up to the byte that ends
// it or the end of the bytes; gives where it stopped.
const uint8_t* take_sequence_bytes(EscapeParser& parser, ConsoleRules& rules, const uint8_t* at,
                                   const uint8_t* end) {
    ParameterCollector& collector = parser.collector;
    while (at < end) {
        uint8_t c = *at++;
        switch (collect_parameter_byte(collector, c)) {
        case SequenceStep::GO_ON:
            break;
        case SequenceStep::NO_ROOM:
            grow_parameter_room(parser);
            break;
        case SequenceStep::FINISHED:
            parser.state = ParseState::TEXT;
            carry_out_collected(rules, collector, c);
            return at;
        case SequenceStep::ABANDONED:
            parser.state = ParseState::TEXT;
            carry_out_byte(rules, c); // as an ordinary byte: an ESC too is a glyph here
            return at;
        }
    }
    return at;
}

// Carries out an ESC [ sequence that begins at `at` (on its ESC) and ends
// within the bytes, with at most STACK_PARAMETERS parameters, as most do;
// gives the byte after it. Gives null, having carried out nothing, for any
// other sequence.
const uint8_t* take_whole_sequence(ConsoleRules& rules, const uint8_t* at, const uint8_t* end) {
    uint16_t values[STACK_PARAMETERS];
    ParameterCollector collector{values, STACK_PARAMETERS};
    for (const uint8_t* p = at + 2; p < end;) {
        uint8_t c = *p++;
        switch (collect_parameter_byte(collector, c)) {
        case SequenceStep::GO_ON:
            continue;
        case SequenceStep::NO_ROOM:
            return nullptr;
        case SequenceStep::FINISHED:
            carry_out_collected(rules, collector, c);
            return p;
        case SequenceStep::ABANDONED:
            carry_out_byte(rules, c);
            return p;
        }
    }
    return nullptr;
}

// Takes the bytes of an escape or a sequence begun and not finished, up to
// its end; gives where the text goes on.
const uint8_t* take_unfinished_sequence(EscapeParser& parser, ConsoleRules& rules,
                                        const uint8_t* at, const uint8_t* end) {
    while (at < end && parser.state != ParseState::TEXT) {
        if (parser.state == ParseState::SEQUENCE) {
            at = take_sequence_bytes(parser, rules, at, end);
            continue;
        }
        uint8_t c = *at++; // the byte after an ESC
        parser.state = ParseState::TEXT;
        if (c == '[')
            begin_sequence(parser);
        else
            take_text_byte(parser, rules, c); // the ESC is dropped
    }
    return at;
}

} // namespace

void take_console_bytes(EscapeParser& parser, ConsoleRules& rules, const uint8_t* bytes, size_t n) {
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + n;
    if (parser.state != ParseState::TEXT) at = take_unfinished_sequence(parser, rules, at, end);
    while (at < end) {
        // A run of glyphs goes to the rules at once.
        const uint8_t* run_end = at;
        while (run_end < end && GLYPH_BYTES[*run_end])
            ++run_end;
        if (run_end > at) {
            draw_glyphs(rules, at, static_cast<size_t>(run_end - at));
            at = run_end;
            continue;
        }
        if (*at == ESCAPE && end - at >= 3 && at[1] == '[') {
            if (const uint8_t* after = take_whole_sequence(rules, at, end)) {
                at = after;
                continue;
            }
        }
        take_text_byte(parser, rules, *at++);
        if (parser.state != ParseState::TEXT) at = take_unfinished_sequence(parser, rules, at, end);
    }
}
