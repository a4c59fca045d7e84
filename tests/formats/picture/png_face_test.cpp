// The PC's face in PNG images: the fonts by SAUCE's names, 9-dot cells with
// the line-drawing characters joined across the ninth column, the DOS
// aspect's repeated rows, the scale, and the options that choose them.
#include "formats/picture/picture_checks.h"
#include "formats/picture/png_image.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace picture_checks;

// One row of cells, each white on blue, as a picture.
struct Cells {
    // Two bytes a cell, the character and then its attribute, row after row from the top left. A
    // picture of 80 columns and 25 rows takes 4000 bytes.
    std::vector<uint8_t> bytes;
    size_t rows = 1;
    // The columns are worked out from the bytes: 4000 bytes in 25 rows give 4000 / 2 / 25 = 80.
    // `rows` must be set before the call and must not be 0, and the divisions drop any remainder,
    // so the bytes have to fill whole rows. The view is made from the vector's own storage, so the
    // Cells must outlive it and must not grow while it is in use.
    ScreenView view() { return ScreenView{bytes.data(), rows, bytes.size() / 2 / rows, nullptr}; }
};

Cells row_of(const std::vector<uint8_t>& characters) {
    Cells cells;
    for (uint8_t character : characters) {
        cells.bytes.push_back(character);
        // Foreground 15 on background 1, which the PC palette shows as 0xFFFFFF on 0x0000AA. lit()
        // depends on this pair, since it takes pure white alone for a lit pixel.
        cells.bytes.push_back(0x1F);
    }
    return cells;
}

// The PNG of a picture in a face, decoded.
DecodedPng draw(ScreenView picture, const PictureFace& face) {
    std::string png;
    // EXPECT and not ASSERT, because an ASSERT cannot stand in a function that returns a value.
    // After a failure the decoding still runs; from an empty string it gives a picture of width
    // and height 0, which the callers' size checks then report. The empty GlyphFont leaves the
    // glyphs to the face.
    EXPECT_TRUE(encode_png(picture, picture.rows, PictureColours{}, png, GlyphFont{}, face));
    return decode_png(png);
}

// No face: what an unknown name leaves as it was.
constexpr auto UNSET = static_cast<FaceFont>(99);

// Three results are checked for a name: how well it fits, the font and the code page. KNOWN and
// OTHER_CODE_PAGE both set the font, while UNKNOWN has to leave it alone. Letter case, a leading
// zero in the number, and blanks or NULs at the end make no difference.
TEST(PictureFace, FontNamesAsSauceWritesThem) {
    const struct {
        // A std::string because two of the names end in NUL bytes that belong to them: "IBM EGA",
        // two blanks and two NULs make 11 bytes, where a plain literal would be cut at the first
        // NUL, after 9.
        std::string name;
        FontNameFit fit;
        FaceFont font;
        std::string code_page; // empty: CP437
    } cases[] = {
        {"IBM VGA", FontNameFit::KNOWN, FaceFont::VGA, ""},
        {"", FontNameFit::KNOWN, FaceFont::VGA, ""},
        {"ibm ega", FontNameFit::KNOWN, FaceFont::EGA, ""},
        {"IBM VGA50", FontNameFit::KNOWN, FaceFont::VGA50, ""},
        {"IBM EGA43", FontNameFit::KNOWN, FaceFont::EGA43, ""},
        {"IBM VGA 437", FontNameFit::KNOWN, FaceFont::VGA, ""},
        {"IBM VGA 0437", FontNameFit::KNOWN, FaceFont::VGA, ""},
        {std::string("IBM EGA  \0\0", 11), FontNameFit::KNOWN, FaceFont::EGA, ""},
        {"IBM VGA 850", FontNameFit::KNOWN, FaceFont::VGA, "850"},
        {"IBM VGA 0850", FontNameFit::KNOWN, FaceFont::VGA, "850"},
        {std::string("ibm ega 865\0\0", 13), FontNameFit::KNOWN, FaceFont::EGA, "865"},
        {"IBM VGA50 737", FontNameFit::KNOWN, FaceFont::VGA50, "737"},
        {"IBM EGA43 857", FontNameFit::KNOWN, FaceFont::EGA43, "857"},
        {"IBM EGA 866", FontNameFit::KNOWN, FaceFont::EGA, "866"},
        {"IBM EGA43 852", FontNameFit::KNOWN, FaceFont::EGA43, "852"},
        {"IBM VGA 872", FontNameFit::KNOWN, FaceFont::VGA, "872"},
        {"ibm vga mik", FontNameFit::KNOWN, FaceFont::VGA, "MIK"},
        // Code pages whose characters the fonts do not all have, or that the
        // C library cannot convert.
        {"IBM VGA 720", FontNameFit::OTHER_CODE_PAGE, FaceFont::VGA, ""},
        {"IBM EGA 864", FontNameFit::OTHER_CODE_PAGE, FaceFont::EGA, ""},
        {"IBM VGA KAM", FontNameFit::OTHER_CODE_PAGE, FaceFont::VGA, ""},
        {"IBM VGA50 MAZ", FontNameFit::OTHER_CODE_PAGE, FaceFont::VGA50, ""},
        {"IBM VGA 999", FontNameFit::OTHER_CODE_PAGE, FaceFont::VGA, ""},
        {"IBM VGA 4294968146", FontNameFit::OTHER_CODE_PAGE, FaceFont::VGA, ""},
        {"Amiga Topaz 1", FontNameFit::UNKNOWN, UNSET, ""},
        {"IBM VGA25G", FontNameFit::UNKNOWN, UNSET, ""},
        {"IBM VGA 85a", FontNameFit::UNKNOWN, UNSET, ""},
        {"IBM VGA MIKE", FontNameFit::UNKNOWN, UNSET, ""},
    };
    // The page number 4294968146 is 2^32 + 850. Kept in 32 bits without a check for overflow it
    // would wrap round to 850 and pass for a known page, so its case expects OTHER_CODE_PAGE.
    for (const auto& c : cases) {
        FaceFont font = UNSET;
        // Starts at an entry of the table and not at null, so that a call which left the pointer
        // alone would show that entry's name in the comparison below. The unknown names expect an
        // empty name here too, although their font stays untouched.
        const CodePage* code_page = &CODE_PAGES[0];
        EXPECT_EQ(read_font_name(c.name, font, &code_page), c.fit) << c.name;
        EXPECT_EQ(static_cast<int>(font), static_cast<int>(c.font)) << c.name;
        // A null pointer stands for CP437 and is compared as the empty name; reading the name
        // without this test would follow the null pointer.
        EXPECT_EQ(code_page != nullptr ? code_page->name : "", c.code_page) << c.name;
    }
}

// Whether pixel column x of a cell's row y is lit (white on blue).
bool lit(const DecodedPng& image, size_t x, size_t y) {
    // Any colour other than pure white counts as unlit, so this suits pictures drawn from row_of()
    // and not cells in other attributes.
    return image.pixel(x, y) == 0xFFFFFF;
}

// The two fonts reach nine columns in different ways. The VGA has glyph rows made for 9-dot cells,
// the EGA has 8-dot glyphs that are widened, and the same rule for the ninth column is expected of
// both.
TEST(PngImage, NineDotCellsJoinTheLineDrawingCharactersAcrossTheNinthColumn) {
    // A letter, a glyph of the VGA's own 9 x 16 set, the vertical line B3
    // (below C0), the horizontal line C4, the cross C5, the full block DB
    // (in C0-DF), and the shade B0.
    const std::vector<uint8_t> characters = {'A', 'M', 0xB3, 0xC4, 0xC5, 0xDB, 0xB0};
    for (FaceFont font : {FaceFont::VGA, FaceFont::EGA}) {
        Cells cells = row_of(characters);
        PictureFace face;
        face.font = font;
        face.nine_dots = true;
        DecodedPng image = draw(cells.view(), face);
        // The expected dots come straight from the ROM table. Its rows are 16 bits wide with the
        // leftmost dot at 0x8000, so column x is tested with 0x8000 >> x.
        const RomFont& rom = font == FaceFont::VGA ? VGA9_FONT : EGA8_FONT;
        // Seven characters at 9 dots make 63 pixels. The sizes are asserted because pixel() does
        // not check its coordinates, and a smaller image would be read past its end.
        ASSERT_EQ(image.width, 9 * characters.size());
        ASSERT_EQ(image.height, rom.height_pixels);
        for (size_t cell = 0; cell < characters.size(); ++cell) {
            uint8_t character = characters[cell];
            // The range takes in both ends. Of the characters here C4, C5 and DB are joined; B3
            // and B0 lie below it and keep a blank ninth column, though B3 is a line and B0 a
            // shade.
            bool joined = character >= 0xC0 && character <= 0xDF;
            std::string rows_shown;
            for (size_t y = 0; y < rom.height_pixels; ++y) {
                size_t left = 9 * cell;
                // The first eight columns are the font's (VGA9's own ninth column aside).
                for (size_t x = 0; x < 8; ++x)
                    EXPECT_EQ(lit(image, left + x, y),
                              (rom.rows[character * rom.height_pixels + y] & (0x8000 >> x)) != 0)
                        << rom.family << ", character " << int(character) << ", " << x << "," << y;
                bool ninth = lit(image, left + 8, y);
                // A joined character repeats its eighth column in the ninth; for the others the
                // ninth must be unlit whatever the eighth holds. The full block is cell 5, so its
                // columns are 45 to 52 and the repeated one is 53.
                EXPECT_EQ(ninth, joined && lit(image, left + 7, y))
                    << rom.family << ", character " << int(character) << ", row " << y;
            }
        }
    }
    // The VGA's 9 x 16 M is not its 8 x 16 M cut wider: the ROM's own.
    Cells m = row_of({'M'});
    PictureFace nine;
    nine.nine_dots = true;
    DecodedPng wide = draw(m.view(), nine);
    DecodedPng narrow = draw(m.view(), PictureFace{});
    // Compares the first eight columns alone, which both widths have. One differing pixel in the
    // 16 rows is enough to show that two separate glyphs were used.
    bool same = true;
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 8; ++x)
            same = same && lit(wide, x, y) == lit(narrow, x, y);
    EXPECT_FALSE(same) << "the 9-dot M is the VGA's 9 x 16 glyph";
}

// The height is the rows times the glyph height, stretched, rounded up, and then multiplied by the
// scale. For the VGA in the DOS aspect 400 * 6/5 = 480, and at scale 4 that is 1920. 59 rows are
// 944 lines, and 944 * 6/5 = 1132.8 becomes 1133. The EGA's 350 lines becoming 480 is a stretch of
// 48/35, by which 43 rows of 8 lines, 344, become 471.8 and so 472.
TEST(PngImage, TheAspectAndTheScaleGiveTheSizes) {
    const struct {
        const char* what;
        FaceFont font;
        bool nine_dots;
        bool dos_aspect;
        size_t scale;
        size_t rows; // of 80 cells
        unsigned width;
        unsigned height;
    } cases[] = {
        {"the VGA, square", FaceFont::VGA, false, false, 1, 25, 640, 400},
        {"9-dot cells", FaceFont::VGA, true, false, 1, 25, 720, 400},
        {"the DOS aspect: 640 x 480", FaceFont::VGA, false, true, 1, 25, 640, 480},
        {"9-dot in the DOS aspect: 720 x 540", FaceFont::VGA, true, true, 1, 25, 720, 540},
        {"the EGA, square", FaceFont::EGA, false, false, 1, 25, 640, 350},
        {"the EGA in the DOS aspect: 640 x 480", FaceFont::EGA, false, true, 1, 25, 640, 480},
        {"the VGA's 50 rows", FaceFont::VGA50, false, false, 1, 50, 640, 400},
        {"the VGA's 50 rows, DOS", FaceFont::VGA50, false, true, 1, 50, 640, 480},
        {"the EGA's 43 rows, DOS", FaceFont::EGA43, false, true, 1, 43, 640, 472},
        {"scale 2", FaceFont::VGA, false, false, 2, 25, 1280, 800},
        {"scale 3, 9-dot", FaceFont::VGA, true, false, 3, 25, 2160, 1200},
        {"scale 4, DOS", FaceFont::VGA, false, true, 4, 25, 2560, 1920},
        {"a row of 16 pixels in the DOS aspect: 19.2 rounded up", FaceFont::VGA, false, true, 1, 1,
         640, 20},
        {"a whole drawing of 59 rows, DOS", FaceFont::VGA, false, true, 1, 59, 640, 1133},
    };
    for (const auto& c : cases) {
        Cells cells;
        cells.rows = c.rows;
        // 80 cells a row, so that view() works out 80 columns again for any number of rows. The
        // values wrap at 256, which does no harm as the sizes alone are checked.
        for (size_t cell = 0; cell < 80 * c.rows; ++cell) {
            cells.bytes.push_back(static_cast<uint8_t>(cell));
            cells.bytes.push_back(static_cast<uint8_t>(cell * 7));
        }
        PictureFace face;
        face.font = c.font;
        face.nine_dots = c.nine_dots;
        face.dos_aspect = c.dos_aspect;
        face.scale = c.scale;
        DecodedPng image = draw(cells.view(), face);
        EXPECT_EQ(image.width, c.width) << c.what;
        EXPECT_EQ(image.height, c.height) << c.what;
    }
}

TEST(PngImage, TheDosAspectRepeatsRowsEvenlyAndTheScaleEveryPixel) {
    // Three rows of every character in many colours.
    Cells cells;
    cells.rows = 3;
    for (size_t cell = 0; cell < 240; ++cell) {
        cells.bytes.push_back(static_cast<uint8_t>(cell + 3));
        // The step of 13 gives neighbouring cells different attributes, so a pixel taken from the
        // wrong row or cell is likely to show a different colour.
        cells.bytes.push_back(static_cast<uint8_t>(cell * 13));
    }
    PictureFace square;
    DecodedPng plain = draw(cells.view(), square);
    const struct {
        const char* what;
        bool nine_dots;
        size_t scale;
        size_t numerator; // the stretch of the rows
        size_t denominator;
    } cases[] = {
        {"6/5: every fifth row twice, the first of them row 0", false, 1, 6, 5},
        {"27/20 in 9-dot cells", true, 1, 27, 20},
        {"6/5, then each pixel 2 x 2", false, 2, 6, 5},
    };
    for (const auto& c : cases) {
        PictureFace face;
        face.nine_dots = c.nine_dots;
        // The reference has to be drawn before the aspect and the scale are set, because the same
        // face object is changed for the second drawing. It keeps the cell width of the case, so
        // the two differ in the stretch and the scale alone.
        DecodedPng unstretched = draw(cells.view(), face);
        face.dos_aspect = true;
        face.scale = c.scale;
        DecodedPng image = draw(cells.view(), face);
        // The division rounds up by adding the denominator less one. From 48 lines, 6/5 gives (288
        // + 4) / 5 = 58, 27/20 gives (1296 + 19) / 20 = 65, and scale 2 doubles the 58 to 116.
        ASSERT_EQ(image.height, c.scale * ((unstretched.height * c.numerator + c.denominator - 1) /
                                           c.denominator))
            << c.what;
        size_t wrong = 0;
        for (size_t y = 0; y < image.height; ++y) {
            size_t from = y / c.scale * c.denominator / c.numerator;
            for (size_t x = 0; x < image.width; ++x)
                if (image.pixel(x, y) != unstretched.pixel(x / c.scale, from)) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << c.what;
    }
    EXPECT_EQ(plain.height, 48u);
}

TEST(PngImage, AScaleThatIsNotOneToFourDrawsNothing) {
    Cells cells = row_of({'A'});
    for (size_t scale : {size_t{0}, size_t{5}}) {
        PictureFace face;
        face.scale = scale;
        // Filled beforehand, so that the check below shows a refused drawing empties the string
        // and leaves no earlier image in it.
        std::string png = "old";
        EXPECT_FALSE(encode_png(cells.view(), 1, PictureColours{}, png, GlyphFont{}, face))
            << scale;
        EXPECT_EQ(png, "") << scale;
    }
}

// The options that choose the face, run as the program is run.
TEST(PngTarget, TheOptionsChooseTheFaceAndAnUnknownFontIsTold) {
    const struct {
        std::vector<std::string> options;
        unsigned width;
        unsigned height;
        std::string errors;
    } cases[] = {
        {{}, 640, 400, ""},
        {{"--font", "IBM EGA"}, 640, 350, ""},
        {{"--font=ibm vga 437"}, 640, 400, ""},
        {{"--9"}, 720, 400, ""},
        {{"--8", "--aspect", "square"}, 640, 400, ""},
        {{"--9", "--aspect", "dos", "--scale", "2"}, 1440, 1080, ""},
        {{"--font", "IBM VGA 850"}, 640, 400, ""},
        {{"--font", "IBM VGA 999"},
         640,
         400,
         "vortanex: art.ans: the font IBM VGA 999 has no glyphs of its code page here; code "
         "page 437 is used\n"},
        {{"--font", "Amiga Topaz 1"},
         640,
         400,
         "vortanex: art.ans: the font Amiga Topaz 1 is not known (the fonts are IBM VGA, IBM "
         "VGA50, IBM EGA or IBM EGA43); IBM VGA is used\n"},
    };
    TempFolder folder;
    // A glyph in the bottom row: the drawing is the screen's 25 rows.
    write_bytes(folder.file("art.ans"), "\x1b[1;33;44mYellow \xc4\xc5\xc4\x1b[25;1Hx\r\n");
    // The sizes tell which face was chosen: 350 lines mean the EGA, 720 columns mean 9-dot cells,
    // and 1440 x 1080 is 720 x 540 at scale 2. A font or code page that is not found still draws
    // the VGA's 640 x 400 and exits with 0; the message is the one sign of it.
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"art.ans", "art.png"});
        BinaryRun run = run_binary(arguments, "", folder.path);
        std::string what = c.options.empty() ? "no option" : c.options[0];
        EXPECT_EQ(run.exit_code, 0) << what;
        EXPECT_EQ(run.errors, c.errors) << what;
        DecodedPng image = decode_png(read_bytes(folder.file("art.png")));
        EXPECT_EQ(image.width, c.width) << what;
        EXPECT_EQ(image.height, c.height) << what;
    }
}

TEST(CommandLineHabits, TheFaceOptionsRefuseValuesThatAreNotTheirs) {
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--aspect", "wide", "a.ans", "a.png"}, "vortanex: wide: --aspect takes dos or square\n"},
        {{"--scale", "5", "a.ans", "a.png"}, "vortanex: 5: --scale takes 1, 2, 3 or 4\n"},
        {{"--scale=0", "a.ans", "a.png"}, "vortanex: 0: --scale takes 1, 2, 3 or 4\n"},
        {{"--scale", "2x", "a.ans", "a.png"}, "vortanex: 2x: --scale takes 1, 2, 3 or 4\n"},
        {{"--palette", "256", "a.ans", "/c"}, "vortanex: 256: --palette takes pc or ansi\n"},
        {{"--8", "--9", "a.ans", "a.png"},
         "vortanex: --8 and --9 ask for two widths of cells; give one of them\n"},
    };
    TempFolder folder;
    write_bytes(folder.file("a.ans"), "hi\r\n");
    // A refusal is an exit code of 1 with the exact message among the errors and nothing on the
    // output. "2x" checks that a number followed by other characters is not taken as 2.
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.arguments[0];
        EXPECT_EQ(run.errors, c.errors) << c.arguments[0];
        EXPECT_EQ(run.output, "") << c.arguments[0];
    }
    // Checked once after all the cases, since they share the folder: a target made by any one of
    // them would still be there.
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"a.ans"}) << "nothing written";
}

} // namespace
