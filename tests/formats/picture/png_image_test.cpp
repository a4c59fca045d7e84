// PNG targets: the image of a screen of every character in every attribute,
// decoded and checked pixel by pixel against the font and the PC palette;
// which targets are PNG images; ANSI art the same directly and by way of a
// display file; and targets that cannot be created or written whole.
#include "formats/picture/picture_checks.h"
#include "formats/picture/png_image.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

using namespace picture_checks;

// Eight bytes, none of them NUL, so building the string from a literal keeps them all.
const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// The cells (row, column, as "r,c") whose pixels differ from the glyph of the
// screen's character in the attribute's colours; `rows` rows of 80 cells.
std::vector<std::string> cells_unlike_the_screen(const DecodedPng& image,
                                                 const std::vector<uint8_t>& screen, size_t rows,
                                                 bool colour) {
    // Read from the font once, at the first call, and kept for the later ones, since the table
    // does not change between screens.
    static const auto GLYPHS = read_font_glyphs();
    std::vector<std::string> wrong;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < ROW_CELLS; ++column) {
            size_t cell = row * ROW_CELLS + column;
            // Two bytes a cell, the character first, as in the screen buffer. The caller must have
            // seen that the image was read and is at least 640 pixels wide and 16 * rows high,
            // because neither the vector nor pixel() checks the index.
            uint8_t character = screen[2 * cell];
            // Without colour the attribute on the screen is ignored and 0x07 stands in for it,
            // light grey on black.
            uint8_t attribute = colour ? screen[2 * cell + 1] : 0x07;
            uint32_t foreground = pc_rgb(attribute & 0x0F);
            // Three bits, as bit 7 is blink and not part of the colour. Attribute 0x9E gives
            // foreground 14, 0xFFFF55, on background 1, 0x0000AA.
            uint32_t background = pc_rgb((attribute >> 4) & 0x07);
            bool same = true;
            for (size_t y = 0; y < CELL_HEIGHT; ++y)
                for (size_t x = 0; x < CELL_WIDTH; ++x) {
                    bool lit = (GLYPHS[character][y] & (0x80 >> x)) != 0;
                    uint32_t shown = image.pixel(column * CELL_WIDTH + x, row * CELL_HEIGHT + y);
                    // The flag is not set back within a cell, so one wrong pixel marks the cell
                    // and it is listed once, however many pixels differ.
                    if (shown != (lit ? foreground : background)) same = false;
                }
            if (!same) wrong.push_back(std::to_string(row) + "," + std::to_string(column));
        }
    }
    return wrong;
}

TEST(PngTarget, EveryCharacterInEveryAttributeIsItsGlyphInItsColours) {
    const struct {
        const char* what;
        uint16_t equipment_word;
        bool colour;
    } displays[] = {{"colour display", 0x0020, true},
                    {"monochrome display: every cell in attribute 7", 0x0030, false}};
    // The same fixture is drawn for both displays; the equipment word alone decides whether the
    // attributes count.
    for (const auto& display : displays) {
        TempFolder folder;
        MachineSetup setup;
        setup.equipment_word = display.equipment_word;
        prepare_test_machine(setup);
        draw_fixture();
        // Copied before the program runs, so that the image is compared with the screen as it was
        // drawn and not with whatever the run leaves in the buffer.
        std::vector<uint8_t> screen(screen_buffer(), screen_buffer() + 2 * screen_cells());
        ASSERT_EQ(run_program({"screen", "out.png"}), 0) << display.what;

        std::string bytes = read_bytes("out.png");
        DecodedPng image = decode_png(bytes);
        // Stops here when libpng refuses the file, because the pixel comparison below would
        // otherwise index an empty vector.
        ASSERT_TRUE(image.read) << display.what;
        EXPECT_EQ(image.width, 640u) << display.what;
        EXPECT_EQ(image.height, 400u) << display.what;
        EXPECT_TRUE(image.palette) << display.what;
        // Four bits a pixel are just enough for the 16 palette entries, so one byte holds two
        // pixels.
        EXPECT_EQ(image.bit_depth, 4) << display.what;
        EXPECT_EQ(image.palette_entries, 16u) << display.what;
        EXPECT_EQ(cells_unlike_the_screen(image, screen, 25, display.colour),
                  std::vector<std::string>{})
            << display.what;
    }
}

// A font of 3-row glyphs whose rows spell the glyph's number and its row:
// glyph g, row r is (g + 37 r) mod 256.
GlyphFont numbered_font(size_t glyphs) {
    // The rows are appended glyph by glyph, so row r of glyph g lies at 3 * g + r, the place the
    // test below reads it from. Row 2 of glyph 65, the letter A, is 65 + 74 = 139, or 0x8B.
    GlyphFont font{3, glyphs, {}};
    for (size_t glyph = 0; glyph < glyphs; ++glyph)
        for (size_t row = 0; row < 3; ++row)
            font.rows.push_back(static_cast<uint8_t>(glyph + 37 * row));
    return font;
}

TEST(PngImage, APicturesOwnFontAndPaletteDrawIt) {
    // Two rows of three cells.
    std::vector<uint8_t> cells = {'A',  0x1F, 'B', 0x9A, 0xFF, 0x0C,
                                  0x00, 0x70, 'x', 0x4E, ' ',  0x07};
    ScreenView picture{cells.data(), 2, 3, nullptr};
    // Colours that the PC palette does not have: its levels are 00, 55, AA and FF, while green is
    // 0x11 in all of these. Entry 4 is 0x4011FB. An image drawn in the standard palette would
    // therefore fail at its first pixel.
    PictureColours own;
    for (uint8_t i = 0; i < 16; ++i)
        own.palette[i] =
            RgbColour{static_cast<uint8_t>(16 * i), 0x11, static_cast<uint8_t>(255 - i)};
    auto rgb = [&](uint8_t colour) {
        const RgbColour& c = own.palette[colour];
        return static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue);
    };
    const struct {
        const char* what;
        GlyphFont font;
        bool eight_foregrounds;
    } cases[] = {
        {"256 glyphs", numbered_font(256), false},
        {"512 glyphs: bit 3 chooses the second 256, and the foreground has 8 colours",
         numbered_font(512), true},
    };
    for (const auto& c : cases) {
        // A copy for each case, so that the setting for eight foregrounds does not carry over;
        // rgb() goes on reading the shared palette in `own`.
        PictureColours colours = own;
        colours.eight_foregrounds = c.eight_foregrounds;
        std::string png;
        ASSERT_TRUE(encode_png(picture, 2, colours, png, c.font)) << c.what;
        DecodedPng image = decode_png(png);
        ASSERT_TRUE(image.read) << c.what;
        EXPECT_EQ(image.width, 24u) << c.what;
        EXPECT_EQ(image.height, 6u) << c.what;
        EXPECT_EQ(image.palette_entries, 16u) << c.what;
        std::vector<std::string> wrong;
        for (size_t cell = 0; cell < 6; ++cell) {
            uint8_t character = cells[2 * cell];
            uint8_t attribute = cells[2 * cell + 1];
            // Bit 3 of the attribute has two meanings. For 'B' with 0x9A and 256 glyphs it belongs
            // to the foreground: glyph 66 in colour 10. With 512 glyphs it chooses the glyph, 66 +
            // 256 = 322, and the foreground is 0x9A & 7 = 2. The background is 1 both times. The
            // cell 0xFF with 0x0C reaches the last glyph, 511.
            size_t glyph = character + (c.font.glyphs == 512 && (attribute & 0x08) != 0 ? 256 : 0);
            uint8_t foreground = attribute & (c.eight_foregrounds ? 0x07 : 0x0F);
            uint8_t background = (attribute >> 4) & 0x07;
            for (size_t y = 0; y < 3; ++y)
                for (size_t x = 0; x < 8; ++x) {
                    bool lit = (c.font.rows[3 * glyph + y] & (0x80 >> x)) != 0;
                    // Cells are 8 x 3 pixels, three to a row. Cell 4 is in column 1 of row 1, so
                    // its pixels start at (8, 3).
                    uint32_t shown = image.pixel(8 * (cell % 3) + x, 3 * (cell / 3) + y);
                    if (shown != rgb(lit ? foreground : background))
                        wrong.push_back(std::to_string(cell) + ":" + std::to_string(x) + "," +
                                        std::to_string(y));
                }
        }
        EXPECT_EQ(wrong, std::vector<std::string>{}) << c.what;
    }
}

// The three fonts break one rule each: 767 bytes where 3 * 256 = 768 are needed, a glyph height of
// 33, and a count of 300 glyphs. The last two have as many bytes as their sizes ask for, so it is
// the height or the count that must be refused.
TEST(PngImage, AFontThatIsNotWholeDrawsNothing) {
    std::vector<uint8_t> cells = {'A', 0x1F};
    ScreenView picture{cells.data(), 1, 1, nullptr};
    const struct {
        const char* what;
        GlyphFont font;
    } cases[] = {
        {"a glyph row short", GlyphFont{3, 256, std::vector<uint8_t>(3 * 256 - 1)}},
        {"glyphs 33 rows high", GlyphFont{33, 256, std::vector<uint8_t>(33 * 256)}},
        {"300 glyphs", GlyphFont{1, 300, std::vector<uint8_t>(300)}},
    };
    for (const auto& c : cases) {
        // Old contents, to show that a refusal clears the string as well as returning false.
        std::string png = "old";
        EXPECT_FALSE(encode_png(picture, 1, PictureColours{}, png, c.font)) << c.what;
        EXPECT_EQ(png, "") << c.what;
    }
}

// The pixels (x, y) of a picture whose colour is not that of its cell's
// glyph in the face (square pixels), as "x,y", the first ten; in the cells'
// own colours of 24 bits where they have them (`own`, one a cell).
std::vector<std::string> pixels_unlike_the_cells(const DecodedPng& image,
                                                 const std::vector<uint8_t>& cells, size_t columns,
                                                 const PictureFace& face,
                                                 const std::vector<CellColours>& own = {}) {
    // The font, the cell width and the widened rows come from the face's own functions, so this
    // looks at how the dots are packed and coloured in the image. The shapes themselves are
    // compared with the ROM tables in the tests of the face.
    const RomFont& font = choose_rom_font(face);
    const size_t width = face_cell_width(face);
    std::vector<std::string> wrong;
    // Both loops stop at ten entries, which keeps the message short when a whole image is wrong.
    // An empty list means that every pixel was compared and agreed.
    for (size_t y = 0; y < image.height && wrong.size() < 10; ++y) {
        for (size_t x = 0; x < image.width && wrong.size() < 10; ++x) {
            // The scale is taken out first and the cell size after it. In 9-dot cells at scale 3,
            // pixel column 31 is dot 31 / 3 = 10, which is column 1 of the cells and dot 10 % 9 =
            // 1 within that cell.
            size_t row = y / face.scale / font.height_pixels;
            size_t column = x / face.scale / width;
            uint8_t character = cells[2 * (row * columns + column)];
            uint8_t attribute = cells[2 * (row * columns + column) + 1];
            // `/` and `%` bind alike and run from left to right, so the glyph row is (y / scale) %
            // height. At scale 3 with 16-row glyphs, y = 50 gives 16, which is row 0 of the second
            // row of cells.
            uint16_t bits = fit_glyph_row(
                font.rows[character * font.height_pixels + y / face.scale % font.height_pixels],
                font.width_pixels, face, character);
            bool lit = (bits & (0x8000 >> (x / face.scale % width))) != 0;
            uint32_t expected = pc_rgb(lit ? attribute & 0x0F : (attribute >> 4) & 0x07);
            if (!own.empty()) {
                const CellColours& cell = own[row * columns + column];
                const RgbColour& rgb = lit ? cell.foreground : cell.background;
                // Foreground and background are decided apart: a cell may have its own colour for
                // one and take the other from the palette. Without the flag the value from the
                // attribute stays as expected.
                if (lit ? cell.has_foreground : cell.has_background)
                    expected = static_cast<uint32_t>(rgb.red << 16 | rgb.green << 8 | rgb.blue);
            }
            if (image.pixel(x, y) != expected)
                wrong.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    return wrong;
}

TEST(PngImage, RandomCellsInEveryWayOfPackingArePixelForPixelTheirGlyphs) {
    // Cells of random glyphs and colours: every pixel row unlike the others,
    // so that the compressor finds little to repeat; the rows that the scale
    // repeats are filtered Up.
    const struct {
        const char* what;
        size_t columns;
        size_t rows;
        PictureFace face;
        // The fewest IDAT chunks the image may have. The first case asks for two, so that writing
        // an image in pieces is tested and not just the single chunk of a small one.
        size_t least_chunks;
        bool own_colours = false; // each cell perhaps its own colours of 24 bits: an RGB image
    } cases[] = {
        {"8-dot cells: four bytes a cell; a large image, in chunks", 160, 120, PictureFace{}, 2},
        {"9-dot cells, an odd number of them: cells that end inside a byte", 33, 30,
         PictureFace{FaceFont::VGA, true, false, 1, false}, 1},
        {"9-dot cells at a scale of 3: the same", 11, 10,
         PictureFace{FaceFont::VGA, true, false, 3, false}, 1},
        {"9-dot cells at a scale of 2: nine bytes a cell", 21, 10,
         PictureFace{FaceFont::VGA, true, false, 2, false}, 1},
        {"the EGA's 8-dot glyphs in 9-dot cells, widened", 25, 12,
         PictureFace{FaceFont::EGA, true, false, 1, false}, 1},
        {"the CGA's glyphs at a scale of 4", 15, 10,
         PictureFace{FaceFont::VGA50, false, false, 4, false}, 1},
        {"colours of 24 bits: three bytes a pixel", 40, 20, PictureFace{}, 1, true},
        {"colours of 24 bits, 9-dot cells at a scale of 3", 13, 8,
         PictureFace{FaceFont::VGA, true, false, 3, false}, 1, true},
    };
    // A fixed seed, so a failure comes back in the next run. The cases draw from one generator in
    // turn, so adding or moving a case changes the cells of those after it.
    std::mt19937 random(3);
    for (const auto& c : cases) {
        std::vector<uint8_t> cells(2 * c.columns * c.rows);
        for (uint8_t& byte : cells)
            byte = static_cast<uint8_t>(random());
        ScreenView picture{cells.data(), c.rows, c.columns, nullptr};
        std::vector<CellColours> own;
        PictureColours colours;
        if (c.own_colours) {
            for (size_t cell = 0; cell < c.columns * c.rows; ++cell) {
                auto level = [&] { return static_cast<uint8_t>(random()); };
                // The elements of a braced list are evaluated from left to right, so the calls to
                // random() come in a set order and give the same colours with any compiler. A
                // foreground of its own comes about half the time and a background about two times
                // in three, which mixes cells having both, one or neither.
                own.push_back(CellColours{RgbColour{level(), level(), level()},
                                          RgbColour{level(), level(), level()}, random() % 2 == 0,
                                          random() % 3 != 0});
            }
            // Taken once the vector is full, since growing it may move its storage and leave this
            // pointer behind. `own` must also outlive the encoding below.
            colours.true_colours = own.data();
        }
        // The same cells go through all four ways, so a fault in one of them shows beside the
        // others that pass. A bound of 0 bytes makes even the small images stream.
        for (const PngWay& way : PNG_WAYS) {
            std::string png;
            ASSERT_TRUE(encode_png(picture, c.rows, colours, png, GlyphFont{}, c.face,
                                   way.compression, way.most_whole_bytes))
                << c.what << ", " << way.what;
            EXPECT_GE(measure_idat_chunks(png).size(), c.least_chunks)
                << c.what << ", " << way.what;
            DecodedPng image = decode_png(png);
            ASSERT_TRUE(image.read) << c.what << ", " << way.what;
            // The widths are chosen for where a cell ends at 4 bits a pixel. 33 cells of 9 dots
            // are 297 pixels, or 148.5 bytes, so the last byte of a row is half used. At scale 2 a
            // cell is 18 pixels, exactly 9 bytes; at scale 3 it is 13.5 bytes, and every other
            // cell begins inside a byte.
            EXPECT_EQ(image.width, c.columns * face_cell_width(c.face) * c.face.scale) << c.what;
            EXPECT_EQ(image.height, c.rows * face_cell_height(c.face) * c.face.scale) << c.what;
            // A palette of 16 entries cannot hold colours of 24 bits, so the cases with their own
            // colours must come out as RGB.
            EXPECT_EQ(image.palette, !c.own_colours) << c.what;
            EXPECT_EQ(pixels_unlike_the_cells(image, cells, c.columns, c.face, own),
                      std::vector<std::string>{})
                << c.what << ", " << way.what;
        }
    }
}

TEST(PngTarget, FastMakesOtherBytesOfTheSamePixelsAndThumbnails) {
    TempFolder folder;
    prepare_test_machine();
    draw_fixture();
    const struct {
        const char* what;
        std::vector<std::string> options;
    } forms[] = {{"the image", {}}, {"a thumbnail", {"--thumbnail", "100"}}};
    for (const auto& form : forms) {
        std::vector<std::string> plain = form.options;
        plain.insert(plain.end(), {"screen", "plain.png"});
        // The option goes first and the form's options follow, so the two command lines differ in
        // --fast and the target's name and in nothing else.
        std::vector<std::string> fast = {"--fast"};
        fast.insert(fast.end(), form.options.begin(), form.options.end());
        fast.insert(fast.end(), {"screen", "fast.png"});
        ASSERT_EQ(run_program(plain), 0) << form.what;
        ASSERT_EQ(run_program(fast), 0) << form.what;
        const std::string plain_bytes = read_bytes("plain.png");
        const std::string fast_bytes = read_bytes("fast.png");
        // Different bytes show that the option reached the compressor; without this check an
        // ignored --fast would pass, because the pixels are the same either way.
        EXPECT_NE(fast_bytes, plain_bytes) << form.what << ": the compressor's other level";
        DecodedPng plain_image = decode_png(plain_bytes);
        DecodedPng fast_image = decode_png(fast_bytes);
        ASSERT_TRUE(plain_image.read && fast_image.read) << form.what;
        EXPECT_EQ(fast_image.width, plain_image.width) << form.what;
        EXPECT_EQ(fast_image.height, plain_image.height) << form.what;
        // Compared as a truth value, so that a failure does not print the bytes of both images.
        EXPECT_TRUE(fast_image.rgb == plain_image.rgb) << form.what;
    }
}

TEST(PngTarget, ThePaletteIsThePcsSixteenColours) {
    // One row: a full block (0xDB) in each foreground, a blank in each background.
    TempFolder folder;
    prepare_test_machine();
    // Cells 0 to 15 show the foregrounds and 16 to 31 the backgrounds. The full block lights all
    // its dots and the blank none, so one pixel of a cell is enough to read its colour.
    for (int colour = 0; colour < 16; ++colour) {
        store_cell(static_cast<size_t>(colour), 0xDB, static_cast<uint8_t>(colour));
        store_cell(static_cast<size_t>(16 + colour), ' ', static_cast<uint8_t>(colour << 4));
    }
    ASSERT_EQ(run_program({"screen", "out.png", "1"}), 0);
    DecodedPng image = decode_png(read_bytes("out.png"));
    ASSERT_TRUE(image.read);
    // Written out and not taken from pc_rgb(), so the image is checked against fixed values and
    // not against the helper the other tests rely on. Entry 6 is the exception in the pattern,
    // 0xAA5500 and not 0xAAAA00.
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (size_t colour = 0; colour < 16; ++colour) {
        // A pixel inside the cell, column 3 of 8 and row 8 of 16. For colour 2 that is (19, 8).
        EXPECT_EQ(image.pixel(8 * colour + 3, 8), expected[colour]) << "foreground " << colour;
        // Bit 3 of the background is blink: the background is bits 4 to 6.
        EXPECT_EQ(image.pixel(8 * (16 + colour) + 3, 8), expected[colour & 7])
            << "background " << colour;
    }
}

// What a target file holds.
std::string kind_of(const std::string& bytes) {
    // rfind() from position 0 can match at the start alone, so it tests for a prefix without
    // searching the rest of the file.
    if (bytes.rfind(PNG_SIGNATURE, 0) == 0) return "png";
    if (bytes.rfind(display_header(), 0) == 0) return "display file";
    // The test for an empty file comes first, since there is no first byte to look at; such a file
    // is "other".
    if (!bytes.empty() && bytes[0] == '@') return "colour-code text";
    return "other";
}

TEST(PngTarget, ANameEndingInPngInAnyCaseFromEverySource) {
    const struct {
        const char* what;
        std::string source;       // written unless SCREEN
        std::string source_bytes; // of the source file
        std::string target;
        std::vector<std::string> more;
        std::string kind;
        unsigned height; // of a PNG
    } cases[] = {
        {"the screen", "SCREEN", "", "out.png", {}, "png", 400},
        {"mixed letter case", "screen", "", "Out.PnG", {}, "png", 400},
        {"ten lines", "SCREEN", "", "out.png", {"10"}, "png", 160},
        {"266 lines: its low eight bits", "SCREEN", "", "out.png", {"266"}, "png", 160},
        {"lines 0: every row", "SCREEN", "", "out.png", {"0"}, "png", 400},
        {"lines above the rows", "SCREEN", "", "out.png", {"99"}, "png", 400},
        {".pvx before the end", "SCREEN", "", "shot.pvx.png", {}, "png", 400},
        {".png not at the end, .pvx in it", "SCREEN", "", "shot.png.pvx", {}, "display file", 0},
        {".png not at the end", "SCREEN", "", "shot.png.txt", {}, "colour-code text", 0},
        {"png without its dot", "SCREEN", "", "shotpng", {}, "colour-code text", 0},
        {"a display-file source",
         "pic.pvx",
         display_header() + "A\x1F",
         "out.png",
         {"3"},
         "png",
         48},
        // A text's drawing ends with its last row that is not blank on black.
        {"colour-code text", "pic.txt", "@1F@AB\r\n", "out.png", {}, "png", 16},
        {"ANSI text", "art.ans", "\x1b[1;31mred\r\n", "out.png", {}, "png", 16},
    };
    // The heights show how the line count was read. 266 is 0x10A, whose low eight bits are 10, and
    // 10 * 16 = 160; 0 and 99 both give the screen's 25 rows, 400. The text sources give no count
    // and end with their one drawn row, 16.
    for (const auto& c : cases) {
        // A new folder for each case, so that the count of entries at the end is not raised by an
        // earlier target.
        TempFolder folder;
        if (c.source != "SCREEN" && c.source != "screen") write_bytes(c.source, c.source_bytes);
        prepare_test_machine();
        std::vector<std::string> arguments{c.source, c.target};
        // The line count belongs after the target's name; most cases have none and pass two
        // arguments.
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(run_program(arguments), 0) << c.what;
        std::string bytes = read_bytes(c.target);
        EXPECT_EQ(kind_of(bytes), c.kind) << c.what;
        if (c.kind == "png") {
            EXPECT_EQ(decode_png(bytes).height, c.height) << c.what;
        }
        // The target alone for a screen source, and the source file beside it for the others. One
        // entry more would mean a leftover file, and a target under a changed name would already
        // have failed to be read.
        EXPECT_EQ(folder_entries().size(), c.source == "SCREEN" || c.source == "screen" ? 1u : 2u)
            << c.what << ": the target under the name typed, and nothing else";
    }
}

TEST(PngTarget, TextSourcesAreDrawnAsForAnyTarget) {
    // Colour-code text and ANSI text on the cleared screen (blanks in
    // attribute 15); the ANSI text is drawn though the console is not the
    // screen here. The image ends with the last row that is not blank on
    // black. The picture is held for two seconds, as for any target.
    const struct {
        const char* what;
        std::string source;
        std::string bytes;
        std::vector<std::string> rows;
        std::vector<std::string> attributes; // of each row's first four cells
        size_t image_rows;
    } cases[] = {
        {"colour-code text",
         "pic.txt",
         "@1F@AB@4E@C\r\n",
         {"ABC", ""},
         {"1F1F4E0F", "0F0F0F0F"},
         1},
        {"ANSI text",
         "art.ans",
         "\x1b[1;33;44mYe\x1b[0m\r\nlow\r\n",
         {"Ye", "low"},
         {"1E1E0F0F", "0707070F"},
         2},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(c.source, c.bytes);
        prepare_test_machine();
        ASSERT_EQ(run_program({c.source, "out.png"}), 0) << c.what;
        // Asserted because back() of an empty list is undefined, and the next lines read the last
        // event.
        ASSERT_FALSE(test_run.events.empty()) << c.what;
        EXPECT_EQ(test_run.events.back().kind, MachineEvent::SLEEP) << c.what;
        EXPECT_EQ(test_run.events.back().value, 2u) << c.what;
        // The picture as drawn, before the user's screen came back.
        prepare_test_machine();
        // The screen no longer shows the picture after the run, so it is drawn again here from the
        // expected text: the characters first, in attribute 15, and then the attributes of the
        // first four cells over them.
        draw_rows(c.rows, 0x0F);
        // Two hexadecimal digits stand for a cell. In "1F1F4E0F", column 2 starts at position 4
        // and gives 0x4E, the red background of the C. cell_character() puts back the character
        // already there, so just the attribute changes.
        for (size_t row = 0; row < c.attributes.size(); ++row)
            for (size_t column = 0; column < 4; ++column)
                store_cell(row * 80 + column, cell_character(row, column),
                           static_cast<uint8_t>(
                               std::stoi(c.attributes[row].substr(2 * column, 2), nullptr, 16)));
        std::vector<uint8_t> drawn(screen_buffer(), screen_buffer() + 2 * screen_cells());
        DecodedPng image = decode_png(read_bytes("out.png"));
        ASSERT_TRUE(image.read) << c.what;
        ASSERT_EQ(image.height, c.image_rows * CELL_HEIGHT) << c.what;
        // Compares no more than the rows the image has. The screen copy holds all 25, and reading
        // pixels for the blank ones below would run past the image.
        EXPECT_EQ(cells_unlike_the_screen(image, drawn, c.image_rows, true),
                  std::vector<std::string>{})
            << c.what;
    }
}

// ANSI art from the corpus beside the source tree, with a picture of our own
// that is always there. Only pictures whose screen holds no character 0x00
// or 0xFF, which a display file cannot hold as a literal record.
std::vector<std::pair<std::string, std::string>> ansi_art() {
    std::vector<std::pair<std::string, std::string>> art{
        {"own.ans", "\x1b[2J\x1b[1;33;44mYellow on blue\x1b[0m\r\n\x1b[5;10H\x1b[5;31mblinking red"
                    "\x1b[s\r\n\x1b[u!\tTAB\x1b[K\r\n\x1b[47m\xdb\xb2\xb1\xb0 last\r\n"}};
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/";
    for (const char* name : {"bs-ansilove.ans", "mi-google.ans", "rad-love.ans", "CONFSCR.ANS",
                             "us-eto orange.ans", "NAUWH-VN.ANS"}) {
        std::string bytes = read_bytes(corpus + name);
        // A file that reads as empty is left out, so the tests run without the corpus too. The
        // first entry is built in, which means the list is never empty and back() can be used on
        // it.
        if (!bytes.empty()) art.emplace_back(name, bytes);
    }
    return art;
}

// The last screen of the art (--screen), its blink bit as blink (--blink), is
// the screen its display file holds.
TEST(PngTarget, AnsiArtGivesTheSameImageDirectlyAndThroughADisplayFile) {
    for (const auto& [name, bytes] : ansi_art()) {
        TempFolder folder;
        write_bytes(name, bytes);
        prepare_test_machine();
        // Both options are needed for a like comparison: the other route goes through a display
        // file, which holds one screen and keeps the blink bit.
        ASSERT_EQ(run_program({"--screen", "--blink", name, "direct.png"}), 0) << name;

        // The display file of the same art.
        prepare_test_machine();
        // The machine is prepared anew before each of the three runs, so what one run drew cannot
        // help the next; the art reaches the last run through art.pvx alone.
        ASSERT_EQ(run_program({name, "art.pvx"}), 0) << name;
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.pvx", "through.png"}), 0) << name;

        std::string direct = read_bytes("direct.png");
        // The files are compared byte for byte and not by their pixels, which also asks for the
        // same size, palette and compression.
        EXPECT_EQ(direct, read_bytes("through.png")) << name;
        DecodedPng image = decode_png(direct);
        ASSERT_TRUE(image.read) << name;
        std::set<uint32_t> colours;
        for (size_t y = 0; y < image.height; ++y)
            for (size_t x = 0; x < image.width; ++x)
                colours.insert(image.pixel(x, y));
        // Two images that are wrong in the same way would pass the comparison above. A cleared
        // screen is a single colour, so three or more show that the art was drawn.
        EXPECT_GE(colours.size(), 3u) << name << ": the art is drawn, not the cleared screen";
    }
}

TEST(PngTarget, HeadlessTheProgramDrawsAnsiArtForAPngAndPrintsNothing) {
    auto art = ansi_art();
    // The names refer into `art`, which is why the list is kept in a variable of its own and not
    // used straight from the call.
    const auto& [name, bytes] = art.back();
    TempFolder folder;
    write_bytes(folder.file(name), bytes);
    prepare_test_machine();
    // Drawn first inside the test on its emulated machine, as the reference; the same art then
    // goes through the real program as a separate process, and the two files must be equal.
    ASSERT_EQ(run_program({name, "emulated.png"}), 0);
    BinaryRun run = run_binary({name, "headless.png"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(read_bytes(folder.file("headless.png")), read_bytes(folder.file("emulated.png")))
        << name;
}

TEST(PngTarget, ATargetThatCannotBeCreatedOrWrittenWholeLeavesNoFile) {
    // The fixture, so that the image is large; written once to learn its size.
    size_t whole_bytes = 0;
    {
        TempFolder folder;
        prepare_test_machine();
        draw_fixture();
        ASSERT_EQ(run_program({"screen", "out.png"}), 0);
        whole_bytes = read_bytes("out.png").size();
        // The limits below are 0, 20 and one byte less than the whole. An image of more than 1000
        // bytes keeps these three apart, so that 20 stops the writing near its start.
        ASSERT_GT(whole_bytes, 1000u);
    }
    const std::string older = "\x89PNG\r\n\x1A\nan older image"; // a PNG's signature
    const std::string not_written = "\nVORTANEX was unable to write output file OUT.PNG!\n";
    const struct {
        // A create_errno of 0 lets the file be created, and a write limit of -1 sets no limit, so
        // each case brings about one failure and no other.
        std::string what;
        int create_errno;
        long write_limit_bytes;
        std::string printed;
    } cases[] = {
        {"cannot be created", EACCES, -1, "\nUnable to open output file OUT.PNG!"},
        {"disk full at once", 0, 0, not_written},
        {"disk full in the header", 0, 20, not_written},
        {"disk full one byte before the end", 0, static_cast<long>(whole_bytes) - 1, not_written},
    };
    for (const auto& c : cases) {
        for (bool had_older : {false, true}) {
            std::string what = c.what + (had_older ? ", older target" : "");
            TempFolder folder;
            if (had_older) write_bytes("out.png", older);
            // The user's screen is prepared first and the fixture drawn over it; the copy taken
            // next is then what the program has to put back after the failure.
            prepare_users_screen();
            draw_fixture();
            std::vector<uint8_t> users_screen(screen_buffer(),
                                              screen_buffer() + 2 * screen_cells());
            // Both faults are set on every pass, so that none is left over from the case before.
            fault_seams.create_errno = c.create_errno;
            fault_seams.write_limit = c.write_limit_bytes;
            EXPECT_EQ(run_program({"screen", "out.png"}), 1) << what;
            EXPECT_EQ(test_run.console_output, c.printed) << what;
            EXPECT_TRUE(std::equal(users_screen.begin(), users_screen.end(), screen_buffer()))
                << what << ": the user's screen is back";
            EXPECT_EQ(machine.cursor_row, 4) << what << ": the cursor is back, a row up";
            // An older target must survive with its bytes unchanged, and a new one must not
            // appear. The folder's list also shows that no partly written file stays behind under
            // another name.
            if (had_older) {
                EXPECT_EQ(read_bytes("out.png"), older) << what;
                EXPECT_EQ(folder_entries(), std::vector<std::string>{"out.png"}) << what;
            } else {
                EXPECT_EQ(folder_entries(), std::vector<std::string>{}) << what;
            }
        }
    }
    TempFolder folder;
    prepare_test_machine();
    draw_fixture();
    // The other side of the boundary: one byte less failed above, and exactly the size of the
    // image succeeds. It also shows that the program writes no more bytes than the finished file
    // holds.
    fault_seams.write_limit = static_cast<long>(whole_bytes);
    EXPECT_EQ(run_program({"screen", "out.png"}), 0) << "a disk with just room enough";
    EXPECT_EQ(read_bytes("out.png").size(), whole_bytes);
}

TEST(PngTarget, SameNameAndForbiddenNamesAreRefusedAsForAnyTarget) {
    TempFolder folder;
    write_bytes("pic.png", "not a picture");
    const struct {
        std::vector<std::string> arguments;
        std::string printed;
    } cases[] = {
        {{"pic.png", "PIC.PNG"}, "\nVORTANEX refuses to overwrite your original file!\n\n"},
        {{"screen", "x.exe.png"},
         "\nVORTANEX refuses to use, create, or mess with \"X.EXE.PNG\"!\n"},
    };
    // The first pair differs in letter case alone and counts as one file. The second ends in .png,
    // yet the .exe inside the name is enough to refuse it. Both exit with 1 before anything is
    // written.
    for (const auto& c : cases) {
        prepare_test_machine();
        EXPECT_EQ(run_program(c.arguments), 1) << c.arguments[1];
        EXPECT_EQ(test_run.console_output, c.printed) << c.arguments[1];
    }
    // Checked after both cases: the source keeps its contents, and the list of entries shows that
    // the refused name was not created.
    EXPECT_EQ(read_bytes("pic.png"), "not a picture");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"pic.png"});
}

} // namespace
