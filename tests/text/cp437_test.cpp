// The CP437 glyph table and its UTF-8 form.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// Pins chosen codes to fixed glyphs, which the sweep over all 256 codes cannot do: that one would
// still pass if two glyphs changed places.
TEST(Cp437, KnownGlyphsAcrossTheTable) {
    struct Case {
        uint8_t code;
        char32_t glyph;
    };
    // Codes below 0x20 are expected as pictures, not as controls: 0x0A gives U+25D9 rather than a
    // line feed. 0x00 and 0xFF both come out as a plain space.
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
    for (int code = 0; code < 256; ++code) {
        char32_t glyph = cp437_code_point(static_cast<uint8_t>(code));
        // Shuts out the control ranges a terminal could act on: below 0x20, 0x7F, and 0x80 to
        // 0x9F.
        EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && (glyph < 0x80 || glyph >= 0xA0)) << code;
        EXPECT_EQ(cp437_is_blank(static_cast<uint8_t>(code)), glyph == U' ') << code;
        if (glyph == U' ')
            ++blanks;
        else
            glyphs.insert(glyph);
    }
    EXPECT_EQ(blanks, 3);           // 0x00, 0x20 and 0xFF
    // The set drops duplicates, so two codes sharing a glyph would leave fewer than 256 - 3 = 253
    // entries.
    EXPECT_EQ(glyphs.size(), 253u); // every other code a glyph of its own
}

TEST(Cp437, Utf8FormMatchesTheCodePoint) {
    for (int code = 0; code < 256; ++code) {
        std::string bytes;
        append_cp437_utf8(bytes, static_cast<uint8_t>(code));
        // An ASSERT, because the decoding below picks its branch and its indexes from this size.
        ASSERT_EQ(bytes.size(), cp437_utf8_length(static_cast<uint8_t>(code))) << code;
        // Decode it again.
        auto b = [&](size_t i) {
            // The step through unsigned char keeps a byte such as 0xE2 at 0xE2 where char is
            // signed, instead of extending its sign.
            return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
        };
        // Two bytes carry 5 + 6 bits and three carry 4 + 6 + 6. For 0xC9 the bytes E2 95 94 give
        // 0x2000 | 0x540 | 0x14 = 0x2554.
        char32_t decoded = bytes.size() == 1 ? b(0)
                           : bytes.size() == 2
                               ? (b(0) & 0x1F) << 6 | (b(1) & 0x3F)
                               : (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        EXPECT_EQ(decoded, cp437_code_point(static_cast<uint8_t>(code))) << code;
    }
    // Fixed bytes check the encoder without relying on the decoder above.
    std::string box;
    append_cp437_utf8(box, 0xC9);
    EXPECT_EQ(box, "\xE2\x95\x94"); // ╔
}

namespace {

// Whether a text of bytes looks like UTF-8.
bool looks_like_utf8(const std::string& text) {
    return looks_like_utf8_text(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

TEST(LooksLikeUtf8Text, NoTwoGlyphsOfTheUpperHalfAreTakenForUtf8) {
    // As a text alone, as ANSI art of two cells, after a word, and inside one.
    const struct {
        const char* before;
        const char* after;
    } contexts[] = {{"", ""}, {"\x1b[31m", "\r\n\x1a"}, {"Hello ", ""}, {"a", "b"}, {"@1F@", "x"}};
    // Counts the pairs that are well-formed UTF-8, to show that the refusals below also cover
    // pairs that validity alone would let through.
    size_t valid = 0;
    for (int first = 0x80; first < 0x100; ++first)
        for (int second = 0x80; second < 0x100; ++second) {
            std::string pair = {static_cast<char>(first), static_cast<char>(second)};
            valid += holds_utf8_text(reinterpret_cast<const uint8_t*>(pair.data()), 2) ? 1 : 0;
            for (const auto& context : contexts)
                EXPECT_FALSE(looks_like_utf8(context.before + pair + context.after))
                    << std::hex << first << " " << second << " after \"" << context.before << "\"";
        }
    // 0xC2 to 0xDF are 30 lead bytes and 0x80 to 0xBF are 64 continuation bytes, so 1920 of the
    // 16384 pairs decode.
    EXPECT_EQ(valid, 30u * 64) << "the pairs of a lead C2 to DF and a byte 80 to BF are UTF-8";
}

TEST(LooksLikeUtf8Text, NoArtOfBoxPiecesBlocksAndShadesIsTakenForUtf8) {
    // Every piece of one to four of them (B0 to DF, and the square FE), alone
    // and beside a label.
    std::string glyphs;
    for (int glyph = 0xB0; glyph <= 0xDF; ++glyph)
        glyphs.push_back(static_cast<char>(glyph));
    glyphs.push_back('\xFE');
    // 48 codes from 0xB0 to 0xDF and 0xFE make 49.
    const size_t count = glyphs.size();
    for (size_t length = 1; length <= 4; ++length) {
        // Becomes 49 to the power of length: 49, 2401, 117649 and 5764801.
        size_t pieces = 1;
        for (size_t i = 0; i < length; ++i)
            pieces *= count;
        for (size_t piece = 0; piece < pieces; ++piece) {
            std::string text;
            // Reads the piece number as digits in base 49, lowest first, so each number gives a
            // different string and none is left out. With length 2, piece 50 gives digits 1 and 1,
            // the text B1 B1.
            for (size_t i = 0, rest = piece; i < length; ++i, rest /= count)
                text.push_back(glyphs[rest % count]);
            // ASSERT ends the test at the first wrong piece; EXPECT could report millions.
            ASSERT_FALSE(looks_like_utf8(text)) << "piece " << piece << " of " << length;
            // Labels are tried up to three glyphs only, since at four they would add two more
            // calls for each of 5764801 pieces.
            if (length <= 3) {
                ASSERT_FALSE(looks_like_utf8("Menu" + text + "Exit")) << text;
                ASSERT_FALSE(looks_like_utf8(text + "Title" + text)) << text;
            }
        }
    }
    // Boxes with labels, where a box piece stands beside a letter.
    for (const char* piece :
         {"Title\xc4\xbf", "Name\xc4\xb4 Date\xc4\xbf", "\xc3\xb4Menu", "Text\xc3\xb3", "A\xcd\xbb",
          "\xd0\xb0\xd0\xb1\xd0\xb2\xd0\xb1", "\xdb\xb2\xdb\xb1", "Hello \xdb\xb0", "\xcd\xbb"})
        EXPECT_FALSE(looks_like_utf8(piece)) << piece;
}

// Refused rows that open with an arrow show that the character after it can outweigh a sign that
// the accepted "arrows" row also holds. In DA C4 BF the lead DA lacks its continuation byte, so
// the text is refused although C4 BF alone would decode.
TEST(LooksLikeUtf8Text, TextsAndArtInUtf8) {
    const struct {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"box drawing", "┌─┐\r\n└─┘", true},
        {"a block and an accent", "\x1b[31m██ café", true},
        {"arrows", "@1F@→↑", true},
        {"an emoji", "fine 👍", true},
        {"braille", "⠿⠇", true},
        {"a byte order mark", "\xef\xbb\xbf@07@caf\xc3\xa9", true},
        {"two accented letters in words", "Größe", true},
        {"café crème", "café crème", true},
        {"one accented letter alone says nothing", "Hello café", false},
        {"no-break spaces and signs say nothing", "20°C © 2024", false},
        {"Greek letters alone", "Καλημέρα", false},
        {"Cyrillic with a dash", "Привет — мир", true},
        {"Japanese", "日本語のテキスト", true},
        {"a mix of Greek and Cyrillic", "→ αб", false},
        {"a C1 control", "→ \xc2\x85", false},
        {"Hebrew", "→ שלום", false},
        {"Arabic", "→ سلام", false},
        {"IPA", "→ ʃ", false},
        {"a combining mark", "→ e\xcc\x81", false},
        {"private use", "→ \xee\x80\x80", false},
        {"not valid UTF-8", "\xda\xc4\xbf", false},
        {"ASCII", "plain", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looks_like_utf8(c.text), c.utf8) << c.what;
}

// Art made by toilet, figlet, chafa and lolcat (tests/text/utf8_art/README.md).
TEST(LooksLikeUtf8Text, TheArtOfUtf8Tools) {
    // Starts from the source directory set at build time, so the working directory of the test run
    // does not need to be the folder's parent.
    std::filesystem::path folder =
        std::filesystem::path(VORTANEX_SOURCE_DIR) / "tests/text/utf8_art";
    size_t samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Skips the folder's notes, which are not samples.
        if (entry.path().extension() == ".md") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string art((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(looks_like_utf8(art)) << entry.path().filename();
        ++samples;
    }
    // Without a lower bound, an empty folder would pass with nothing checked.
    EXPECT_GE(samples, 8u);
}

TEST(LooksLikeUtf8Text, NoFileOfTheCorpus) {
    std::filesystem::path corpus =
        std::filesystem::path(VORTANEX_SOURCE_DIR) / "../shared/corpus/ansi";
    // Must come before the iterator, which throws on a missing directory; the skip also returns
    // from the test.
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().filename() == "SOURCES.md") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string art((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // EXPECT lets the loop go on, so one run names every file taken for UTF-8.
        EXPECT_FALSE(looks_like_utf8(art)) << entry.path().filename();
    }
}
