// Binary text and XBin as sources: drawn whole at their own width into
// images, pages and --print; display files, colour-code text and --screen
// take the top-left corner and say so on standard error; SAUCE's width,
// title and iCE flag; an XBin of the tests' making (palette, font,
// compressed rows) as its header says, whatever its name and however long;
// refusals with their reasons; show mode and --info.
#include "driver/show_mode.h"
#include "files/files.h"
#include "formats/picture/picture_checks.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"
#include "support/xbin_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using picture_checks::decode_png;
using picture_checks::DecodedPng;
using picture_checks::pc_rgb;

// The cell that the tests' pictures hold at a row and column: a letter of
// the row on a background of the cell's own.
uint8_t character_at(size_t row, size_t /*column*/) {
    // The remainder keeps the character within A to Z however tall the picture is: row 25 is 'Z'
    // and row 26 starts again at 'A', so a large picture holds no control codes.
    return static_cast<uint8_t>('A' + row % 26);
}
uint8_t attribute_at(size_t row, size_t column) {
    // The background runs through 0 to 7 along a row and starts three further on in the next one:
    // row 1, column 2 gives (3 + 2) % 8 = 5, so 0x5F. Bit 7 stays clear, so these cells look the
    // same with blink and with iCE colours. A picture read at half its width shows up, too: column
    // 80 of row 0 has background 0, where column 0 of row 1 must have 3.
    return static_cast<uint8_t>(((row * 3 + column) % 8) << 4 | 0x0F);
}

// The cells of a picture of the tests' cells, row by row.
std::vector<uint8_t> picture_cells(size_t columns, size_t rows) {
    // Character and attribute alternate, so cell n lies at bytes 2n and 2n + 1, and 160 x 30 cells
    // take 9600 bytes. The XBin tests change single cells by this index.
    std::vector<uint8_t> cells;
    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < columns; ++column) {
            cells.push_back(character_at(row, column));
            cells.push_back(attribute_at(row, column));
        }
    return cells;
}

// A binary text of the tests' cells.
std::string binary_text(size_t columns, size_t rows) {
    // The cells need a name here, because both iterators must come from the same vector.
    std::vector<uint8_t> cells = picture_cells(columns, rows);
    return std::string(cells.begin(), cells.end());
}

// A SAUCE record of binary text: its file type (half the width), flags, title.
std::string binary_text_sauce(uint8_t file_type, uint8_t flags, const std::string& title) {
    // Identifier and version take 7 bytes, and the title is padded with spaces to 35. A title over
    // 35 characters would make the unsigned subtraction wrap round to a huge count.
    std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ');
    // Author and group (20 characters each), the date and the file size come next, which puts the
    // data type at offset 94. The zero bytes are made by count, since a literal would end at its
    // first zero.
    record += std::string(40, ' ') + "20250101" + std::string(4, '\0');
    // Data type 5 is binary text, for which the file type is the width in pairs of columns: 20
    // stands for 40 columns, 80 for 160.
    record += {'\x05', static_cast<char>(file_type)};
    record += std::string(8, '\0');
    // The comment count, then the flags, whose lowest bit asks for iCE colours. The list form
    // keeps the zero byte.
    record += {'\0', static_cast<char>(flags)};
    // The last 22 bytes bring the record to its fixed 128.
    return record + std::string(22, '\0');
}

// The lines of a text, up to each line feed.
size_t count_lines(const std::string& text) {
    // Only line feeds count, so text after the last one adds nothing. A caller that expects 30
    // rows thereby also expects the last row to be ended.
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// The rows of the <pre> of an HTML page.
size_t page_rows(const std::string& page) {
    // The line end right after <pre> is not a row.
    size_t start = page.find("<pre");
    size_t end = page.find("</pre>");
    start = start == std::string::npos ? start : page.find('\n', start);
    return start == std::string::npos || end == std::string::npos
               ? 0
               : count_lines(page.substr(start + 1, end - start - 1));
}

// The cells of a display file, past its header.
std::string display_cells(const std::string& file) {
    // The header is 10 bytes. A shorter file gives an empty string, so a test reports a mismatch
    // where substr would have thrown.
    return file.size() > 10 ? file.substr(10) : "";
}

// The top-left corner of the tests' picture as a display file holds it:
// the cells within `columns` x `rows` of the picture, the rest of the
// cleared screen blank in attribute 0F.
std::string corner_cells(size_t columns, size_t rows) {
    // The result has 80 x 25 x 2 = 4000 bytes whatever the arguments, so a comparison with it also
    // checks the length of the display file's cells.
    std::string cells;
    for (size_t row = 0; row < 25; ++row)
        for (size_t column = 0; column < 80; ++column) {
            bool art = row < rows && column < columns;
            cells.push_back(static_cast<char>(art ? character_at(row, column) : ' '));
            cells.push_back(static_cast<char>(art ? attribute_at(row, column) : 0x0F));
        }
    return cells;
}

// The cells of a PNG image whose background (a pixel at the cell's left edge,
// where no glyph of a letter reaches) is not that of the tests' picture.
size_t count_wrong_backgrounds(const DecodedPng& image, size_t columns, size_t rows) {
    // Cells are taken as 8 x 16 pixels: column 2 of row 1 is sampled at x = 16, y = 17. One pixel
    // a cell is enough to show a shifted, cropped or wrongly wrapped picture, since neighbouring
    // cells differ in background.
    size_t wrong = 0;
    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < columns; ++column)
            if (image.pixel(8 * column, 16 * row + 1) != pc_rgb(attribute_at(row, column) >> 4))
                ++wrong;
    return wrong;
}

// Without a SAUCE record the width is 160 columns, so 9600 bytes make 30 rows. The three forms
// tested here must keep the columns past 80 and the rows past 25.
TEST(BinaryTextSource, ImagesPagesAndPrintHoldItWholeAtItsOwnWidth) {
    TempFolder folder;
    // The bare name must end up in the temporary folder, because run_binary below looks for the
    // same file with folder.path.
    write_bytes("art.Bin", binary_text(160, 30));
    // Runs inside the test process, through run_program, each get a freshly prepared machine;
    // run_binary needs none.
    prepare_test_machine();
    ASSERT_EQ(run_program({"art.Bin", "art.png"}), 0);
    DecodedPng image = decode_png(read_bytes("art.png"));
    ASSERT_TRUE(image.read);
    // 160 columns of 8 pixels, and below 30 rows of 16.
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(count_wrong_backgrounds(image, 160, 30), 0u);

    prepare_test_machine();
    ASSERT_EQ(run_program({"art.Bin", "art.html"}), 0);
    EXPECT_EQ(page_rows(read_bytes("art.html")), 30u);

    BinaryRun run = run_binary({"--print", "art.Bin"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(count_lines(run.output), 30u);
    // The first three cells are 0F, 1F and 2F. Foreground 15 becomes 97, and the backgrounds
    // change from PC to ANSI order: blue is 1 on the PC but 44 here, while green is 2 and 42.
    EXPECT_NE(run.output.find("\x1b[0;97;40mA\x1b[0;97;44mA\x1b[0;97;42mA"), std::string::npos);
    // Nothing was cut off, so there must be no notice either.
    EXPECT_EQ(run.errors, "");
}

// The notice goes to standard error and the exit code stays 0: cropping is not a failure. The size
// it names follows the row count, where one is given.
TEST(BinaryTextSource, FormsOfTheScreenHoldItsTopLeftCornerAndSaySo) {
    TempFolder folder;
    write_bytes(folder.file("art.bin"), binary_text(160, 30));
    // The record's file type 20 makes this 40 columns wide. Its 240 bytes would not even fill one
    // row of the default 160.
    write_bytes(folder.file("narrow.bin"),
                binary_text(40, 3) + "\x1a" + binary_text_sauce(20, 0, ""));
    const std::string cut = "the picture is 160 x 30; ";
    // The order matters: art.png is written first with --screen and later whole, and the check
    // after the loop relies on the whole one being last.
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"art.bin", "art.pvx"},
         "vortanex: art.bin: " + cut + "the display file holds its top-left 80 x 25\n"},
        {{"art.bin", "art.txt", "10"},
         "vortanex: art.bin: " + cut + "the colour-code text holds its top-left 80 x 10\n"},
        {{"--screen", "art.bin", "art.png"},
         "vortanex: art.bin: " + cut + "the PNG image holds its top-left 80 x 25\n"},
        {{"--screen", "art.bin", "art.html", "5"},
         "vortanex: art.bin: " + cut + "the HTML page holds its top-left 80 x 5\n"},
        {{"--print", "--screen", "art.bin"},
         "vortanex: art.bin: " + cut + "the printed text holds its top-left 80 x 25\n"},
        {{"art.bin", "art.png"}, ""},
        {{"narrow.bin", "narrow.pvx"}, ""},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        // Labels a failure with the third argument where there is one. The two-argument cases have
        // no element 2, so they use their target.
        std::string what = c.arguments[c.arguments.size() > 2 ? 2 : 1];
        EXPECT_EQ(run.exit_code, 0) << what;
        // The whole of standard error is compared, so a second notice, or one for a picture that
        // fits, fails the case.
        EXPECT_EQ(run.errors, c.errors) << what;
    }
    EXPECT_EQ(display_cells(read_bytes(folder.file("art.pvx"))), corner_cells(80, 25));
    // Columns 40 to 79 and the rows from the fourth on must be spaces in 0F.
    EXPECT_EQ(display_cells(read_bytes(folder.file("narrow.pvx"))), corner_cells(40, 3))
        << "a picture smaller than the screen, on the cleared screen";
    EXPECT_EQ(count_lines(read_bytes(folder.file("art.txt"))), 10u);
    DecodedPng screen = decode_png(read_bytes(folder.file("art.png")));
    EXPECT_EQ(screen.width, 1280u) << "the last run wrote the whole picture";
}

TEST(BinaryTextSource, ItsSauceRecordGivesWidthTitleAndIceColours) {
    // Two rows of 40 columns whose first cell blinks on blue, the end-of-file
    // byte, then the record: never drawn.
    std::string art = binary_text(40, 2);
    // This is the attribute of the first cell, 0x9F. As blink, its background is the low three
    // bits of the high half, 1; with iCE colours all four bits count and it is 9. The expected
    // backgrounds below come from this.
    art[1] = '\x9f';
    // The four cases pair the record's flag with the command line: each option is tried against a
    // record that says the opposite, and must win.
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        int background; // of the top-left cell, a PC colour
    } cases[] = {
        {"the record asks for iCE colours", art + "\x1a" + binary_text_sauce(20, 1, "Blue"), {}, 9},
        {"--blink over the record",
         art + "\x1a" + binary_text_sauce(20, 1, "Blue"),
         {"--blink"},
         1},
        {"no iCE colours: blink", art + "\x1a" + binary_text_sauce(20, 0, "Blue"), {}, 1},
        {"--ice", art + "\x1a" + binary_text_sauce(20, 0, "Blue"), {"--ice"}, 9},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("art.bin", c.file);
        std::vector<std::string> arguments = c.options;
        // Options go before the file names.
        arguments.insert(arguments.end(), {"art.bin", "art.png"});
        prepare_test_machine();
        ASSERT_EQ(run_program(arguments), 0) << c.what;
        DecodedPng image = decode_png(read_bytes("art.png"));
        EXPECT_EQ(image.width, 320u) << c.what;
        // Two rows of 16 pixels. The 129 bytes of end-of-file mark and record would add some 64
        // cells, and so make the image taller.
        EXPECT_EQ(image.height, 32u) << c.what << ": the record is not drawn";
        EXPECT_EQ(image.pixel(0, 1), pc_rgb(c.background)) << c.what;
        // The second run leaves the options out, since the title does not depend on them.
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.bin", "art.html"}), 0) << c.what;
        EXPECT_NE(read_bytes("art.html").find("<title>Blue</title>"), std::string::npos) << c.what;
    }
}

// A text source is held to the PC's 16-bit buffer in the PC's own forms
// (display files, colour-code text), and may be up to 4 MiB in images.
TEST(BinaryTextSource, RefusedWhenItHoldsNoCellOrIsTooLarge) {
    TempFolder folder;
    write_bytes(folder.file("empty.bin"), "");
    write_bytes(folder.file("odd.bin"), "x");
    write_bytes(folder.file("long.bin"), std::string(1024 * 1024 + 1, '\x07'));
    write_bytes(folder.file("tall.bin"), std::string(600000, '\x07'));
    write_bytes(folder.file("largest.bin"), std::string(2 * 262144, '\x07'));
    write_bytes(folder.file("long.txt"), std::string(70000, 'x'));
    write_bytes(folder.file("longer.txt"), std::string(1024 * 1024 + 1, 'x'));
    // 4 MiB that draws one row over and over, as an animation's frames do.
    std::string frames;
    while (frames.size() < 4 * 1024 * 1024)
        frames += "frame\r";
    frames.resize(4 * 1024 * 1024);
    write_bytes(folder.file("longest.txt"), frames);
    write_bytes(folder.file("too long.txt"), std::string(4 * 1024 * 1024 + 2, 'x'));
    const std::string too_large = "\nVORTANEX reports your file is too large!\n";
    const std::string no_picture = "\nVORTANEX cannot draw this binary text!\n";
    const struct {
        const char* source;
        const char* target;
        int exit_code;
        std::string output;
        std::string errors;
    } cases[] = {
        {"empty.bin", "out.png", 1, no_picture,
         "vortanex: empty.bin: no picture: 0 bytes, not one character and its attribute\n"},
        {"odd.bin", "out.png", 1, no_picture,
         "vortanex: odd.bin: no picture: 1 byte, not one character and its attribute\n"},
        {"long.bin", "out.png", 1, too_large,
         "vortanex: long.bin: too large: a binary-text or XBin source is at most 1,048,576 "
         "bytes\n"},
        {"tall.bin", "out.png", 1, too_large,
         "vortanex: tall.bin: too large: the picture is 160 x 1875 cells, more than 262,144\n"},
        {"largest.bin", "out.png", 0, "", ""},
        {"long.txt", "out.pvx", 1, too_large,
         "vortanex: long.txt: too large: a text source is at most 65,534 bytes\n"},
        {"longer.txt", "out.pvx", 1, too_large,
         "vortanex: longer.txt: too large: a text source is at most 65,534 bytes, and an "
         "XBin at most 1,048,576 bytes long\n"},
        {"long.txt", "out.png", 0, "", ""},
        {"longest.txt", "out.png", 0, "", ""},
        {"too long.txt", "out.png", 1, too_large,
         "vortanex: too long.txt: too large: a text source is at most 4,194,304 bytes\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary({c.source, c.target}, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.source << " " << c.target;
        EXPECT_EQ(run.output, c.output) << c.source << " " << c.target;
        EXPECT_EQ(run.errors, c.errors) << c.source << " " << c.target;
        EXPECT_EQ(file_exists(folder.file(c.target)), c.exit_code == 0) << c.source;
        std::remove(folder.file(c.target).c_str());
    }
}

// An XBin of the tests' picture, `columns` x `rows` cells, with a palette
// of its own, a font of 256 glyphs 10 pixel rows high, and compressed rows.
struct TestXBin {
    size_t columns;
    size_t rows;
    std::string palette; // 48 levels, 0 to 63
    std::string font;    // 256 x 10 rows
    std::string file;
};

// `flags` adds to the palette, font and compression flags, which are set in each case; the tests
// pass 0 or NON_BLINK.
TestXBin make_xbin(size_t columns, size_t rows, uint8_t flags) {
    using namespace xbin_file;
    TestXBin xbin{columns, rows, "", "", ""};
    // Since 11 is odd, the 48 levels all differ (5, 16, 27 and so on), so a mixed-up colour or
    // channel changes the picture.
    for (size_t i = 0; i < 48; ++i)
        xbin.palette.push_back(static_cast<char>((i * 11 + 5) % 64));
    // Adding the glyph's number gives each glyph a different first row: glyph 1 starts with 730 +
    // 1 = 731, kept as 219. A wrong glyph or a wrong glyph height therefore shows in the pixels.
    for (size_t i = 0; i < 256 * 10; ++i)
        xbin.font.push_back(static_cast<char>((i * 73 + i / 10) & 0xFF));
    std::vector<uint8_t> cells = picture_cells(columns, rows);
    // Runs of one cell and of one character, too.
    for (size_t column = 0; column < columns / 2; ++column) {
        cells[2 * column] = '=';
        // Of 100 columns, 0 to 24 become identical cells and 25 to 49 share only their character.
        // The attribute 0x9E has bit 7 set, so this is also the part of the picture where blink
        // and iCE colours differ.
        cells[2 * column + 1] = column < columns / 4 ? 0x9E : attribute_at(0, column);
    }
    // The order of the parts is fixed by the format: header, palette, font, image.
    xbin.file = header(static_cast<uint16_t>(columns), static_cast<uint16_t>(rows), 10,
                       flags | PALETTE | FONT | COMPRESSED) +
                xbin.palette + xbin.font + compress_rows(cells, columns, rows);
    return xbin;
}

// The RGB of a palette colour of an XBin, its levels widened to 8 bits.
uint32_t xbin_rgb(const std::string& palette, size_t colour) {
    // Levels are stored red, green, blue, and red ends up in the top byte. Colour 0 of the test
    // palette has 5, 16 and 27, which give 0x14416D.
    uint32_t rgb = 0;
    for (size_t level = 0; level < 3; ++level) {
        auto six = static_cast<uint8_t>(palette[3 * colour + level]);
        // The top two bits are repeated at the bottom so that the full range is reached: 63
        // becomes 252 | 3 = 255 and 0 stays 0. A plain shift would stop at 252.
        rgb = rgb << 8 | static_cast<uint8_t>(six << 2 | six >> 4);
    }
    return rgb;
}

// The pixels of an image of the XBin that are not its font's glyph of the
// cell in its palette's colours, the background of four bits with iCE colours.
size_t count_wrong_pixels(const DecodedPng& image, const TestXBin& xbin,
                          const std::vector<uint8_t>& cells, bool ice_colours) {
    // Each pixel is worked out again from font, palette and cells, so the test does not depend on
    // the program's own drawing.
    size_t wrong = 0;
    for (size_t cell = 0; cell < xbin.columns * xbin.rows; ++cell) {
        uint8_t character = cells[2 * cell];
        uint8_t attribute = cells[2 * cell + 1];
        // For 0x9E this is 9 with iCE colours and 1 without.
        size_t background = ice_colours ? attribute >> 4 : (attribute >> 4) & 7;
        for (size_t y = 0; y < 10; ++y)
            for (size_t x = 0; x < 8; ++x) {
                // A glyph takes 10 bytes, one a row, with the leftmost pixel in the highest bit.
                bool lit = (static_cast<uint8_t>(xbin.font[10 * character + y]) & (0x80 >> x)) != 0;
                uint32_t expected = xbin_rgb(xbin.palette, lit ? attribute & 0x0F : background);
                // Cells run row by row: in a picture 100 wide, cell 205 is column 5 of row 2 and
                // starts at pixel (40, 20).
                if (image.pixel(8 * (cell % xbin.columns) + x, 10 * (cell / xbin.columns) + y) !=
                    expected)
                    ++wrong;
            }
    }
    return wrong;
}

TEST(XBinSource, AnXBinOfTheTestsComesOutAsItsHeaderSays) {
    const struct {
        const char* what;
        const char* name;
        uint8_t flags;
    } cases[] = {
        {"blink, named .xb", "art.xb", 0},
        {"the non-blink flag: iCE colours, whatever the name", "art.dat", xbin_file::NON_BLINK},
        {"named .bin: an XBin all the same", "art.bin", 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        TestXBin xbin = make_xbin(100, 30, c.flags);
        write_bytes(c.name, xbin.file);
        prepare_test_machine();
        ASSERT_EQ(run_program({c.name, "art.png"}), 0) << c.what;
        DecodedPng image = decode_png(read_bytes("art.png"));
        ASSERT_TRUE(image.read) << c.what;
        EXPECT_EQ(image.width, 800u) << c.what;
        // 30 rows of 10 pixels: the height comes from the XBin's own font, not from the usual 16.
        EXPECT_EQ(image.height, 300u) << c.what;
        // The cells as the display file of its top-left corner holds them, and
        // the rest as the tests made them.
        std::vector<uint8_t> cells = picture_cells(100, 30);
        // This repeats the change make_xbin makes to the top row, for 100 columns: 50 is half and
        // 25 a quarter. Both places must change together, or the pixel count fails.
        for (size_t column = 0; column < 50; ++column) {
            cells[2 * column] = '=';
            cells[2 * column + 1] = column < 25 ? 0x9E : attribute_at(0, column);
        }
        // NON_BLINK is the only flag these cases pass, so a value other than 0 means iCE colours.
        EXPECT_EQ(count_wrong_pixels(image, xbin, cells, c.flags != 0), 0u) << c.what;

        prepare_test_machine();
        ASSERT_EQ(run_program({c.name, "art.html"}), 0) << c.what;
        char rule[40];
        // Colour 1 has levels 38, 49 and 60, so the rule must name #9ac7f3. The six-digit format
        // keeps leading zeros, and the buffer has room for the 23 characters and the final zero.
        std::snprintf(rule, sizeof rule, ".f1 { color: #%06x; }", xbin_rgb(xbin.palette, 1));
        EXPECT_NE(read_bytes("art.html").find(rule), std::string::npos) << c.what;

        prepare_test_machine();
        ASSERT_EQ(run_program({c.name, "art.pvx"}), 0) << c.what;
        // The display file keeps the attributes as they are, bit 7 included. '=' is no hexadecimal
        // digit, so it ends the escape before it.
        EXPECT_EQ(display_cells(read_bytes("art.pvx")).substr(0, 8), "=\x9e=\x9e=\x9e=\x9e")
            << c.what;
        std::string bottom_left = {static_cast<char>(character_at(24, 0)),
                                   static_cast<char>(attribute_at(24, 0))};
        // Rows are 80 cells apart in the display file although the picture has 100 columns: row 24
        // starts at byte 3840. It holds 'Y' in 0F; a copy made without skipping columns 80 to 99
        // would have another cell there.
        EXPECT_EQ(display_cells(read_bytes("art.pvx")).substr(2 * 80 * 24, 2), bottom_left)
            << c.what;
    }
}

TEST(XBinSource, DrawnWhateverItsLengthUpToTheLimit) {
    TempFolder folder;
    using namespace xbin_file;
    // 200 x 200 cells as pairs: 80,011 bytes, longer than a text source.
    std::string big = header(200, 200, 16, 0) + binary_text(200, 200);
    write_bytes(folder.file("big.art"), big);
    // 65,535 bytes: the length a text source cannot have a buffer for.
    write_bytes(folder.file("odd.art"), header(2, 16381, 16, 0) + binary_text(2, 16381));
    // The identifier alone: a text source's last byte is never read, an XBin's is.
    write_bytes(folder.file("id.art"), "XBIN\x1a");
    // A compressed picture of more cells than a binary source may have.
    std::string row = repeat_bytes(cell_run('x', '\x07', 64), 16);
    write_bytes(folder.file("huge.xb"),
                header(1024, 1024, 16, COMPRESSED) + repeat_bytes(row, 1024));
    const struct {
        const char* source;
        int exit_code;
        // Width and height are in pixels, and stay 0 for a refused file, which has no image to
        // measure.
        unsigned width;
        unsigned height;
        std::string errors;
    } cases[] = {
        {"big.art", 0, 1600, 3200, ""},
        {"odd.art", 0, 16, 16381 * 16, ""},
        {"id.art", 1, 0, 0,
         "vortanex: id.art: truncated: 5 bytes, shorter than the 11-byte XBin header\n"},
        {"huge.xb", 1, 0, 0,
         "vortanex: huge.xb: too large: the picture is 1024 x 1024 cells, more than 262,144\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary({c.source, "out.png"}, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.source;
        EXPECT_EQ(run.errors, c.errors) << c.source;
        // A refused source gives no image to decode.
        if (c.exit_code != 0) continue;
        DecodedPng image = decode_png(read_bytes(folder.file("out.png")));
        EXPECT_EQ(image.width, c.width) << c.source;
        EXPECT_EQ(image.height, c.height) << c.source;
    }
}

TEST(XBinSource, AFileThatLiesOrIsCutShortIsRefusedWithTheReason) {
    using namespace xbin_file;
    TestXBin xbin = make_xbin(100, 30, 0);
    size_t image_at = 11 + 48 + 2560;
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"cut in the font", xbin.file.substr(0, 11 + 48 + 100),
         "truncated: 100 bytes follow the palette, too few for its font of 256 glyphs of 8 x 10 "
         "(2560 bytes)"},
        {"cut in the image", xbin.file.substr(0, image_at + 10),
         "truncated: row 1 of 30 is cut off by the end of the file"},
        {"a header that claims more rows than the runs give",
         header(100, 31, 10, PALETTE | FONT | COMPRESSED) + xbin.file.substr(11),
         "truncated: row 31 of 31 is cut off by the end of the file"},
        {"a header that claims fewer columns than a run gives",
         header(4, 1, 16, COMPRESSED) + cell_run('x', '\x07', 5),
         "row 1: a run of 5 cells from column 1 goes past its 4 columns"},
        {"an uncompressed image shorter than the header claims",
         header(80, 25, 16, 0) + binary_text(80, 24),
         "truncated: 3840 bytes follow the header, too few for an image of 80 x 25 cells (4000 "
         "bytes)"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("art.xb"), c.file);
        write_bytes(folder.file("art.pvx"), "@07@older");
        BinaryRun run = run_binary({"art.xb", "art.pvx"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_EQ(run.output, "\nVORTANEX cannot draw this binary text!\n") << c.what;
        EXPECT_EQ(run.errors, "vortanex: art.xb: " + c.reason + "\n") << c.what;
        EXPECT_EQ(read_bytes(folder.file("art.pvx")), "@07@older") << c.what;
    }
}

TEST(ShowMode, BinaryTextAndXBinShowTheirTopLeftCorner) {
    const struct {
        const char* what;
        const char* name;
        std::string file;
        bool colour_flag;
        // The letters stand for attributes in the legend set below, starting at a row's first
        // column. Row 1 of the tests' picture starts with (1 * 3 + 0) % 8 = 3, so 0x3F, and its
        // letters start at 'd'.
        ScreenPicture shown;
    } cases[] = {
        {"binary text of 160 columns",
         "pic.bin",
         binary_text(160, 30),
         true,
         {.characters = {repeat_bytes("A", 80), repeat_bytes("B", 80)},
          .attributes = {"abcdefgh", "defghabc"}}},
        {"in monochrome: attribute 7",
         "pic.bin",
         binary_text(160, 30),
         false,
         {.characters = {repeat_bytes("A", 80)}, .attributes = {"........"}}},
        {"a picture smaller than the screen, on black",
         "pic.bin",
         binary_text(4, 1) + "\x1a" + binary_text_sauce(2, 0, ""),
         true,
         {.characters = {"AAAA" + repeat_bytes("␀", 76), repeat_bytes("␀", 80)},
          .attributes = {"abcd0000"}}},
        {"an XBin whatever its name",
         "pic.dat",
         xbin_file::header(3, 1, 16, 0) + "X\x1fY\x1fZ\x4e",
         true,
         {.characters = {"XYZ" + repeat_bytes("␀", 77)}, .attributes = {"bbj0"}}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        prepare_test_machine();
        write_bytes(c.name, c.file);
        // show_file is called directly and its exit code caught, so that the screen can still be
        // examined afterwards.
        EXPECT_EQ(catch_exit_code([&] { show_file(open_read_binary(c.name), c.colour_flag); }), 0)
            << c.what;
        // The case is const, so the common legend is added to a copy. Cells outside the picture
        // are expected with attribute 00 here, not the 0F of a display file.
        ScreenPicture shown = c.shown;
        shown.legend = {{'.', 0x07}, {'0', 0x00}, {'a', 0x0F}, {'b', 0x1F},
                        {'c', 0x2F}, {'d', 0x3F}, {'e', 0x4F}, {'f', 0x5F},
                        {'g', 0x6F}, {'h', 0x7F}, {'j', 0x4E}};
        EXPECT_PRED_FORMAT1(screen_shows_picture, shown) << c.what;
    }
}

TEST(ShowMode, BinaryTextTellsWhatItShowsAndIsRefusedAsInAConversion) {
    TempFolder folder;
    write_bytes(folder.file("art.bin"), binary_text(160, 30));
    write_bytes(folder.file("empty.bin"), "");
    write_bytes(folder.file("long.bin"), std::string(1024 * 1024 + 1, '\x07'));
    // The header claims 4000 bytes of cells and only one cell follows.
    write_bytes(folder.file("cut.xb"), xbin_file::header(80, 25, 16, 0) + "A\x07");
    const struct {
        const char* file;
        int exit_code;
        std::string output;
        std::string errors;
    } cases[] = {
        {"art.bin", 0, "",
         "vortanex: art.bin: the picture is 160 x 30; the screen shows its top-left 80 x 25\n"},
        {"empty.bin", 1, "\nVORTANEX cannot draw this binary text!\n",
         "vortanex: empty.bin: no picture: 0 bytes, not one character and its attribute\n"},
        {"long.bin", 1, "\nVORTANEX reports your file is too large!\n",
         "vortanex: long.bin: too large: a binary-text or XBin source is at most 1,048,576 "
         "bytes\n"},
        {"cut.xb", 1, "\nVORTANEX cannot draw this binary text!\n",
         "vortanex: cut.xb: truncated: 2 bytes follow the header, too few for an image of 80 x 25 "
         "cells (4000 bytes)\n"},
    };
    for (const auto& c : cases) {
        // With no target named, the source is shown. The reasons must be the ones a conversion
        // gives, and a cropped picture still ends with exit code 0.
        BinaryRun run = run_binary({c.file, "/c"}, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.file;
        EXPECT_EQ(run.output, c.output) << c.file;
        EXPECT_EQ(run.errors, c.errors) << c.file;
    }
}

TEST(InfoMode, BinaryTextIsReadWholeAndItsWidthTold) {
    TempFolder folder;
    // The cells alone take 128,000 bytes, more than a text source may have, and the record lies
    // behind them: it is found only if the file is read past that limit.
    write_bytes(folder.file("wide.bin"),
                binary_text(160, 400) + "\x1a" + binary_text_sauce(80, 1, "Wide"));
    BinaryRun run = run_binary({"--info", "wide.bin"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    // The title must come first; "title: Wide" and its line feed are 12 characters.
    EXPECT_EQ(run.output.substr(0, 12), "title: Wide\n");
    // The file type is told as stored, 80, and the width as twice that.
    EXPECT_NE(run.output.find("data type: 5 (binary text)\nfile type: 80\nwidth: 160\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("flags: 0x01 (iCE colours)\n"), std::string::npos) << run.output;
}

} // namespace
