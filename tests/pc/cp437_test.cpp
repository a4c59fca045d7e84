// The CP437 glyph table and its UTF-8 form.
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <set>

// Checks chosen codes against code points written out by hand. The next test looks only at the
// table's shape, so two swapped glyphs would pass there and fail here.
TEST(Cp437, KnownGlyphsAcrossTheTable) {
    struct Case {
        uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'},
        {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'},
        {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
        {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9B, U'\u00A2'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
        {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
        {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437_code_point(c.code), c.glyph) << "code " << int{c.code};
}

TEST(Cp437, EveryCodeIsAPrintableGlyphAndOnlyThreeAreBlank) {
    std::set<char32_t> glyphs;
    int blanks = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        char32_t glyph = cp437_code_point(static_cast<uint8_t>(code));
        // Rules out the control ranges 0x00-0x1F and 0x7F-0x9F.
        EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && (glyph < 0x80 || glyph >= 0xA0)) << code;
        EXPECT_EQ(cp437_is_blank(static_cast<uint8_t>(code)), glyph == U' ') << code;
        if (glyph == U' ')
            ++blanks;
        else
            glyphs.insert(glyph);
    }
    EXPECT_EQ(blanks, 3);           // 0x00, 0x20 and 0xFF
    // Blanks stay out of the set, so 256 - 3 = 253; a glyph used twice would make it smaller.
    EXPECT_EQ(glyphs.size(), 253u); // every other code a glyph of its own
}

TEST(Cp437, Utf8FormMatchesTheCodePoint) {
    for (int code = 0; code < 256; ++code) {
        std::string bytes;
        append_cp437_utf8(bytes, static_cast<uint8_t>(code));
        ASSERT_EQ(bytes.size(), cp437_utf8_length(static_cast<uint8_t>(code))) << code;
        // Decode it again.
        auto b = [&](size_t i) {
            return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
        };
        // The byte count picks the form. For 0xC9 the bytes E2 95 94 give 0x2000 + 0x540 + 0x14 =
        // 0x2554.
        char32_t decoded = bytes.size() == 1 ? b(0)
                           : bytes.size() == 2
                               ? (b(0) & 0x1F) << 6 | (b(1) & 0x3F)
                               : (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        EXPECT_EQ(decoded, cp437_code_point(static_cast<uint8_t>(code))) << code;
    }
    // Literal bytes, so one result is checked without the decoder above.
    std::string box;
    append_cp437_utf8(box, 0xC9);
    EXPECT_EQ(box, "\xE2\x95\x94"); // ╔
}
