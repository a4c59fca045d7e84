// Binary text: the width from a SAUCE record of binary text or 160 columns,
// the height from the length (a last partial row kept unless it is black
// padding, half a cell no cell), no picture without a whole cell, and the
// cells copied with the missing ones blank in attribute 0.
#include "formats/art/binary_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A SAUCE record as read_sauce gives it for a data type and a file type.
SauceRecord sauce_of(uint8_t data_type, uint8_t file_type) {
    SauceRecord record;
    record.present = true;
    record.data_type = data_type;
    record.file_type = file_type;
    record.type_info[0] = 80; // the width of character art, never that of binary text
    return record;
}

// count cells of one character and attribute.
std::string cells_of(size_t count, char character = 'x', char attribute = '\x1f') {
    std::string cells;
    for (size_t i = 0; i < count; ++i)
        cells += {character, attribute};
    return cells;
}

TEST(BinaryText, TheWidthIsTwiceTheFileTypeOfABinaryTextRecordElse160) {
    const struct {
        const char* what;
        SauceRecord sauce;
        size_t columns;
    } cases[] = {
        {"no record", SauceRecord{}, 160},
        {"binary text of file type 40", sauce_of(5, 40), 80},
        {"binary text of file type 255", sauce_of(5, 255), 510},
        {"binary text of file type 0: no width, ignored", sauce_of(5, 0), 160},
        {"a record of character art gives no width to binary text", sauce_of(1, 1), 160},
        {"a record of XBin", sauce_of(6, 0), 160},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_binary_text_columns(c.sauce), c.columns) << c.what;
}

TEST(BinaryText, TheHeightIsTheLengthOverTwiceTheWidth) {
    const SauceRecord four_columns = sauce_of(5, 2);
    const struct {
        const char* what;
        std::string bytes;
        size_t rows; // 0: refused
    } cases[] = {
        {"whole rows", cells_of(12), 3},
        {"a partial row that shows a glyph is kept", cells_of(8) + cells_of(1), 3},
        {"a partial row on a coloured background is kept", cells_of(8) + cells_of(1, ' ', '\x10'),
         3},
        {"a partial row with the blink bit is kept", cells_of(8) + cells_of(1, ' ', '\x80'), 3},
        {"black padding below whole rows is left out",
         cells_of(8) + cells_of(1, ' ', '\x07') + cells_of(1, '\xb0', '\x00') +
             cells_of(1, '\0', '\x04'),
         2},
        {"black padding that is all there is is kept", cells_of(3, ' ', '\x07'), 1},
        {"half a cell at the end is no cell", cells_of(8) + "\x1a", 2},
        {"one cell", cells_of(1), 1},
        {"one byte: no picture", "x", 0},
        {"no byte: no picture", "", 0},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        ArtSize size;
        std::string reason;
        bool measured = measure_binary_text(bytes, c.bytes.size(), four_columns, size, reason);
        EXPECT_EQ(measured, c.rows != 0) << c.what;
        if (!measured) continue;
        EXPECT_EQ(size.columns, 4u) << c.what;
        EXPECT_EQ(size.rows, c.rows) << c.what;
    }
    ArtSize size;
    std::string reason;
    EXPECT_FALSE(
        measure_binary_text(reinterpret_cast<const uint8_t*>("x"), 1, four_columns, size, reason));
    EXPECT_EQ(reason, "no picture: 1 byte, not one character and its attribute");
}

TEST(BinaryText, TheCellsAreCopiedAndTheMissingOnesAreBlankInAttributeZero) {
    // An exact-size copy: an odd length, the last byte half a cell.
    std::string file = "A\x1f"
                       "B\x4e"
                       "C\x9a"
                       "D";
    std::vector<uint8_t> bytes(file.begin(), file.end());
    std::vector<uint8_t> cells(2 * 2 * 4, 0xEE);
    uint64_t stored = 0;
    decode_binary_text(bytes.data(), bytes.size(), ScreenView{cells.data(), 2, 4, &stored});
    EXPECT_EQ(std::string(cells.begin(), cells.end()), std::string("A\x1f"
                                                                   "B\x4e"
                                                                   "C\x9a",
                                                                   6) +
                                                           cells_of(5, ' ', '\0'));
    EXPECT_EQ(stored, 8u);

    std::vector<uint8_t> few(2 * 2, 0xEE);
    decode_binary_text(bytes.data(), bytes.size(), ScreenView{few.data(), 1, 2, nullptr});
    EXPECT_EQ(std::string(few.begin(), few.end()), "A\x1f"
                                                   "B\x4e")
        << "no cell past the view";
}

} // namespace
