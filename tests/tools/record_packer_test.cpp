// Packing cells into display-file records: the shortest records, and records
// that draw the cells back exactly.
#include "formats/display/display_file.h"
#include "help/record_packer.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Cells of one text in one attribute.
Bytes text_cells(const std::string& text, uint8_t attribute) {
    Bytes cells;
    for (char c : text) {
        cells.push_back(static_cast<uint8_t>(c));
        cells.push_back(attribute);
    }
    return cells;
}

// Two runs of cells one after the other.
Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The screen's first 4000 bytes.
Bytes screen_bytes() {
    return Bytes(screen_buffer(), screen_buffer() + 4000);
}

// Packs the screen, clears it and draws the records again.
void redraw_packed_screen() {
    std::string image = display_file_with(pack_display_records(screen_buffer(), 2000));
    draw_rows({}, 0x00);
    render_display_records(screen_view(), reinterpret_cast<const uint8_t*>(image.data()),
                           static_cast<int32_t>(image.size()), true);
}

TEST(PackDisplayRecords, ChoosesTheShortestRecords) {
    struct {
        const char* what;
        Bytes cells;
        Bytes records;
    } cases[] = {
        {"one cell", text_cells("A", 0x1F), {0x41, 0x1F}},
        {"two cells as literals", text_cells("AB", 0x07), {0x41, 0x07, 0x42, 0x07}},
        {"four cells as a string",
         text_cells("ABCD", 0x07),
         {0x00, 0x41, 0x07, 0x42, 0x43, 0x44, 0x00}},
        {"a character 0x00", {0x00, 0x07}, {0x00, 0x00, 0x07, 0x00}},
        {"a character 0xFF", {0xFF, 0x07}, {0x00, 0xFF, 0x07, 0x00}},
        {"0xFF inside a string",
         text_cells("AB\xFF"
                    "C",
                    0x07),
         {0x00, 0x41, 0x07, 0x42, 0xFF, 0x43, 0x00}},
        {"six equal cells as a run", text_cells("xxxxxx", 0x70), {0xFF, 0x78, 0x70, 0x00, 0x06}},
        {"a string stops at another attribute",
         joined(text_cells("ABCD", 0x07), text_cells("E", 0x1E)),
         {0x00, 0x41, 0x07, 0x42, 0x43, 0x44, 0x00, 0x45, 0x1E}},
        {"a whole blank screen",
         text_cells(std::string(2000, ' '), 0x07),
         {0xFF, 0x20, 0x07, 0x07, 0xD0}},
        {"runs hold at most 32767 cells",
         text_cells(std::string(65534, '-'), 0x07),
         {0xFF, 0x2D, 0x07, 0x7F, 0xFF, 0xFF, 0x2D, 0x07, 0x7F, 0xFF}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack_display_records(c.cells.data(), c.cells.size() / 2), c.records) << c.what;
}

TEST(PackDisplayRecords, TheRecordsDrawTheScreenBack) {
    prepare_test_machine();
    std::mt19937 random(20261222);
    for (int screen = 0; screen < 20; ++screen) {
        // Few characters and attributes, so that runs and strings occur, and
        // 0x00 and 0xFF among the characters.
        const uint8_t characters[] = {0x00, 0xFF, ' ', ' ', ' ', 'a', 'b', 0xDB};
        for (size_t cell = 0; cell < 2000; ++cell) {
            uint8_t character = characters[random() % 8];
            auto attribute = static_cast<uint8_t>(screen % 2 == 0 ? 0x07 : 0x10 * (random() % 3));
            store_cell(cell, character, attribute);
        }
        Bytes before = screen_bytes();
        redraw_packed_screen();
        EXPECT_EQ(screen_bytes(), before) << "screen " << screen;
    }
}

} // namespace
