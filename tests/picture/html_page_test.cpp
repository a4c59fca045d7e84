// HTML pages: a span for each run of one attribute, the glyphs as UTF-8 and
// escaped where HTML needs it, blink and iCE colours as classes, a title, and
// a page that an HTML5 checker passes.
#include "picture/html_page.h"
#include "picture/picture_checks.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One row of cells (character, attribute) as a picture.
struct Row {
    // Two bytes a cell, character then attribute, so the column count is half the size. The view
    // points into this vector: the Row must outlive it, and the vector must not grow while the
    // view is in use.
    std::vector<uint8_t> cells;
    ScreenView view() { return ScreenView{cells.data(), 1, cells.size() / 2, nullptr}; }
};

Row row_of(const std::vector<std::pair<char, uint8_t>>& cells) {
    Row row;
    for (const auto& [character, attribute] : cells) {
        // Where char is signed, '\xdb' is negative; the cast brings it back to the byte 0xDB.
        row.cells.push_back(static_cast<uint8_t>(character));
        row.cells.push_back(attribute);
    }
    return row;
}

// The text of the <pre> of a page, past the line end that follows <pre>
// (which a browser drops).
std::string picture_of(const std::string& page) {
    // The line end belongs to the searched text, so a page without it right after the tag counts
    // as having no picture.
    const std::string pre = "<pre class=\"vortanex\">\n";
    size_t start = page.find(pre);
    size_t end = page.find("</pre>");
    // Each expected picture in the table ends in a line end, even the empty row, so this empty
    // result can't pass for one.
    if (start == std::string::npos || end == std::string::npos) return "";
    start += pre.size();
    return page.substr(start, end - start);
}

TEST(HtmlPage, RunsOfOneAttributeAreOneSpan) {
    // An attribute holds the background in its high four bits and the foreground in its low four:
    // 0x1F gives b1 and f15. In 0x9F the top bit means blink, leaving b1, unless iCE colours make
    // it part of the background, b9. With eight foregrounds, 15 loses bit 3 and becomes 7, so 0x1F
    // and 0x17 join in one run.
    const struct {
        const char* what;
        std::vector<std::pair<char, uint8_t>> cells;
        // Filled by position: the colour flag, iCE colours, then eight foregrounds. A new order of
        // those members would change what the cases test.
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
        // A named row, because the view passed on points into its cells.
        Row row = row_of(c.cells);
        EXPECT_EQ(picture_of(encode_html(row.view(), 1, c.colours, "t")), c.shown) << c.what;
    }
}

TEST(HtmlPage, ThePicturesOwnPaletteGivesTheClassesTheirColours) {
    Row row = row_of({{'A', 0x1F}});
    PictureColours colours;
    // One palette entry serves both classes of its number, so this colour must show up in .f1 and
    // in .b1.
    colours.palette[1] = RgbColour{0x12, 0x34, 0x56};
    colours.palette[15] = RgbColour{0xFE, 0xDC, 0xBA};
    std::string page = encode_html(row.view(), 1, colours, "t");
    EXPECT_NE(page.find(".f1 { color: #123456; }"), std::string::npos);
    EXPECT_NE(page.find(".b1 { background-color: #123456; }"), std::string::npos);
    EXPECT_NE(page.find(".f15 { color: #fedcba; }"), std::string::npos);
    EXPECT_NE(page.find(".f4 { color: #aa0000; }"), std::string::npos) << "the others the PC's";
}

TEST(HtmlPage, TheTitleIsEscapedAndThePageIsOneFile) {
    Row row = row_of({{'A', 0x07}});
    std::string page = encode_html(row.view(), 1, {}, "Tom & Jerry <1995>");
    EXPECT_NE(page.find("<title>Tom &amp; Jerry &lt;1995&gt;</title>"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // page begins.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find(".f9 { color: #5555ff; }"), std::string::npos);
    EXPECT_NE(page.find(".b6 { background-color: #aa5500; }"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos) << "nothing outside the file";
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Conversions to pages of every name the rule takes, and a check of the page
// by an HTML5 checker (tidy, from Debian) on real art.
TEST(HtmlTarget, ANameEndingInHtmlOrHtmGetsAPage) {
    TempFolder folder;
    write_bytes("art.ans", "\x1b[1;33;44mYellow \x1b[5mblinking\x1b[0m & <plain>\r\n");
    // The ending counts in either case, and only the last one: d.pvx.html is a page.
    for (const char* target : {"a.html", "B.HTM", "c.Html", "d.pvx.html"}) {
        prepare_test_machine();
        ASSERT_EQ(run_program({"art.ans", target}), 0) << target;
        std::string page = read_bytes(target);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << target;
        // The title is the source's name, not the target's.
        EXPECT_NE(page.find("<title>art.ans</title>"), std::string::npos) << target;
    }
    prepare_test_machine();
    // Here .html stands in the middle of the name, so it doesn't choose a page.
    ASSERT_EQ(run_program({"art.ans", "e.html.txt"}), 0);
    EXPECT_EQ(read_bytes("e.html.txt")[0], '@') << "colour-code text";
}

TEST(HtmlTarget, AnHtml5CheckerPassesThePage) {
    // The shell also gives a non-zero status when it finds no such command, so the test is skipped
    // there.
    if (std::system("tidy -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tidy";
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi/";
    // The sample in the code keeps the list from being empty when no corpus file can be added.
    std::vector<std::string> art = {"\x1b[1;33;44mYellow \x1b[5mblinking\x1b[0m & <plain>\r\n"};
    for (const char* name : {"us-orwell.ans", "rad-PIRANHA.ANS", "mi-google.ans"}) {
        std::string bytes = read_bytes(corpus + name);
        if (!bytes.empty()) art.push_back(bytes);
    }
    TempFolder folder;
    for (size_t i = 0; i < art.size(); ++i) {
        write_bytes("art.ans", art[i]);
        prepare_test_machine();
        // Each round writes the same names; stopping here keeps a failed conversion from having
        // the previous round's page checked in its place.
        ASSERT_EQ(run_program({"art.ans", "art.html"}), 0) << i;
        // tidy -e: errors and warnings only; exit code 0 when there are none.
        std::string command =
            "tidy -e -q '" + folder.file("art.html") + "' 2>'" + folder.file("tidy.txt") + "'";
        // The checker's messages went to tidy.txt, which is read only when the check fails.
        EXPECT_EQ(std::system(command.c_str()), 0) << i << ":\n" << read_bytes("tidy.txt");
    }
}

} // namespace
