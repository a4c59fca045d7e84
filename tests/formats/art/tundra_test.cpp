// TundraDraw: each command from small streams, the colours of 24 bits and
// the nearest PC attribute of each cell, and every command cut off refused.
#include "formats/art/tundra.h"
#include "support/art_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace art_files;

// A stream drawn: its size, cells and colours; "" or the reason.
struct Drawn {
    // When this is not empty the stream was refused, and `cells` and `colours` have no elements to
    // look at.
    std::string reason;
    ArtSize size;
    std::vector<uint8_t> cells;
    std::vector<CellColours> colours;
};

// Puts the header in front, measures, and only then makes room and decodes. The header takes 9
// bytes, the 18 and the eight letters of TUNDRA24, so a stream starts at byte 9 of the file.
Drawn draw(const std::string& stream) {
    std::string file = tundra_header() + stream;
    std::vector<uint8_t> bytes(file.begin(), file.end());
    Drawn drawn;
    if (!measure_tundra(bytes.data(), bytes.size(), drawn.size, drawn.reason)) return drawn;
    // Filled with EE so that a cell the decoder skips cannot pass for a black blank one:
    // decode_tundra has to write the undrawn cells too.
    drawn.cells.assign(2 * drawn.size.columns * drawn.size.rows, 0xEE);
    drawn.colours.assign(drawn.size.columns * drawn.size.rows, CellColours{});
    decode_tundra(bytes.data(), bytes.size(),
                  ScreenView{drawn.cells.data(), drawn.size.rows, drawn.size.columns},
                  drawn.colours.data());
    return drawn;
}

// A cell as text: its character, attribute and colours.
std::string describe(const Drawn& drawn, size_t row, size_t column) {
    // One index serves both lists: `colours` has one entry a cell, `cells` two bytes, so the
    // character is at twice the index and the attribute right after it.
    size_t cell = row * drawn.size.columns + column;
    const CellColours& c = drawn.colours[cell];
    char text[64];
    std::snprintf(text, sizeof text, "%c %02X %02x%02x%02x/%02x%02x%02x", drawn.cells[2 * cell],
                  drawn.cells[2 * cell + 1], c.foreground.red, c.foreground.green,
                  c.foreground.blue, c.background.red, c.background.green, c.background.blue);
    return text;
}

TEST(TundraDraw, CommandsDrawCellsInTheirColours) {
    // The attribute is the nearest PC colour while the 24 bits are kept exactly. ff0000 gives 4,
    // since aa0000 is off by 85 in one level and ff5555 by 85 in two. A background has only the
    // first eight colours to choose from, so ffff55 becomes 7, not bright yellow. A colour stays
    // in force for later characters, as the C after the red B shows.
    const struct {
        const char* what;
        std::string stream;
        size_t rows;
        size_t row, column;
        std::string cell;
    } cases[] = {
        {"light grey on black to begin with", "A", 1, 0, 0, "A 07 aaaaaa/000000"},
        {"2 sets the foreground and draws", tundra_foreground('B', 255, 0, 0) + "C", 1, 0, 1,
         "C 04 ff0000/000000"},
        {"4 sets the background and draws", tundra_background('D', 0, 0, 200), 1, 0, 0,
         "D 17 aaaaaa/0000c8"},
        {"6 sets both", tundra_both('E', tundra_colour(0, 255, 0), tundra_colour(10, 20, 30)), 1, 0,
         0, "E 02 00ff00/0a141e"},
        {"a bright background is the nearest of the eight", tundra_background('F', 255, 255, 85), 1,
         0, 0, "F 77 aaaaaa/ffff55"},
        {"a move: row, then column, from 0", tundra_move(2, 5) + "G", 3, 2, 5,
         "G 07 aaaaaa/000000"},
        {"the cells it does not draw are black", tundra_move(1, 0) + "H", 2, 0, 0,
         "  00 000000/000000"},
        {"the 81st character wraps", std::string(80, 'x') + "I", 2, 1, 0, "I 07 aaaaaa/000000"},
        {"a move up keeps the rows below", std::string(200, 'y') + tundra_move(0, 0) + "J", 3, 0, 0,
         "J 07 aaaaaa/000000"},
        {"the first byte of a colour is left alone", "\x02K" + std::string("\x7f\x01\x02\x03", 4),
         1, 0, 0, "K 00 010203/000000"},
    };
    for (const auto& c : cases) {
        Drawn drawn = draw(c.stream);
        // Ends the test on a refused stream, because describe() would index empty lists.
        ASSERT_EQ(drawn.reason, "") << c.what;
        EXPECT_EQ(drawn.size.columns, 80u) << c.what;
        // The rows come from the furthest one reached, not from where the cursor ends: 200
        // characters fill 80, 80 and 40 cells, and the move back to the top still leaves 3 rows.
        EXPECT_EQ(drawn.size.rows, c.rows) << c.what;
        EXPECT_EQ(describe(drawn, c.row, c.column), c.cell) << c.what;
    }
}

TEST(TundraDraw, CutCommandsAndMovesOffTheCanvasAreRefused) {
    // Offsets in the reasons count from the start of the file: "ab" takes bytes 9 and 10, so the
    // move after it is at 11. The bytes needed do not include the command byte itself, so the
    // first 6 bytes of a move leave 5 of the 8 that it wants. Column 80 is the first one refused,
    // as columns count from 0.
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"no identifier", "\x18TUNDRA23x",
         "not a TundraDraw file: it does not begin with 18 and TUNDRA24"},
        {"a move cut off", tundra_header() + "ab" + tundra_move(1, 2).substr(0, 6),
         "truncated: the move command at byte 11 needs 8 bytes, and 5 follow"},
        {"a colour cut off", tundra_header() + tundra_foreground('a', 1, 2, 3).substr(0, 4),
         "truncated: the foreground command at byte 9 needs 5 bytes, and 3 follow"},
        {"a background cut off", tundra_header() + "\x04",
         "truncated: the background command at byte 9 needs 5 bytes, and 0 follow"},
        {"both colours cut off",
         tundra_header() +
             tundra_both('a', tundra_colour(1, 2, 3), tundra_colour(4, 5, 6)).substr(0, 9),
         "truncated: the colours command at byte 9 needs 9 bytes, and 8 follow"},
        {"a move past the 80th column", tundra_header() + tundra_move(3, 80),
         "a move to column 80, row 3 at byte 9: the canvas has columns 0 to 79"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
        ArtSize size;
        std::string reason;
        // The refusal comes from measuring, before a canvas is made or a cell is drawn.
        EXPECT_FALSE(measure_tundra(bytes.data(), bytes.size(), size, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

TEST(TundraDraw, AFarMoveIsMeasuredNotDrawn) {
    // A move a billion rows down is a size the source table refuses as too
    // large; measuring it costs nothing.
    std::string file = tundra_header() + tundra_move(1000000000, 0) + "x";
    // Calls measure_tundra directly and not draw(), which would ask for 160 bytes a row, about 160
    // GB for this stream.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    ArtSize size;
    std::string reason;
    ASSERT_TRUE(measure_tundra(bytes.data(), bytes.size(), size, reason));
    // Rows count from 0 in a move, so a character on row 1000000000 makes one row more than that.
    EXPECT_EQ(size.rows, 1000000001u);
}

} // namespace
