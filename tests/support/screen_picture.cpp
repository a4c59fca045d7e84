/*
 * Compares the emulated screen with a picture written as rows of text, and draws such pictures on
 * it. Characters are compared as UTF-8 glyphs, one a cell, and attributes through a legend that
 * gives an attribute byte a letter. screen_shows() first checks that the picture's rows fit the
 * screen, then runs both comparisons and joins their reports into one assertion message. Rows
 * count from 1 in pictures and reports but from 0 in the machine's cells, so each read of a cell
 * takes one off. The screen's size is taken from the machine at the time of the call, so the
 * machine must be set up before.
 */
#include "support/screen_picture.h"

#include "pc/machine.h"
#include "platform/platform.h"
#include "support/test_machine.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

// The order matters: a search by attribute or by letter takes the first entry that fits. '?' is
// kept out of the letters because legend_letter() gives it for an attribute the legend lacks.
const Legend PICTURE_LEGEND = {{'.', 0x07}, {'0', 0x00}, {'w', 0x0F}, {'a', 0x1F}, {'b', 0xF1},
                               {'c', 0x3F}, {'d', 0x10}, {'e', 0x4E}, {'f', 0x0E}, {'g', 0x17},
                               {'h', 0x40}, {'i', 0x20}, {'j', 0x1E}, {'k', 0x97}, {'l', 0x70},
                               {'m', 0x4F}, {'p', 0x0D}, {'q', 0x0A}, {'z', 0xFF}};

namespace {

// A row of the report: the row's number, a mark when it differs, the row.
std::string report_line(int row, bool differs, const std::string& text) {
    char label[16];
    // Row 5 with a difference gives "   5*|"; the fixed width keeps the expected and found rows
    // aligned under each other.
    std::snprintf(label, sizeof label, "%4d%c|", row, differs ? '*' : ' ');
    return label + text + "\n";
}

// Cuts the trailing blanks of a row of glyphs.
std::string cut_trailing_blanks(std::string row) {
    // Only a real space is cut. Characters 00 and FF have visible glyphs of their own in
    // picture_glyph(), so at the end of a row they stay and count.
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row;
}

// Splits a row of UTF-8 glyphs into its glyphs.
std::vector<std::string> split_glyphs(const std::string& row) {
    std::vector<std::string> glyphs;
    for (size_t i = 0; i < row.size();) {
        auto lead = static_cast<unsigned char>(row[i]);
        // The lead byte alone tells the length: C3 starts two bytes, E2 three, F0 four, and
        // anything below C0 counts as one. The bytes that follow are not checked, so rows are
        // expected to be whole UTF-8.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        glyphs.push_back(row.substr(i, length));
        i += length;
    }
    return glyphs;
}

// "'a' 1F" for each letter in the rows that the legend has, in legend order.
std::string legend_used(const std::vector<std::string>& rows, const Legend& legend) {
    std::string text;
    char entry[16];
    for (const LegendEntry& e : legend) {
        bool used = std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find(e.letter) != std::string::npos;
        });
        if (!used) continue;
        std::snprintf(entry, sizeof entry, "%s'%c' %02X", text.empty() ? "" : ", ", e.letter,
                      e.attribute);
        text += entry;
    }
    return text;
}

// The entry of a letter, or null when the legend has none.
const LegendEntry* find_letter(char letter, const Legend& legend) {
    for (const LegendEntry& entry : legend)
        if (entry.letter == letter) return &entry;
    return nullptr;
}

} // namespace

Legend legend_with(std::initializer_list<LegendEntry> more) {
    // The given entries go in first and push out the standard entry of the same letter. With {'a',
    // 0x2F}, 'a' means 2F and 1F is left without a letter; with {'x', 0x07}, attribute 07 is shown
    // as 'x', as it is found before '.'.
    Legend legend;
    for (const LegendEntry& entry : more)
        legend.push_back(entry);
    for (const LegendEntry& entry : PICTURE_LEGEND)
        if (std::none_of(more.begin(), more.end(),
                         [&](const LegendEntry& m) { return m.letter == entry.letter; }))
            legend.push_back(entry);
    return legend;
}

std::string picture_glyph(uint8_t character) {
    // Both look blank on a PC screen; a visible glyph keeps them from passing for a space in a
    // comparison.
    if (character == 0x00) return "␀";
    if (character == 0xFF) return "⍽";
    std::string glyph;
    append_cp437_utf8(glyph, character);
    return glyph;
}

std::string picture_glyphs(const std::string& bytes) {
    std::string glyphs;
    for (char byte : bytes)
        glyphs += picture_glyph(static_cast<uint8_t>(byte));
    return glyphs;
}

char legend_letter(uint8_t attribute, const Legend& legend) {
    for (const LegendEntry& entry : legend)
        if (entry.attribute == attribute) return entry.letter;
    return '?';
}

uint8_t legend_attribute(char letter, const Legend& legend) {
    if (const LegendEntry* entry = find_letter(letter, legend)) return entry->attribute;
    // A letter missing from the legend is a mistake in the test itself, so drawing stops here; the
    // comparison reports it as a failure instead.
    throw std::invalid_argument(std::string("no attribute for the legend letter '") + letter + "'");
}

// Rows are not checked against the screen here: first_row must be 1 or more, since row - 1 becomes
// an unsigned index. screen_shows() makes sure of this before it compares.
std::vector<std::string> character_rows(int first_row, int count) {
    std::vector<std::string> rows;
    for (int row = first_row; row < first_row + count; ++row) {
        std::string text;
        for (size_t column = 0; column < machine.columns; ++column)
            text += picture_glyph(cell_character(static_cast<size_t>(row - 1), column));
        rows.push_back(cut_trailing_blanks(text));
    }
    return rows;
}

std::vector<std::string> attribute_rows(int first_row, int count, size_t cells,
                                        const Legend& legend) {
    std::vector<std::string> rows;
    for (int row = first_row; row < first_row + count; ++row) {
        std::string letters;
        for (size_t column = 0; column < cells && column < machine.columns; ++column)
            letters.push_back(
                legend_letter(cell_attribute(static_cast<size_t>(row - 1), column), legend));
        rows.push_back(letters);
    }
    return rows;
}

namespace {

// One half of a comparison, the characters or the attributes: whether the
// screen shows it, and what to report when it does not.
struct Comparison {
    // Stays true for a half with no expected rows, so a picture may give characters alone or
    // attributes alone.
    bool same = true;
    std::string report;
};

// The picture's rows of characters against the screen's.
Comparison compare_characters(const ScreenPicture& expected) {
    Comparison result;
    if (expected.characters.empty()) {
        result.report = "characters: not checked\n";
        return result;
    }
    std::string wanted_rows;
    std::string found_rows;
    std::string blank_rows; // blank in both: shown only when a row below them is not
    std::vector<std::string> found_characters =
        character_rows(expected.first_row, static_cast<int>(expected.characters.size()));
    for (size_t i = 0; i < expected.characters.size(); ++i) {
        int row = expected.first_row + static_cast<int>(i);
        // The screen's rows come with trailing blanks cut already, so the expected row is cut too
        // and may be written short or padded to full width.
        std::string wanted = cut_trailing_blanks(expected.characters[i]);
        const std::string& found = found_characters[i];
        bool differs = wanted != found;
        result.same = result.same && !differs;
        if (wanted.empty() && found.empty()) {
            // Held back until a row with text follows. With text in rows 1 and 3 of four, rows 1
            // to 3 are printed and the blank row 4 is dropped.
            blank_rows += report_line(row, false, "");
            continue;
        }
        wanted_rows += blank_rows + report_line(row, differs, wanted);
        found_rows += blank_rows + report_line(row, differs, found);
        blank_rows.clear();
    }
    result.report =
        result.same ? "characters: as expected\n"
                    : "characters expected:\n" + wanted_rows + "characters found:\n" + found_rows;
    return result;
}

// The picture's rows of attribute letters against the screen's attributes.
Comparison compare_attributes(const ScreenPicture& expected) {
    Comparison result;
    if (expected.attributes.empty()) {
        result.report = "attributes: not checked\n";
        return result;
    }
    std::string wanted_rows;
    std::string found_rows;
    std::string cells;
    int cells_told = 0;
    // Starts with the expected rows and gains the found ones, so that the legend line of the
    // report explains the letters of both.
    std::vector<std::string> all_letters = expected.attributes;
    for (size_t i = 0; i < expected.attributes.size(); ++i) {
        int row = expected.first_row + static_cast<int>(i);
        const std::string& letters = expected.attributes[i];
        // Must come before the cells are read, as the loop below asks for a cell for each letter.
        // A row shorter than the screen is allowed, and the cells to its right are not checked.
        if (letters.size() > machine.columns)
            return {false, "row " + std::to_string(row) +
                               " of the expected attributes is wider than the screen\n"};
        std::string found = attribute_rows(row, 1, letters.size(), expected.legend).front();
        all_letters.push_back(found);
        bool differs = false;
        for (size_t column = 0; column < letters.size(); ++column) {
            const LegendEntry* entry = find_letter(letters[column], expected.legend);
            if (entry == nullptr)
                return {false, "row " + std::to_string(row) +
                                   " of the expected attributes: the legend has no letter '" +
                                   letters[column] + "'\n"};
            uint8_t actual = cell_attribute(static_cast<size_t>(row - 1), column);
            // Attribute values decide, not letters: when two letters share an attribute, either is
            // accepted, though the found row shows the first of them.
            if (entry->attribute == actual) continue;
            differs = true;
            // The limit of 8 is for the whole picture, not for a row; later differences still mark
            // their rows with a star.
            if (cells_told++ < 8) {
                char text[96];
                std::snprintf(text, sizeof text, "  row %d column %zu: %02X expected, %02X found\n",
                              row, column + 1, entry->attribute, actual);
                cells += text;
            }
        }
        result.same = result.same && !differs;
        wanted_rows += report_line(row, differs, letters);
        found_rows += report_line(row, differs, found);
    }
    result.report = result.same
                        ? "attributes: as expected\n"
                        : "attributes expected:\n" + wanted_rows + "attributes found:\n" +
                              found_rows + "legend: " + legend_used(all_letters, expected.legend) +
                              "; '?' an attribute without a letter\n" +
                              "first cells that differ:\n" + cells;
    return result;
}

} // namespace

testing::AssertionResult screen_shows(const ScreenPicture& expected) {
    // The longer of the two lists sets the last row: from row 24, three rows end at 26 and are
    // refused on a screen of 25.
    const int last_row =
        expected.first_row - 1 +
        static_cast<int>(std::max(expected.characters.size(), expected.attributes.size()));
    if (expected.first_row < 1 || last_row > machine.rows)
        return testing::AssertionFailure()
               << "the picture's rows " << expected.first_row << " to " << last_row
               << " are not all on the screen of " << int{machine.rows} << " rows";
    // Both halves are compared before either result is looked at, so that one failure reports
    // characters and attributes together.
    Comparison characters = compare_characters(expected);
    Comparison attributes = compare_attributes(expected);
    if (characters.same && attributes.same) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the screen differs from the picture (rows from 1 at the top, * a row that "
              "differs)\n"
           << characters.report << attributes.report;
}

// Has the form that googletest's EXPECT_PRED_FORMAT1 calls; the first argument is the expression's
// text, which the report does not need.
testing::AssertionResult screen_shows_picture(const char*, const ScreenPicture& expected) {
    return screen_shows(expected);
}

std::vector<std::string> widened_rows(const std::vector<std::string>& rows) {
    std::vector<std::string> wide;
    for (const std::string& row : rows) {
        std::vector<std::string> glyphs = split_glyphs(row);
        std::string w = row;
        // Repeats the last glyph up to the screen's width: "ab" on 80 columns becomes one a and 79
        // b. Counting glyphs, not bytes, keeps a box-drawing character whole. An empty row stays
        // empty, and one already wide enough is unchanged.
        for (size_t n = glyphs.size(); n > 0 && n < machine.columns; ++n)
            w += glyphs.back();
        wide.push_back(w);
    }
    return wide;
}

// Here each byte of a row is one character of the PC's set, not UTF-8 as in screen_shows(). Each
// row drawn needs its row of attributes, or at() throws, and that row needs at least one letter.
void draw_picture(const std::vector<std::string>& characters,
                  const std::vector<std::string>& attributes, const Legend& legend) {
    for (size_t r = 0; r < characters.size() && r < machine.rows; ++r) {
        const std::string& text = characters[r];
        const std::string& letters = attributes.at(r);
        for (size_t c = 0; c < machine.columns; ++c) {
            // Past the end of a row its last character goes on to the right edge, and the letters
            // below do the same: text "ab" with letters "g" fills the row with attribute 17. An
            // empty text row is drawn as spaces.
            char character = text.empty() ? ' ' : text[std::min(c, text.size() - 1)];
            char letter = letters[std::min(c, letters.size() - 1)];
            store_cell(r * machine.columns + c, static_cast<uint8_t>(character),
                       legend_attribute(letter, legend));
        }
    }
}
