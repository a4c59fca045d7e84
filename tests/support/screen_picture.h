// Pictures of the emulated screen, the one notation in which tests expect a
// screen: a row of characters is a line of text, one glyph a cell, and a row
// of attributes is a line of letters, one a cell, read through a legend.
//
// Glyphs: every character byte shows as the PC shows it (code page 437 in
// UTF-8, so that box and block characters look like boxes and blocks), except
// the two blanks that are not a space: 0x00 shows as "␀" and 0xFF as "⍽".
// Rows count from 1 at the top, as the cursor counts them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A letter of a legend and the attribute that it stands for.
struct LegendEntry {
    char letter;
    uint8_t attribute;
};
using Legend = std::vector<LegendEntry>;

// The legend of every picture that does not bring its own:
//   '.' 07  '0' 00  'w' 0F  'a' 1F  'b' F1  'c' 3F  'd' 10  'e' 4E
//   'f' 0E  'g' 17  'h' 40  'i' 20  'j' 1E  'k' 97  'l' 70  'm' 4F
//   'p' 0D  'q' 0A  'z' FF
// An attribute without a letter shows as '?' in an actual picture.
extern const Legend PICTURE_LEGEND;

// The picture legend with more letters; a letter it has already stands for
// the new attribute.
Legend legend_with(std::initializer_list<LegendEntry> more);

// The glyph that one character byte shows as, in UTF-8.
std::string picture_glyph(uint8_t character);
// The glyphs of a row of character bytes.
std::string picture_glyphs(const std::string& bytes);
// The letter of an attribute; '?' when the legend has none.
char legend_letter(uint8_t attribute, const Legend& legend = PICTURE_LEGEND);
// The attribute of a letter; throws std::invalid_argument for a letter that
// the legend does not have.
uint8_t legend_attribute(char letter, const Legend& legend = PICTURE_LEGEND);

// A part of the screen as a test expects it: the rows from `first_row` on.
// Each row of characters is compared whole, its trailing blanks (0x20) cut on
// both sides; each row of attributes is compared over as many cells, from the
// first column, as it has letters. Either list may be left empty (then it is
// not checked), and either may be shorter than the other.
struct ScreenPicture {
    int first_row = 1;
    std::vector<std::string> characters = {};
    std::vector<std::string> attributes = {};
    Legend legend = PICTURE_LEGEND;
};

// Success when the screen shows the picture; otherwise a failure that shows
// the expected and the actual picture, the rows that differ marked, and the
// first cells whose attributes differ, in hex.
testing::AssertionResult screen_shows(const ScreenPicture& expected);
// screen_shows in the form of a GoogleTest predicate formatter.
testing::AssertionResult screen_shows_picture(const char* expression,
                                              const ScreenPicture& expected);
// Expects the screen to show a picture, given as the braced fields of a
// ScreenPicture; a failure shows both pictures:
//   EXPECT_SCREEN({.first_row = 3, .characters = {"AB"}, .attributes = {"aa."}}) << "why";
#define EXPECT_SCREEN(...) EXPECT_PRED_FORMAT1(screen_shows_picture, (ScreenPicture __VA_ARGS__))

// The characters of `count` rows from `first_row`, as glyphs, trailing blanks cut.
std::vector<std::string> character_rows(int first_row, int count);
// The attributes of `count` rows from `first_row`, `cells` letters a row.
std::vector<std::string> attribute_rows(int first_row, int count, size_t cells,
                                        const Legend& legend = PICTURE_LEGEND);

// Picture rows widened to the screen's columns by repeating each row's last
// cell (its last glyph or letter); an empty row stays empty.
std::vector<std::string> widened_rows(const std::vector<std::string>& rows);

// Draws rows from the top of the screen: character bytes (not glyphs) and
// attribute letters, each row widened by its last cell; rows that are not
// given are left alone.
void draw_picture(const std::vector<std::string>& characters,
                  const std::vector<std::string>& attributes,
                  const Legend& legend = PICTURE_LEGEND);
