// HTML pages: a span for each run of one attribute, the glyphs as UTF-8 and
// escaped where HTML needs it, blink and iCE colours as classes, a title, and
// a page that an HTML5 checker passes.
#include "formats/picture/cp437_glyphs.h"
#include "formats/picture/html_page.h"
#include "formats/picture/picture_checks.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One row of cells (character, attribute) as a picture.
struct Row {
    // Two bytes a cell, the character and then its attribute, so the row has half as many columns
    // as bytes.
    std::vector<uint8_t> cells;
    // The view is given a pointer into this row's cells. The tests keep the Row in a named local
    // for as long as they use its view.
    ScreenView view() { return ScreenView{cells.data(), 1, cells.size() / 2, nullptr}; }
};

// Builds a row from pairs, so that a case can be written as characters with their attributes.
Row row_of(const std::vector<std::pair<char, uint8_t>>& cells) {
    Row row;
    for (const auto& [character, attribute] : cells) {
        // Where char is signed, '\xdb' is negative; the cast makes it the code 0xDB again, which
        // the CP437 case needs.
        row.cells.push_back(static_cast<uint8_t>(character));
        row.cells.push_back(attribute);
    }
    return row;
}

// The text of the <pre> of a page, past the line end that follows <pre>
// (which a browser drops).
std::string picture_of(const std::string& page) {
    // The line end belongs to the marker, so a page without it there gives no match and the empty
    // string below.
    const std::string pre = "<pre class=\"vortanex\">\n";
    size_t start = page.find(pre);
    // The first closing tag is the picture's own, since a < in the art is written as &lt;.
    size_t end = page.find("</pre>");
    // The empty string equals no expected text in the table below, where even an empty row shows
    // as one line end, so a page without the element fails its case.
    if (start == std::string::npos || end == std::string::npos) return "";
    start += pre.size();
    return page.substr(start, end - start);
}

// The low four bits of an attribute number the f class and the high ones the b class: 0x4E is f14
// b4. Bit 7 is blink under the default colours, so 0x9F is f15 b1 blink, while with iCE colours it
// brightens the background to b9. A blank shows no foreground, so 0x17 can join a run of 0x1F
// without a span of its own.
TEST(HtmlPage, RunsOfOneAttributeAreOneSpan) {
    const struct {
        const char* what;
        std::vector<std::pair<char, uint8_t>> cells;
        PictureColours colours;
        std::string shown;
    } cases[] = {
        {"one run", {{'A', 0x1F}, {'B', 0x1F}}, {}, "<span class=\"f15 b1\">AB</span>\n"},
        {"two runs",
         {{'A', 0x1F}, {'B', 0x4E}},
         {},
         "<span class=\"f15 b1\">A</span><span class=\"f14 b4\">B</span>\n"},
        {"a blank joins a run of its background",
         {{'A', 0x1F}, {' ', 0x17}, {'B', 0x1F}},
         {},
         "<span class=\"f15 b1\">A B</span>\n"},
        {"blanks on black at the end are left out",
         {{'A', 0x07}, {' ', 0x07}, {' ', 0x0F}},
         {},
         "<span class=\"f7 b0\">A</span>\n"},
        {"HTML's own characters",
         {{'<', 0x07}, {'&', 0x07}, {'>', 0x07}},
         {},
         "<span class=\"f7 b0\">&lt;&amp;&gt;</span>\n"},
        {"CP437 glyphs as UTF-8",
         {{'\xdb', 0x07}, {'\x01', 0x07}},
         {},
         "<span class=\"f7 b0\">\u2588\u263a</span>\n"},
        {"blink", {{'A', 0x9F}}, {}, "<span class=\"f15 b1 blink\">A</span>\n"},
        {"iCE colours: a bright background",
         {{'A', 0x9F}},
         {true, true},
         "<span class=\"f15 b9\">A</span>\n"},
        {"monochrome: attribute 7",
         {{'A', 0x1F}, {'B', 0x4E}},
         {false, false},
         "<span class=\"f7 b0\">AB</span>\n"},
        {"eight foregrounds: bit 3 chose a glyph, not a bright colour",
         {{'A', 0x1F}, {'B', 0x17}},
         {true, false, true},
         "<span class=\"f7 b1\">AB</span>\n"},
        {"an empty row", {{' ', 0x07}}, {}, "\n"},
    };
    for (const auto& c : cases) {
        Row row = row_of(c.cells);
        // The title is the same short text for each case, as only the picture is compared here.
        EXPECT_EQ(picture_of(encode_html(row.view(), 1, c.colours, "t")), c.shown) << c.what;
    }
}

// One palette entry serves both uses of a colour: entry 1 must appear in .f1 and in .b1.
TEST(HtmlPage, ThePicturesOwnPaletteGivesTheClassesTheirColours) {
    Row row = row_of({{'A', 0x1F}});
    PictureColours colours;
    colours.palette[1] = RgbColour{0x12, 0x34, 0x56};
    colours.palette[15] = RgbColour{0xFE, 0xDC, 0xBA};
    std::string page = encode_html(row.view(), 1, colours, "t");
    EXPECT_NE(page.find(".f1 { color: #123456; }"), std::string::npos);
    EXPECT_NE(page.find(".b1 { background-color: #123456; }"), std::string::npos);
    EXPECT_NE(page.find(".f15 { color: #fedcba; }"), std::string::npos);
    // No cell here has foreground 4, yet its class is looked for: the style rules do not depend on
    // the colours the picture uses.
    EXPECT_NE(page.find(".f4 { color: #aa0000; }"), std::string::npos) << "the others the PC's";
}

TEST(HtmlPage, TheTitleIsEscapedAndThePageIsOneFile) {
    Row row = row_of({{'A', 0x07}});
    std::string page = encode_html(row.view(), 1, {}, "Tom & Jerry <1995>");
    EXPECT_NE(page.find("<title>Tom &amp; Jerry &lt;1995&gt;</title>"), std::string::npos);
    // rfind from position 0 can only match at the very start, so this asks whether the page begins
    // with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find(".f9 { color: #5555ff; }"), std::string::npos);
    // Colour 6 is the PC's brown, with half the green that a dark yellow would have.
    EXPECT_NE(page.find(".b6 { background-color: #aa5500; }"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos) << "nothing outside the file";
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(HtmlPage, ABlankFirstRowIsKept) {
    // Two rows: a blank one, then "A". A browser drops the line end right
    // after <pre>, so one stands there before the rows.
    std::vector<uint8_t> cells = {' ', 0x07, ' ', 0x07, 'A', 0x07, ' ', 0x07};
    ScreenView picture{cells.data(), 2, 2, nullptr};
    std::string page = encode_html(picture, 2, {}, "t");
    // Of the two line ends after the tag, the browser drops the first and the second ends the
    // blank row. The blank after A is on black at the end of its row, so it is left out.
    EXPECT_NE(page.find("<pre class=\"vortanex\">\n\n<span class=\"f7 b0\">A</span>\n</pre>"),
              std::string::npos)
        << page.substr(page.find("<pre"));
}

TEST(HtmlPage, TheFaceGivesTheFontItsSizeAndTheRowsTheirHeight) {
    Row row = row_of({{'A', 0x1F}});
    const struct {
        const char* what;
        PictureFace face;
        std::vector<std::string> found;
        std::vector<std::string> not_found;
    } cases[] = {
        {"the VGA",
         {},
         {"font-family: \"Px IBM VGA8\", \"Perfect DOS VGA 437\", \"DejaVu Sans Mono\", monospace;",
          "font-size: 16px; line-height: 16px;", "span { display: inline-block; height: 16px;",
          "html, body { margin: 0; padding: 0; background-color: #000000; }"},
         {"transform", "@font-face", "base64"}},
        {"9-dot cells", {FaceFont::VGA, true}, {"font-family: \"Px IBM VGA9\""}, {}},
        {"the EGA: 14 rows of an em of 16",
         {FaceFont::EGA},
         {"\"Px IBM EGA8\"", "font-size: 16px; line-height: 14px;"},
         {}},
        {"the VGA's 50 rows",
         {FaceFont::VGA50},
         {"\"Px IBM CGA\"", "font-size: 8px; line-height: 8px;"},
         {}},
        {"scale 3",
         {FaceFont::VGA, false, false, 3},
         {"font-size: 48px; line-height: 48px;", "height: 48px;"},
         {}},
        {"the DOS aspect, 9-dot",
         {FaceFont::VGA, true, true},
         {"transform: scale(1, 1.35); transform-origin: 0 0;"},
         {}},
        {"the DOS aspect", {FaceFont::VGA, false, true}, {"transform: scale(1, 1.2);"}, {}},
        {"the font carried in the page",
         {FaceFont::VGA, false, false, 1, true},
         {"@font-face { font-family: \"VORTANEX PC font\"; src: url(data:font/ttf;base64,AAEAAA",
          "font-family: \"VORTANEX PC font\", \"Px IBM VGA8\",",
          "Ultimate Oldschool PC Font Pack by VileR", "Attribution-ShareAlike 4.0"},
         {}},
    };
    for (const auto& c : cases) {
        std::string page = encode_html(row.view(), 1, {}, "t", c.face);
        for (const std::string& text : c.found)
            EXPECT_NE(page.find(text), std::string::npos) << c.what << ": " << text;
        // The first case uses this to show that a page carries no font and no transform unless its
        // face asks for them.
        for (const std::string& text : c.not_found)
            EXPECT_EQ(page.find(text), std::string::npos) << c.what << ": " << text;
    }
}

TEST(HtmlPage, TheCarriedFontIsTheFontFileWhole) {
    Row row = row_of({{'A', 0x1F}});
    PictureFace face;
    face.embed_font = true;
    std::string page = encode_html(row.view(), 1, {}, "t", face);
    size_t start = page.find("base64,") + 7;
    // A closing bracket is no base64 digit, so the first one after the data ends the url.
    std::string digits = page.substr(start, page.find(')', start) - start);
    // The digits decoded are the bytes of the font file.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    // Bits not yet written out wait at the low end, and count says how many they are. Older bits
    // shift out at the top, which is well defined for an unsigned type.
    uint32_t bits = 0;
    int count = 0;
    for (char digit : digits) {
        // Padding ends the data; the fewer than eight bits then left over stand for no byte.
        if (digit == '=') break;
        // Each digit adds six bits, and a byte is taken once eight are there. For AAEA the values
        // are 0, 0, 4, 0: the second digit completes byte 00, the third 01 and the fourth 00, the
        // first three bytes of the font file.
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(digit));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>(bits >> count & 0xFF));
        }
    }
    EXPECT_EQ(digits.size() % 4, 0u);
    EXPECT_EQ(bytes,
              std::string(reinterpret_cast<const char*>(VGA8_FONT.file), VGA8_FONT.file_bytes));
    // The length is given because the literal starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\x01\0\0", 4)) << "a TrueType file";
}

// Conversions to pages of every name the rule takes, and a check of the page
// by an HTML5 checker (tidy, from Debian) on real art.
TEST(HtmlTarget, ANameEndingInHtmlOrHtmGetsAPage) {
    TempFolder folder;
    write_bytes("art.ans", "\x1b[1;33;44mYellow \x1b[5mblinking\x1b[0m & <plain>\r\n");
    // Capitals in the ending make no difference, and only the last ending counts: d.pvx.html is a
    // page, while e.html.txt further down is text.
    for (const char* target : {"a.html", "B.HTM", "c.Html", "d.pvx.html"}) {
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", target}), 0) << target;
        std::string page = read_bytes(target);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << target;
        // This art has no SAUCE record, so the title is the name of the source file.
        EXPECT_NE(page.find("<title>art.ans</title>"), std::string::npos) << target;
    }
    // A SAUCE title in CP437 is written as UTF-8.
    std::string record = "SAUCE00" + std::string("Caf\x82 \xb0\xb1\xb2") + std::string(27, ' ') +
                         std::string(40, ' ') + "20240101" + std::string(4, '\0') + "\x01\x01" +
                         std::string(8, '\0') + std::string(2, '\0') + std::string(22, '\0');
    // The record must be exactly 128 bytes at the end of the file: 7 of mark and version, 35 of
    // title (8 and 27 blanks), 40 of author and group, 8 of date, then 4, 2, 8, 2 and 22. A change
    // to the title must change its padding too.
    write_bytes("sauce.ans", "hi\r\n\x1a" + record);
    prepare_test_machine();
    ASSERT_EQ(run_program({"sauce.ans", "sauce.html"}), 0);
    // The blanks that pad the title are not part of it: the closing tag follows the last glyph
    // directly.
    EXPECT_NE(read_bytes("sauce.html").find("<title>Caf\u00e9 \u2591\u2592\u2593</title>"),
              std::string::npos);
    prepare_test_machine();
    ASSERT_EQ(run_program({"art.ans", "e.html.txt"}), 0);
    EXPECT_EQ(read_bytes("e.html.txt")[0], '@') << "colour-code text";
}

TEST(HtmlTarget, AnHtml5CheckerPassesThePage) {
    // The shell returns a code other than 0 when it finds no such program, and the test is then
    // skipped, not failed.
    if (std::system("tidy -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tidy";
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/";
    std::vector<std::string> art = {"\x1b[1;33;44mYellow \x1b[5mblinking\x1b[0m & <plain>\r\n"};
    for (const char* name : {"us-orwell.ans", "rad-PIRANHA.ANS", "mi-google.ans"}) {
        std::string bytes = read_bytes(corpus + name);
        // A corpus file that gives no bytes is passed over, so the art written out above is
        // checked even without the corpus.
        if (!bytes.empty()) art.push_back(bytes);
    }
    TempFolder folder;
    // The default face, and a page that carries its font in 9-dot cells,
    // stretched and scaled.
    const std::vector<std::vector<std::string>> faces = {
        {}, {"--embed-font", "--9", "--aspect", "dos", "--scale", "2"}};
    // Each piece of art is taken with both faces: i / 2 chooses the art and i % 2 the options, so
    // 5 is the third piece with the carried font.
    for (size_t i = 0; i < 2 * art.size(); ++i) {
        write_bytes("art.ans", art[i / 2]);
        prepare_test_machine();
        // A copy, because the file names are appended to it and the same options serve the next
        // piece.
        std::vector<std::string> arguments = faces[i % 2];
        arguments.insert(arguments.end(), {"art.ans", "art.html"});
        ASSERT_EQ(run_program(arguments), 0) << i;
        // tidy -e: errors and warnings only; exit code 0 when there are none.
        std::string command =
            "tidy -e -q '" + folder.file("art.html") + "' 2>'" + folder.file("tidy.txt") + "'";
        // What tidy wrote to its error output goes into the failure message, so the complaint can
        // be read after the folder is gone.
        EXPECT_EQ(std::system(command.c_str()), 0) << i << ":\n" << read_bytes("tidy.txt");
    }
}

} // namespace
