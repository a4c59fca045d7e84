// Cells with colours of 24 bits in the three forms that show them: the PNG
// image (RGB, each cell in its own colours, the others in the palette's), the
// HTML page (a style over the classes) and the coloured text (38;2 and
// 48;2); and which part of a picture has them (the whole drawing only).
#include "formats/picture/html_page.h"
#include "formats/picture/picture.h"
#include "formats/picture/picture_checks.h"
#include "formats/picture/png_image.h"
#include "formats/picture/print_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace picture_checks;

constexpr RgbColour ORANGE{0xFF, 0x80, 0x10};
constexpr RgbColour TEAL{0x10, 0x60, 0x70};

// Three cells: a full block in its own orange on teal, one with only its
// own background, and one of the attribute alone (white on blue).
struct ThreeCells {
    std::vector<uint8_t> cells{0xDB, 0x04, 'B', 0x1F, 'C', 0x1F};
    std::vector<CellColours> colours{CellColours{ORANGE, TEAL},
                                     CellColours{.background = TEAL, .has_foreground = false},
                                     CellColours{.has_foreground = false, .has_background = false}};
    ScreenView view() { return ScreenView{cells.data(), 1, 3}; }
    PictureColours with_colours() {
        PictureColours pc;
        pc.true_colours = colours.data();
        return pc;
    }
};

uint32_t rgb(const RgbColour& c) {
    return static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue);
}

TEST(TrueColours, ThePngImageIsRgbInEachCellsColours) {
    ThreeCells three;
    std::string png;
    ASSERT_TRUE(encode_png(three.view(), 1, three.with_colours(), png));
    DecodedPng image = decode_png(png);
    ASSERT_TRUE(image.read);
    EXPECT_FALSE(image.palette);
    EXPECT_EQ(image.bit_depth, 8);
    ASSERT_EQ(image.width, 24u);
    // The full block shows its own foreground; its background nowhere.
    EXPECT_EQ(image.pixel(3, 8), rgb(ORANGE));
    // B: its own background, the attribute's white foreground.
    EXPECT_EQ(image.pixel(8, 0), rgb(TEAL));
    std::set<uint32_t> b_colours;
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 8; x < 16; ++x)
            b_colours.insert(image.pixel(x, y));
    EXPECT_EQ(b_colours, (std::set<uint32_t>{rgb(TEAL), 0xFFFFFF}));
    // C: the attribute's colours.
    EXPECT_EQ(image.pixel(16, 0), 0x0000AAu);
    // Without the colour flag, every cell in attribute 7 as before: a palette image.
    PictureColours mono = three.with_colours();
    mono.colour_flag = false;
    ASSERT_TRUE(encode_png(three.view(), 1, mono, png));
    EXPECT_TRUE(decode_png(png).palette);
}

TEST(TrueColours, TheHtmlPageGivesASpanItsOwnColours) {
    ThreeCells three;
    std::string page = encode_html(three.view(), 1, three.with_colours(), "t");
    EXPECT_NE(page.find("<span class=\"f4 b0\" style=\"color: #ff8010; background-color: "
                        "#106070;\">\u2588</span>"
                        "<span class=\"f15 b1\" style=\"background-color: #106070;\">B</span>"
                        "<span class=\"f15 b1\">C</span>\n"),
              std::string::npos)
        << page;
}

TEST(TrueColours, TheColouredTextWritesThemAs38And48) {
    ThreeCells three;
    EXPECT_EQ(encode_print_text(three.view(), 1, three.with_colours()),
              "\x1b[0;38;2;255;128;16;48;2;16;96;112m\u2588"
              "\x1b[0;97;48;2;16;96;112mB"
              "\x1b[0;97;44mC\x1b[0m\n");
    // Blanks on an own black end a row unwritten, as on colour 0.
    std::vector<uint8_t> cells{'x', 0x07, ' ', 0x17};
    std::vector<CellColours> colours{CellColours{ORANGE, TEAL}, CellColours{ORANGE, {0, 0, 0}}};
    PictureColours pc;
    pc.true_colours = colours.data();
    EXPECT_EQ(encode_print_text(ScreenView{cells.data(), 1, 2}, 1, pc),
              "\x1b[0;38;2;255;128;16;48;2;16;96;112mx\x1b[0m\n");
}

TEST(TrueColours, OnlyTheWholeDrawingHasThem) {
    Picture picture;
    make_picture_cells(picture, 2, 3);
    ScreenView whole = view_whole_picture(picture);
    EXPECT_EQ(find_true_colours(picture, whole), nullptr) << "none given";
    picture.true_colours.assign(6, CellColours{ORANGE, TEAL});
    EXPECT_EQ(find_true_colours(picture, whole), picture.true_colours.data());
    ScreenView top = whole;
    top.rows = 1;
    EXPECT_EQ(find_true_colours(picture, top), picture.true_colours.data()) << "its top rows";
    std::vector<uint8_t> screen(2 * 80 * 25);
    EXPECT_EQ(find_true_colours(picture, ScreenView{screen.data(), 25, 80}), nullptr)
        << "the screen shows the nearest PC colours";
}

} // namespace
