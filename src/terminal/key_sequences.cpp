// The keys in a terminal's input: one character, or one escape sequence.
#include "terminal/key_sequences.h"

#include <cstdint>

namespace {

constexpr char ESC = '\x1b';
// A control sequence longer than this without its final byte is no key's.
constexpr size_t LONGEST_SEQUENCE_BYTES = 32;
// The button bits of a mouse report that say the wheel, and which way.
constexpr int WHEEL_BUTTON_BITS = 64;
constexpr int BUTTON_MASK = 3;
// The X10 mouse report: ESC [ M and three bytes, each a number plus 32.
constexpr size_t X10_REPORT_BYTES = 6;
constexpr int X10_OFFSET = 32;

// A key of a name.
KeyPress named(KeyName name) {
    KeyPress key;
    key.name = name;
    return key;
}

// The key of a cursor-key final byte (A to D, H, F), in the CSI and SS3 forms.
KeyName cursor_key(char final_byte) {
    switch (final_byte) {
    case 'A':
        return KeyName::UP;
    case 'B':
        return KeyName::DOWN;
    case 'C':
        return KeyName::RIGHT;
    case 'D':
        return KeyName::LEFT;
    case 'H':
        return KeyName::HOME;
    case 'F':
        return KeyName::END;
    default:
        return KeyName::OTHER;
    }
}

// The key of ESC [ n ~: Home (1, 7), End (4, 8), Page Up (5), Page Down (6).
KeyName tilde_key(int number) {
    switch (number) {
    case 1:
    case 7:
        return KeyName::HOME;
    case 4:
    case 8:
        return KeyName::END;
    case 5:
        return KeyName::PAGE_UP;
    case 6:
        return KeyName::PAGE_DOWN;
    default:
        return KeyName::OTHER;
    }
}

// The key of a mouse report's button number: a turn of the wheel, or a
// button that the viewer does not use.
KeyName mouse_key(int button) {
    if ((button & WHEEL_BUTTON_BITS) == 0) return KeyName::OTHER;
    switch (button & BUTTON_MASK) {
    case 0:
        return KeyName::WHEEL_UP;
    case 1:
        return KeyName::WHEEL_DOWN;
    default:
        return KeyName::OTHER;
    }
}

// The first number of a sequence's parameters (after a leading '<', '?' or
// '='); 0 when it has none.
int first_parameter(const std::string& parameters) {
    int number = 0;
    size_t at = 0;
    while (at < parameters.size() && (parameters[at] < '0' || parameters[at] > '9') &&
           parameters[at] != ';')
        ++at;
    for (; at < parameters.size() && parameters[at] >= '0' && parameters[at] <= '9'; ++at)
        number = number * 10 + (parameters[at] - '0');
    return number;
}

// The key of a control sequence, ESC [ parameters final.
KeyName control_sequence_key(const std::string& parameters, char final_byte) {
    if (!parameters.empty() && parameters[0] == '<')
        return final_byte == 'M' || final_byte == 'm' ? mouse_key(first_parameter(parameters))
                                                      : KeyName::OTHER;
    if (final_byte == '~') return tilde_key(first_parameter(parameters));
    return cursor_key(final_byte); // with or without modifiers (ESC [ 1 ; 5 A)
}

// Reads a control sequence, ESC [ ...: gives the bytes it takes, 0 while it
// is not whole.
size_t decode_control_sequence(const std::string& bytes, KeyPress& key) {
    size_t n = bytes.size();
    if (n < 3) return 0;
    // The Linux console's function keys: ESC [ [ and a letter.
    if (bytes[2] == '[') {
        if (n < 4) return 0;
        key = named(KeyName::OTHER);
        return 4;
    }
    // The X10 mouse report: ESC [ M and three bytes.
    if (bytes[2] == 'M') {
        if (n < X10_REPORT_BYTES) return 0;
        key = named(mouse_key(static_cast<uint8_t>(bytes[3]) - X10_OFFSET));
        return X10_REPORT_BYTES;
    }
    for (size_t at = 2; at < n; ++at) {
        auto c = static_cast<uint8_t>(bytes[at]);
        if (c >= 0x40 && c <= 0x7E) {
            key = named(control_sequence_key(bytes.substr(2, at - 2), bytes[at]));
            return at + 1;
        }
        if (c < 0x20 || c > 0x3F || at + 1 >= LONGEST_SEQUENCE_BYTES) {
            // Not a sequence after all: the ESC [ and what came so far.
            key = named(KeyName::OTHER);
            return at;
        }
    }
    return 0;
}

} // namespace

size_t decode_key_press(const std::string& bytes, bool complete, KeyPress& key) {
    key = KeyPress{};
    if (bytes.empty()) return 0;
    if (bytes[0] != ESC) {
        key.name = KeyName::CHARACTER;
        key.character = static_cast<uint8_t>(bytes[0]);
        return 1;
    }
    size_t taken = 0;
    if (bytes.size() >= 2) {
        if (bytes[1] == '[') {
            taken = decode_control_sequence(bytes, key);
        } else if (bytes[1] == 'O') {
            if (bytes.size() >= 3) {
                key = named(cursor_key(bytes[2]));
                taken = 3;
            }
        } else if (bytes[1] == ESC) {
            key = named(KeyName::ESCAPE_KEY); // Esc, then whatever the second ESC begins
            taken = 1;
        } else {
            key = named(KeyName::OTHER); // a key pressed with Alt
            taken = 2;
        }
    }
    if (taken > 0 || !complete) return taken;
    key = named(bytes.size() == 1 ? KeyName::ESCAPE_KEY : KeyName::OTHER);
    return bytes.size();
}
