// The block copy of the screen: its result is that of a copy from the lowest
// address up, whichever way the bytes overlap.
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The copy as the PC's byte loop made it: one byte at a time from the lowest address up.
void copy_from_lowest_up(uint8_t* destination, const uint8_t* source, size_t n) {
    for (size_t i = 0; i < n; ++i)
        destination[i] = source[i];
}

// A buffer of the size of two screens whose bytes all differ from their neighbours.
std::vector<uint8_t> patterned_buffer() {
    std::vector<uint8_t> bytes(2 * 4000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

} // namespace

TEST(CopyBytes, GivesTheByteLoopsResultForEveryOverlap) {
    constexpr size_t ROW_BYTES = 160;
    struct Case {
        const char* what;
        size_t destination;
        size_t source;
        size_t n;
    };
    const Case cases[] = {
        {"the scroll: 24 rows up by one row", 0, ROW_BYTES, 24 * ROW_BYTES},
        {"the scroll of a 50-row screen", 0, ROW_BYTES, 49 * ROW_BYTES},
        {"up by one byte", 0, 1, 3999},
        {"down by one row: each row carried on", ROW_BYTES, 0, 24 * ROW_BYTES},
        {"down by one byte: the first byte carried through", 1, 0, 3999},
        {"down by three bytes", 3, 0, 1000},
        {"onto itself", 100, 100, 1000},
        {"apart", 4000, 0, 4000},
        {"touching", 1000, 0, 1000},
        {"nothing", 10, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected = patterned_buffer();
        std::vector<uint8_t> copied = expected;
        copy_from_lowest_up(expected.data() + c.destination, expected.data() + c.source, c.n);
        copy_bytes(copied.data() + c.destination, copied.data() + c.source, c.n);
        EXPECT_EQ(copied, expected) << c.what;
    }
}
