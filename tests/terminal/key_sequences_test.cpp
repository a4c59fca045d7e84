// The keys in what a terminal sends: each form of the keys that move about,
// the mouse wheel's reports, an Esc alone against the start of a sequence,
// and keys typed ahead one after another.
#include "terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the bytes handed to decode_key_press, and the count and key it must give
// back for them.
struct KeyCase {
    const char* what;
    std::string bytes;
    // True when no more bytes will follow. It decides how an unfinished start reads: "\x1b" with
    // false takes 0 bytes and gives NONE, with true it takes 1 and gives ESCAPE_KEY.
    bool complete;
    // Bytes used up from the front, which can be fewer than were given: "np" takes 1 and leaves
    // the "p" for the next call.
    size_t taken;
    KeyName name;
    // Compared only in rows that expect CHARACTER; the others leave it out and get 0.
    uint8_t character = 0;
};

} // namespace

TEST(KeySequences, EachFormReadsAsItsKey) {
    // The X10 report carries its button code plus 32 in one byte: 'a' is 97, so 65, the same wheel
    // code as in the SGR row. Shift adds 4, hence 68 for 64. In a new row, a hex digit straight
    // after \x1b would be read as part of the escape, so split the literal there.
    const KeyCase cases[] = {
        {"a letter", "q", false, 1, KeyName::CHARACTER, 'q'},
        {"a blank", " ", false, 1, KeyName::CHARACTER, ' '},
        {"keys typed ahead: the first", "np", false, 1, KeyName::CHARACTER, 'n'},
        {"Up, xterm", "\x1b[A", false, 3, KeyName::UP},
        {"Down, application mode", "\x1bOB", false, 3, KeyName::DOWN},
        {"Right", "\x1b[C", false, 3, KeyName::RIGHT},
        {"Left", "\x1b[D", false, 3, KeyName::LEFT},
        {"Up with Ctrl", "\x1b[1;5A", false, 6, KeyName::UP},
        {"Page Up", "\x1b[5~", false, 4, KeyName::PAGE_UP},
        {"Page Down", "\x1b[6~", false, 4, KeyName::PAGE_DOWN},
        {"Home, xterm", "\x1b[H", false, 3, KeyName::HOME},
        {"Home, application mode", "\x1bOH", false, 3, KeyName::HOME},
        {"Home, VT and Linux console", "\x1b[1~", false, 4, KeyName::HOME},
        {"Home, rxvt", "\x1b[7~", false, 4, KeyName::HOME},
        {"End, xterm", "\x1b[F", false, 3, KeyName::END},
        {"End, VT and Linux console", "\x1b[4~", false, 4, KeyName::END},
        {"End, rxvt", "\x1b[8~", false, 4, KeyName::END},
        {"Insert", "\x1b[2~", false, 4, KeyName::OTHER},
        {"F5 of the Linux console", "\x1b[[E", false, 4, KeyName::OTHER},
        {"F1, application mode", "\x1bOP", false, 3, KeyName::OTHER},
        {"Alt and a letter", "\x1bq", false, 2, KeyName::OTHER},
        {"the wheel away, SGR", "\x1b[<64;10;5M", false, 11, KeyName::WHEEL_UP},
        {"the wheel towards, SGR", "\x1b[<65;10;5M", false, 11, KeyName::WHEEL_DOWN},
        {"the wheel with Shift, SGR", "\x1b[<68;1;1M", false, 10, KeyName::WHEEL_UP},
        {"a button pressed, SGR", "\x1b[<0;3;4M", false, 9, KeyName::OTHER},
        {"a button let go, SGR", "\x1b[<0;3;4m", false, 9, KeyName::OTHER},
        {"the wheel towards, X10", "\x1b[Ma!!", false, 6, KeyName::WHEEL_DOWN},
        {"a button, X10", "\x1b[M !!", false, 6, KeyName::OTHER},
        {"Esc, then another key's sequence", "\x1b\x1b[A", false, 1, KeyName::ESCAPE_KEY},
        {"a sequence cut by a control byte", "\x1b[1\x1b[B", false, 3, KeyName::OTHER},
        {"Esc, and more may come", "\x1b", false, 0, KeyName::NONE},
        {"half a sequence, and more may come", "\x1b[1", false, 0, KeyName::NONE},
        {"half a mouse report, and more may come", "\x1b[<64;1", false, 0, KeyName::NONE},
        {"Esc alone", "\x1b", true, 1, KeyName::ESCAPE_KEY},
        {"half a sequence, and no more", "\x1b[1", true, 3, KeyName::OTHER},
        {"nothing", "", true, 0, KeyName::NONE},
    };
    for (const KeyCase& c : cases) {
        // Made anew for each row, so that no result of an earlier row can pass for this one's.
        KeyPress key;
        EXPECT_EQ(decode_key_press(c.bytes, c.complete, key), c.taken) << c.what;
        EXPECT_EQ(key.name, c.name) << c.what;
        if (c.name == KeyName::CHARACTER) {
            EXPECT_EQ(key.character, c.character) << c.what;
        }
    }
}

TEST(KeySequences, ASequenceThatNeverEndsIsTakenInBoundedPieces) {
    // 102 bytes with no final byte. Although more may come, the decoder must not answer 0 here, or
    // the input would wait for ever.
    std::string junk = "\x1b[" + std::string(100, '1');
    KeyPress key;
    size_t taken = decode_key_press(junk, false, key);
    EXPECT_EQ(key.name, KeyName::OTHER);
    // Past the "\x1b[" at least, but no more than 32 of the 102 bytes in one call.
    EXPECT_GT(taken, 2u);
    EXPECT_LE(taken, 32u);
}
