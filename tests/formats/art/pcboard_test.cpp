// PCBoard: each colour code, line end, TAB and macro from small texts, as the
// rows of cells they draw; the rule that tells a PCBoard text by its bytes.
#include "formats/art/pcboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The picture that a text draws, as rows of characters (trailing blanks in
// 00 left out) and rows of attributes (as many as the characters).
struct Drawn {
    // A wholly blank row stays in the list as an empty string, so the length of the list is the
    // number of rows measured.
    std::vector<std::string> characters;
    std::vector<std::vector<uint8_t>> attributes;
};

// Sizes the canvas with measure_pcboard, then hands decode_pcboard a buffer of just that size. The
// two must agree on the number of rows: a row measured but never drawn shows up in the result, and
// a row drawn but not measured has no room.
Drawn draw(const std::string& text, size_t columns = PCBOARD_COLUMNS) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    ArtSize size = measure_pcboard(bytes, text.size(), columns);
    EXPECT_EQ(size.columns, columns);
    // Two bytes a cell, the character and then its attribute. The fill of EE is neither a blank
    // nor a zero attribute, so a cell that the decoder leaves unwritten fails the comparison
    // instead of passing as an empty one.
    std::vector<uint8_t> cells(2 * size.columns * size.rows, 0xEE);
    decode_pcboard(bytes, text.size(), ScreenView{cells.data(), size.rows, size.columns});
    Drawn drawn;
    for (size_t row = 0; row < size.rows; ++row) {
        size_t kept = size.columns;
        auto cell = [&](size_t column) { return &cells[2 * (row * size.columns + column)]; };
        // Both bytes must be blank for a cell to be dropped: a space in a colour is part of the
        // picture, as after @CLREOL@ in 40, where all 80 cells are kept. Testing `kept > 0` first
        // stops `kept - 1` from wrapping round on a blank row.
        while (kept > 0 && cell(kept - 1)[0] == ' ' && cell(kept - 1)[1] == 0)
            --kept;
        std::string characters;
        std::vector<uint8_t> attributes;
        for (size_t column = 0; column < kept; ++column) {
            characters.push_back(static_cast<char>(cell(column)[0]));
            attributes.push_back(cell(column)[1]);
        }
        drawn.characters.push_back(characters);
        drawn.attributes.push_back(attributes);
    }
    return drawn;
}

// Attributes of a row: each of `runs` is a count and an attribute.
std::vector<uint8_t> runs(std::initializer_list<std::pair<size_t, uint8_t>> list) {
    // {{2, 0x1F}, {1, 0x4E}} becomes 1F 1F 4E.
    std::vector<uint8_t> attributes;
    for (auto [count, attribute] : list)
        attributes.insert(attributes.end(), count, attribute);
    return attributes;
}

TEST(PcBoard, TextsDrawTheirCells) {
    // Columns that the cursor jumps over hold a space in 00, not in the current colour: "a\tb" has
    // attributes 07, seven zeros, 07. Columns in @POS:n@ count from 1, so in "a@POS:5@b@POS:2@c"
    // the c lands right after the a. The literal is broken after \x1a because a hex escape would
    // take the "cd" behind it as more digits.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> characters;
        std::vector<std::vector<uint8_t>> attributes;
    } cases[] = {
        {"light grey on black until a code", "Hi", {"Hi"}, {runs({{2, 0x07}})}},
        {"@X: background, then foreground", "@X1FHi@X4Ey", {"Hiy"}, {runs({{2, 0x1F}, {1, 0x4E}})}},
        {"hex digits of either case", "@X1fa@Xc0b", {"ab"}, {{0x1F, 0xC0}}},
        {"@x, or a digit that is not hex, is text", "@x1F@X1G", {"@x1F@X1G"}, {runs({{8, 0x07}})}},
        {"CR LF and LF end lines", "a\r\nb\nc", {"a", "b", "c"}, {{0x07}, {0x07}, {0x07}}},
        {"a lone CR goes back to column 1", "abc\rX", {"Xbc"}, {runs({{3, 0x07}})}},
        {"a TAB goes to the next multiple of 8",
         "a\tb\t\tc",
         {"a       b               c"},
         {{0x07, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07}}},
        {"lines that draw nothing make no row at the end", "a\r\n\r\n\r\n", {"a"}, {{0x07}}},
        {"a blank line between rows is a row", "a\r\n\r\nb", {"a", "", "b"}, {{0x07}, {}, {0x07}}},
        {"1A ends the text",
         "ab\x1a"
         "cd",
         {"ab"},
         {runs({{2, 0x07}})}},
        {"@CLS@ clears the canvas and goes home", "abc\r\ndef@CLS@X", {"X"}, {{0x07}}},
        {"@CLREOL@ blanks the rest of the row in the colour",
         "@X40ab@CLREOL@c",
         {"abc" + std::string(77, ' ')},
         {runs({{80, 0x40}})}},
        {"@POS:n@ moves to column n", "a@POS:5@b@POS:2@c", {"ac  b"}, {{0x07, 0x07, 0, 0, 0x07}}},
        {"@POS:n@ past the canvas goes to its last column",
         "@POS:99@z",
         {std::string(79, ' ') + "z"},
         {runs({{79, 0}, {1, 0x07}})}},
        {"the BBS's macros draw nothing",
         "a@USER@b@TIMELEFT@c@USER:20@d@BEEP@e@PAUSE@f",
         {"abcdef"},
         {runs({{6, 0x07}})}},
        {"other words between @ are text",
         "@FOO@ @user@ me@home",
         {"@FOO@ @user@ me@home"},
         {runs({{20, 0x07}})}},
        {"a macro without its closing @ is text", "@USER", {"@USER"}, {runs({{5, 0x07}})}},
        {"control bytes are glyphs",
         std::string("\x01\x1b[0m", 5),
         {"\x01\x1b[0m"},
         {runs({{5, 0x07}})}},
    };
    for (const auto& c : cases) {
        Drawn drawn = draw(c.text);
        // Whole lists are compared, so a row too many or too few fails as well as a wrong cell.
        EXPECT_EQ(drawn.characters, c.characters) << c.what;
        // A cell left blank in 00 counts as attribute 0 inside a row.
        EXPECT_EQ(drawn.attributes, c.attributes) << c.what;
    }
}

TEST(PcBoard, ARowWrapsAtItsLastColumn) {
    std::string row(80, 'x');
    // 81 characters on 80 columns: the last one opens a second row with no line end in the text.
    Drawn drawn = draw(row + "y");
    EXPECT_EQ(drawn.characters, (std::vector<std::string>{row, "y"}));
    // A line end after a full row leaves that row, then starts another: a blank row.
    drawn = draw(row + "\r\ny");
    EXPECT_EQ(drawn.characters, (std::vector<std::string>{row, "", "y"}));
    // Another canvas width, for a caller that asks for one.
    drawn = draw("abcdef", 4);
    // With 4 columns the e is the fifth character and starts row 2, so the wrap follows the width
    // passed in and not PCBOARD_COLUMNS.
    EXPECT_EQ(drawn.characters, (std::vector<std::string>{"abcd", "ef"}));
}

// 20000 repeats of 7 bytes make a text of 140000 bytes, but each clear takes the cursor home, so
// the measured canvas must stay at one row that holds only the last "ab".
TEST(PcBoard, ManyClearsCostNoMoreThanTheirRows) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "@CLS@ab";
    Drawn drawn = draw(text);
    EXPECT_EQ(drawn.characters, std::vector<std::string>{"ab"});
}

TEST(PcBoard, TellsAColourCodeAnywhere) {
    // A code is a capital X after @ and then two hex digits of either case. "@X1" ends before its
    // second digit, so the search must stop at the length given and not look beyond it. In
    // "@@@X0F" the first two @ lead nowhere, and the search has to go on from the very next byte
    // to find the third.
    const struct {
        std::string text;
        bool holds;
    } cases[] = {
        {"@X1F", true},
        {"text, then @X07 light grey", true},
        {"@Xc0", true},
        {"@X1", false},
        {"@X1G", false},
        {"@x1F", false},
        {"@1F@ colour-code text", false},
        {"", false},
        {"@@@X0F", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holds_pcboard_colour_code(reinterpret_cast<const uint8_t*>(c.text.data()),
                                            c.text.size()),
                  c.holds)
            << c.text;
}

} // namespace
