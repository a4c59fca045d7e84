// ANSI art of a size of its own: drawn on a console as wide as its SAUCE
// record or --columns says, and as tall as the text mode of its font (50
// rows for IBM VGA50, 43 for IBM EGA43); the forms of the screen get its
// top-left 80 x 25 with a line on standard error. The face of images from
// the SAUCE record (its font, letter spacing and aspect bits), an option
// always winning. Text sources of the program's own forms beyond the PC's
// 65,534 bytes.
#include "formats/picture/picture_checks.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef VORTANEX_SOURCE_DIR
#define VORTANEX_SOURCE_DIR "."
#endif

namespace {

using picture_checks::decode_png;
using picture_checks::DecodedPng;

// A SAUCE record of ANSI art (character data) with a width, flags and a font.
std::string ansi_sauce(uint16_t width, uint8_t flags, const std::string& font) {
    std::string record = "SAUCE00" + std::string(35, ' ') + std::string(40, ' ') + "20250101";
    record += std::string(4, '\0');
    record += {'\x01', '\x01'};
    record += {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8)};
    record += std::string(6, '\0');
    record += {'\0', static_cast<char>(flags)};
    record += font + std::string(22 - font.size(), '\0');
    return "\x1a" + record;
}

// The width and height of a PNG image.
std::pair<unsigned, unsigned> png_size(const std::string& file) {
    DecodedPng image = decode_png(read_bytes(file));
    return {image.width, image.height};
}

// The lines of --print's text, its colour codes left out, trailing blanks cut.
std::vector<std::string> printed_lines(const std::vector<std::string>& arguments,
                                       const TempFolder& folder) {
    std::vector<std::string> with_print = arguments;
    with_print.insert(with_print.begin(), "--print");
    BinaryRun run = run_binary(with_print, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at < run.output.size(); ++at) {
        char c = run.output[at];
        if (c == '\x1b') {
            at = run.output.find('m', at);
        } else if (c == '\n') {
            lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    return lines;
}

// Rows of `width` digits, each row's digits from its number, without line
// ends: the console's wrap makes the rows.
std::string rows_of_digits(size_t width, size_t rows) {
    std::string art;
    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < width; ++column)
            art.push_back(static_cast<char>('0' + (row + column) % 10));
    return art;
}

TEST(ArtSizes, AnsiArtIsDrawnAtItsSauceWidthOrThatOfColumns) {
    TempFolder folder;
    write_bytes(folder.file("wide.ans"), rows_of_digits(160, 30) + ansi_sauce(160, 0, "IBM VGA"));
    write_bytes(folder.file("plain.ans"), rows_of_digits(120, 3));
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        unsigned width;
        unsigned height;
    } cases[] = {
        {"a SAUCE width of 160", {"wide.ans", "out.png"}, 1280, 30 * 16},
        {"--columns over SAUCE", {"--columns", "80", "wide.ans", "out.png"}, 640, 60 * 16},
        {"--columns without SAUCE", {"--columns", "120", "plain.ans", "out.png"}, 960, 3 * 16},
        {"the text mode's 80 without either", {"plain.ans", "out.png"}, 640, 5 * 16},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << c.what;
        EXPECT_EQ(png_size(folder.file("out.png")), std::make_pair(c.width, c.height)) << c.what;
    }
    // The coloured text has the whole width; a display file the top-left
    // 80 x 25, and a line that says so.
    std::vector<std::string> lines = printed_lines({"wide.ans"}, folder);
    ASSERT_EQ(lines.size(), 30U);
    EXPECT_EQ(lines[0], rows_of_digits(160, 1));
    BinaryRun run = run_binary({"wide.ans", "wide.pvx"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.errors,
              "vortanex: wide.ans: the picture is 160 x 30; the display file holds its top-left "
              "80 x 25\n");
    run = run_binary({"wide.ans", "wide.txt"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0);
    std::string text = read_bytes(folder.file("wide.txt"));
    EXPECT_NE(text.find(rows_of_digits(160, 1).substr(0, 80) + "\r\n"), std::string::npos)
        << "the first row's first 80 cells:\n"
        << text.substr(0, 200);
}

TEST(ArtSizes, ColumnsSetsTheWidthOfBinaryText) {
    TempFolder folder;
    std::string cells;
    for (size_t cell = 0; cell < 80 * 40; ++cell)
        cells += {static_cast<char>('A' + cell % 26), '\x1e'};
    write_bytes(folder.file("art.bin"), cells);
    BinaryRun run = run_binary({"art.bin", "160.png"}, "", folder.path);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(png_size(folder.file("160.png")), std::make_pair(1280U, 20U * 16));
    run = run_binary({"--columns", "80", "art.bin", "80.png"}, "", folder.path);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(png_size(folder.file("80.png")), std::make_pair(640U, 40U * 16));
}

// On a console wider than 255 columns a parameter reaches every column: the
// PC's 8 bits (300 read as 44) hold only where the size fits in them.
TEST(ArtSizes, ParametersReachEveryColumnOfAConsoleWiderThan255) {
    TempFolder folder;
    const std::string art = "\x1b[1;290HA\x1b[2;1H\x1b[280CB\x1b[3;999HC\x1b[4;300H\x1b[258DD"
                            "\x1b[5;1H\x1b[1;300Hx\r\n";
    write_bytes(folder.file("wide.ans"), art + ansi_sauce(300, 0, "IBM VGA"));
    write_bytes(folder.file("plain.ans"), art);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"wide.ans"}, {"--columns", "300", "plain.ans"}}) {
        SCOPED_TRACE(arguments.back());
        std::vector<std::string> lines = printed_lines(arguments, folder);
        ASSERT_GE(lines.size(), 4U);
        EXPECT_EQ(lines[0], std::string(289, ' ') + "A" + std::string(9, ' ') + "x");
        EXPECT_EQ(lines[1], std::string(280, ' ') + "B");
        EXPECT_EQ(lines[2], std::string(299, ' ') + "C");
        EXPECT_EQ(lines[3], std::string(41, ' ') + "D");
    }
    // 80 columns: 290 is 34, 280 is 24, 999 is 231 (the last column), 300
    // is 44 and 258 is 2.
    std::vector<std::string> lines = printed_lines({"plain.ans"}, folder);
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(lines[0], std::string(33, ' ') + "A" + std::string(9, ' ') + "x");
    EXPECT_EQ(lines[1], std::string(24, ' ') + "B");
    EXPECT_EQ(lines[2], std::string(79, ' ') + "C");
    EXPECT_EQ(lines[3], std::string(41, ' ') + "D");
}

// Art for 50 rows: a cursor position below row 25 is on the screen, the
// screen scrolls at row 50, and the forms of the screen get the top 25 rows.
TEST(ArtSizes, ArtForFiftyRowsIsDrawnOnFiftyRows) {
    TempFolder folder;
    std::string art = "\x1b[2J";
    for (int row : {1, 26, 40, 50})
        art += "\x1b[" + std::to_string(row) + ";5Hrow " + std::to_string(row);
    art += "\x1b[50;70HEND\x1b[30;1H\x1b[5Bdown 5\x1b[99;1Hignored";
    write_bytes(folder.file("tall.ans"), art + ansi_sauce(80, 0, "IBM VGA50"));
    write_bytes(folder.file("ega.ans"), art + ansi_sauce(80, 0, "IBM EGA43"));
    std::vector<std::string> lines = printed_lines({"tall.ans"}, folder);
    ASSERT_EQ(lines.size(), 50U);
    EXPECT_EQ(lines[0], "    row 1");
    EXPECT_EQ(lines[25], "    row 26");
    EXPECT_EQ(lines[34], "down 5ignored") << "a row past the bottom ignores the whole CUP";
    EXPECT_EQ(lines[39], "    row 40");
    EXPECT_EQ(lines[49], "    row 50" + std::string(59, ' ') + "END");
    // 8 x 8 cells, 50 rows: the VGA's 400 scan lines.
    BinaryRun run = run_binary({"tall.ans", "tall.png"}, "", folder.path);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(png_size(folder.file("tall.png")), std::make_pair(640U, 400U));
    run = run_binary({"tall.ans", "tall.pvx"}, "", folder.path);
    EXPECT_EQ(run.errors,
              "vortanex: tall.ans: the picture is 80 x 50; the display file holds its top-left "
              "80 x 25\n");
    // IBM EGA43: 43 rows, of which a position of row 50 is none; the drawing
    // ends with its last row that is not blank.
    lines = printed_lines({"ega.ans"}, folder);
    ASSERT_EQ(lines.size(), 40U);
    EXPECT_EQ(lines[39], "    row 40row 50END");
    // --font takes the place of the record's: 25 rows, below which every
    // position is none.
    lines = printed_lines({"--font", "IBM VGA", "tall.ans"}, folder);
    ASSERT_LE(lines.size(), 25U);
    EXPECT_EQ(lines[0], "    row 1row 26row 40row 50END");
}

// A line feed at the bottom of 50 rows scrolls them.
TEST(ArtSizes, FiftyRowsScrollAtTheirBottom) {
    TempFolder folder;
    std::string art;
    for (int line = 1; line <= 60; ++line)
        art += "line " + std::to_string(line) + "\r\n";
    write_bytes(folder.file("lines.ans"), art + ansi_sauce(80, 0, "IBM VGA50"));
    std::vector<std::string> lines = printed_lines({"lines.ans"}, folder);
    ASSERT_EQ(lines.size(), 60U);
    EXPECT_EQ(lines[59], "line 60");
    std::vector<std::string> screen = printed_lines({"--screen", "lines.ans"}, folder);
    ASSERT_EQ(screen.size(), 25U) << "the screen of a display file: the top-left 80 x 25";
}

// The face of an image: its SAUCE record's font, letter spacing and aspect
// bits without options; each option wins over the record.
TEST(ArtFace, TheSauceRecordChoosesTheFaceAndAnOptionWins) {
    TempFolder folder;
    std::string art = "\x1b[25;1H\x1b[44mlast row";
    const struct {
        const char* what;
        uint8_t flags;
        const char* font;
        std::vector<std::string> options;
        unsigned width;
        unsigned height;
        std::string errors;
    } cases[] = {
        {"no record's bits", 0x00, "IBM VGA", {}, 640, 400, ""},
        {"9-dot letter spacing", 0x04, "IBM VGA", {}, 720, 400, ""},
        {"9 dots, --8", 0x04, "IBM VGA", {"--8"}, 640, 400, ""},
        {"8 dots, --9", 0x02, "IBM VGA", {"--9"}, 720, 400, ""},
        {"the DOS aspect", 0x08, "IBM VGA", {}, 640, 480, ""},
        {"the DOS aspect, --aspect square", 0x08, "IBM VGA", {"--aspect", "square"}, 640, 400, ""},
        {"square pixels, --aspect dos", 0x10, "IBM VGA", {"--aspect", "dos"}, 640, 480, ""},
        {"9 dots and the DOS aspect", 0x0C, "IBM VGA", {}, 720, 540, ""},
        {"9 dots, the DOS aspect, --scale 2", 0x0C, "IBM VGA", {"--scale", "2"}, 1440, 1080, ""},
        {"the EGA's font", 0x00, "IBM EGA", {}, 640, 350, ""},
        {"the EGA's font, --font", 0x00, "IBM EGA", {"--font", "IBM VGA"}, 640, 400, ""},
        {"a font of another machine",
         0x00,
         "Amiga Topaz 2+",
         {},
         640,
         400,
         "vortanex: art.ans: the SAUCE record's font Amiga Topaz 2+ is not known (the fonts are "
         "IBM VGA, IBM VGA50, IBM EGA or IBM EGA43); IBM VGA is used\n"},
        {"a font of another code page", 0x00, "IBM VGA 850", {}, 640, 400, ""},
        {"the EGA's font of another code page", 0x00, "IBM EGA 850", {}, 640, 350, ""},
        {"a code page without glyphs",
         0x00,
         "IBM VGA 999",
         {},
         640,
         400,
         "vortanex: art.ans: the SAUCE record's font IBM VGA 999 has no glyphs of its code page "
         "here; code page 437 is used\n"},
        {"a code page of the EGA's font", 0x00, "IBM EGA 866", {}, 640, 350, ""},
        {"a code page of 50 rows", 0x00, "IBM VGA50 852", {}, 640, 200, ""},
        {"a code page that the fonts do not cover",
         0x00,
         "IBM EGA 720",
         {},
         640,
         350,
         "vortanex: art.ans: the SAUCE record's font IBM EGA 720 has no glyphs of its code page "
         "here; code page 437 is used\n"},
        {"a code page by a name that the fonts do not cover",
         0x00,
         "IBM VGA KAM",
         {},
         640,
         400,
         "vortanex: art.ans: the SAUCE record's font IBM VGA KAM has no glyphs of its code page "
         "here; code page 437 is used\n"},
        {"a font not known, --font", 0x00, "Amiga Topaz 2+", {"--font", "IBM VGA"}, 640, 400, ""},
    };
    for (const auto& c : cases) {
        write_bytes(folder.file("art.ans"), art + ansi_sauce(80, c.flags, c.font));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.png"});
        BinaryRun run = run_binary(arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(run.errors, c.errors) << c.what;
        EXPECT_EQ(png_size(folder.file("art.png")), std::make_pair(c.width, c.height)) << c.what;
        // A display file has no face: nothing is said of the font.
        run = run_binary({"art.ans", "art.pvx"}, "", folder.path);
        EXPECT_EQ(run.errors, "") << c.what;
    }
}

// The code page of a SAUCE record's font name or of --font: the image's
// glyphs, and the characters of the page and of --print; --font wins over
// the record, and a code page without glyphs here is CP437's.
TEST(ArtFace, TheCodePageOfTheFontNameChoosesGlyphsAndCharacters) {
    TempFolder folder;
    // CP850: o with a stroke, pound, O with a stroke, dotless i; CP866: Ы Ь Э ╒;
    // CP852: Ť ť Ł Ň; MIK: Ы Ь Э №; CP437: cent, pound, yen, ╒.
    std::string art = "\x1b[1;37;44m\x9b\x9c\x9d\xd5 &<\r\n";
    write_bytes(folder.file("plain.ans"), art);
    const struct {
        const char* what;
        const char* font; // the SAUCE record's, or none
        std::vector<std::string> options;
        const char* printed;
        const char* drawn_as; // the --font that draws the same image of plain.ans
        std::string errors;
    } cases[] = {
        {"no record", nullptr, {}, "\u00a2\u00a3\u00a5\u2552 &<", "IBM VGA", ""},
        {"the record's 866", "IBM VGA 866", {}, "\u042b\u042c\u042d\u2552 &<", "IBM VGA 866", ""},
        {"the record's 850", "IBM VGA 850", {}, "\u00f8\u00a3\u00d8\u0131 &<", "IBM VGA 850", ""},
        {"the record's 866, --font IBM VGA",
         "IBM VGA 866",
         {"--font", "IBM VGA"},
         "\u00a2\u00a3\u00a5\u2552 &<",
         "IBM VGA",
         ""},
        {"the record's 437, --font IBM VGA 850",
         "IBM VGA",
         {"--font", "IBM VGA 850"},
         "\u00f8\u00a3\u00d8\u0131 &<",
         "IBM VGA 850",
         ""},
        {"the record's EGA 852",
         "IBM EGA 852",
         {},
         "\u0164\u0165\u0141\u0147 &<",
         "IBM EGA 852",
         ""},
        {"the record's VGA50 MIK",
         "IBM VGA50 MIK",
         {},
         "\u042b\u042c\u042d\u2116 &<",
         "IBM VGA50 MIK",
         ""},
        {"the record's 720",
         "IBM VGA 720",
         {},
         "\u00a2\u00a3\u00a5\u2552 &<",
         "IBM VGA",
         "vortanex: art.ans: the SAUCE record's font IBM VGA 720 has no glyphs of its code page "
         "here; code page 437 is used\n"},
        {"the record's 999",
         "IBM VGA 999",
         {},
         "\u00a2\u00a3\u00a5\u2552 &<",
         "IBM VGA",
         "vortanex: art.ans: the SAUCE record's font IBM VGA 999 has no glyphs of its code page "
         "here; code page 437 is used\n"},
    };
    // The faces themselves differ, images and thumbnails alike.
    for (const char* thumbnail : {"640", "320"}) {
        ASSERT_EQ(run_binary({"--thumbnail", thumbnail, "plain.ans", "437.png"}, "", folder.path)
                      .exit_code,
                  0);
        ASSERT_EQ(
            run_binary({"--thumbnail", thumbnail, "--font", "IBM VGA 850", "plain.ans", "850.png"},
                       "", folder.path)
                .exit_code,
            0);
        EXPECT_NE(decode_png(read_bytes(folder.file("437.png"))).rgb,
                  decode_png(read_bytes(folder.file("850.png"))).rgb)
            << thumbnail;
    }
    for (const auto& c : cases) {
        write_bytes(folder.file("art.ans"),
                    c.font != nullptr ? art + ansi_sauce(80, 0, c.font) : art);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.png"});
        BinaryRun run = run_binary(arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(run.errors, c.errors) << c.what;
        run = run_binary({"--font", c.drawn_as, "plain.ans", "plain.png"}, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(decode_png(read_bytes(folder.file("art.png"))).rgb,
                  decode_png(read_bytes(folder.file("plain.png"))).rgb)
            << c.what;
        // A thumbnail draws the same glyphs.
        arguments = c.options;
        arguments.insert(arguments.end(), {"--thumbnail", "320", "art.ans", "art.png"});
        run = run_binary(arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        run = run_binary({"--thumbnail", "320", "--font", c.drawn_as, "plain.ans", "plain.png"}, "",
                         folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(decode_png(read_bytes(folder.file("art.png"))).rgb,
                  decode_png(read_bytes(folder.file("plain.png"))).rgb)
            << c.what << ", thumbnails";
        arguments = c.options;
        arguments.push_back("art.ans");
        std::vector<std::string> lines = printed_lines(arguments, folder);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], c.printed) << c.what;
        arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.html"});
        run = run_binary(arguments, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        std::string page = read_bytes(folder.file("art.html"));
        std::string html = c.printed;
        html.replace(html.find("&<"), 2, "&amp;&lt;");
        EXPECT_NE(page.find(html), std::string::npos) << c.what << ": " << page;
    }
}

// Art of the corpus and of ansilove's examples that asks for its face.
TEST(ArtFace, RealArtAsksForNineDotsAndTheDosAspect) {
    const struct {
        std::string file;
        unsigned width;
        unsigned height;
    } cases[] = {
        {"/usr/share/doc/ansilove/examples/nail/n-silove.ans", 720, 34 * 16},
        {std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/APAM-EXOTICAADD.ANS", 640,
         (72 * 16 * 6 + 4) / 5},
    };
    for (const auto& c : cases) {
        if (!std::filesystem::exists(c.file)) continue;
        TempFolder folder;
        write_bytes(folder.file("art.ans"), read_bytes(c.file));
        BinaryRun run = run_binary({"art.ans", "art.png"}, "", folder.path);
        ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.errors;
        EXPECT_EQ(png_size(folder.file("art.png")), std::make_pair(c.width, c.height)) << c.file;
        run = run_binary({"--scale", "2", "art.ans", "art2.png"}, "", folder.path);
        EXPECT_EQ(png_size(folder.file("art2.png")), std::make_pair(2 * c.width, 2 * c.height))
            << c.file;
    }
}

// An ANSI animation longer than the PC's 65,534 bytes (as VOIDACD3.ANS, of
// 66,455 bytes): frames drawn from the home, each over the last. An image
// takes it; a display file keeps the PC's limit and message.
TEST(ArtSizes, AnAnimationLongerThanThePcsBufferGivesAnImage) {
    TempFolder folder;
    std::string art;
    for (int frame = 0; art.size() < 66455 - 200; ++frame) {
        art += "\x1b[H";
        for (int row = 0; row < 24; ++row)
            art += "\x1b[" + std::to_string(31 + (frame + row) % 7) + "mframe " +
                   std::to_string(frame) + " row " + std::to_string(row) + "\r\n";
    }
    art.resize(66455 - 129, ' ');
    art += ansi_sauce(80, 0, "IBM VGA");
    ASSERT_EQ(art.size(), 66455U);
    write_bytes(folder.file("VOIDACD3.ANS"), art);
    BinaryRun run = run_binary({"VOIDACD3.ANS", "void.png"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(png_size(folder.file("void.png")).first, 640U);
    run = run_binary({"VOIDACD3.ANS", "void.pvx"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "\nVORTANEX reports your file is too large!\n");
    EXPECT_EQ(run.errors, "vortanex: VOIDACD3.ANS: too large: a text source is at most 65,534 "
                          "bytes\n");
}

// A whole drawing larger than a drawing keeps is refused, not cut: of a
// text of the PC's buffer 5,242,880 cells, of a longer one 262,144; an
// animation of a longer text keeps its last frame alone.
TEST(ArtSizes, ADrawingTooLargeIsRefused) {
    TempFolder folder;
    write_bytes(folder.file("feeds.ans"), std::string(65000, '\n'));
    write_bytes(folder.file("more feeds.ans"), std::string(70000, '\n'));
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--columns", "160", "feeds.ans", "out.png"},
         "vortanex: feeds.ans: too large: the whole drawing passes 5,242,880 cells (65,536 rows "
         "of 80 columns)\n"},
        {{"more feeds.ans", "out.png"},
         "vortanex: more feeds.ans: too large: the whole drawing of a text of more than 65,534 "
         "bytes passes 262,144 cells\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_FALSE(file_exists(folder.file("out.png")));
    }
    BinaryRun run = run_binary({"feeds.ans", "out.png"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
}

} // namespace
