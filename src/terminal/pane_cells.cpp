// A tmux pane's text turned into the PC's cells: UTF-8 glyphs through the
// CP437 table, SGR colours through the PC's graphic rendition, with the
// colours a PC has not (default, bright, 256 and RGB colours) taken to the
// nearest of its sixteen.
#include "terminal/pane_cells.h"

#include "pc/pc_colours.h"
#include "pc/pc_text.h"
#include "pc/rendition.h"
#include "terminal/glyph_cells.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint8_t UNKNOWN_GLYPH = '?';
constexpr int LARGEST_SIDE = 255; // the most rows or columns a text mode has
constexpr char32_t ZERO_WIDTH_JOINER = 0x200D;
// The combining marks of the code page's accented letters.
constexpr char32_t GRAVE = 0x0300;
constexpr char32_t ACUTE = 0x0301;
constexpr char32_t CIRCUMFLEX = 0x0302;
constexpr char32_t TILDE = 0x0303;
constexpr char32_t DIAERESIS = 0x0308;
constexpr char32_t RING = 0x030A;
constexpr char32_t CEDILLA = 0x0327;

// Sets the foreground (0-15) or the background (0-7) of an attribute.
uint8_t with_colour(uint8_t attribute, bool background, int pc) {
    if (background) return static_cast<uint8_t>((attribute & 0x8F) | ((pc & 7) << 4));
    return static_cast<uint8_t>((attribute & 0xF0) | (pc & 0x0F));
}

// Sets the foreground or the background of an attribute (by the 38 or 48 at
// numbers[at]) to the PC colour nearest to the colour that follows it, and
// moves `at` to its last number; false when no whole colour follows.
bool take_extended_colour(const std::vector<int>& numbers, size_t& at, uint8_t& attribute) {
    RgbColour colour{};
    size_t taken = read_extended_colour(numbers.data(), numbers.size(), at + 1, colour);
    if (taken == 0) return false;
    bool background = numbers[at] == 48;
    attribute =
        with_colour(attribute, background, find_nearest_pc_colour(colour, background ? 8 : 16));
    at += taken;
    return true;
}

// Applies the parameters of one SGR sequence to an attribute.
uint8_t apply_sgr(uint8_t attribute, const std::vector<int>& numbers) {
    uint8_t a = attribute;
    if (numbers.empty()) return attribute_after_rendition(a, 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        int n = numbers[i];
        if (n == 22) {
            a = static_cast<uint8_t>(a & ~BRIGHT_BIT);
        } else if (n == 25) {
            a = static_cast<uint8_t>(a & ~BLINK_BIT);
        } else if (n == 39) {
            a = static_cast<uint8_t>((a & 0xF8) | (NORMAL_ATTRIBUTE & 0x07));
        } else if (n == 49) {
            a = static_cast<uint8_t>(a & 0x8F);
        } else if (n >= 90 && n <= 97) {
            a = with_colour(a, false, ANSI_OF_PC_COLOUR[n - 90] | BRIGHT_BIT);
        } else if (n >= 100 && n <= 107) {
            a = with_colour(a, true, ANSI_OF_PC_COLOUR[n - 100]);
        } else if ((n == 38 || n == 48) && take_extended_colour(numbers, i, a)) {
            continue; // i is at the colour's last number
        } else {
            a = attribute_after_rendition(a, n);
        }
    }
    return a;
}

// Stores a cell of the grid; one off the grid is dropped.
void put_cell(ScreenCells& grid, size_t row, size_t column, uint8_t character, uint8_t attribute) {
    if (row >= static_cast<size_t>(grid.rows) || column >= static_cast<size_t>(grid.columns))
        return;
    size_t at = 2 * (row * static_cast<size_t>(grid.columns) + column);
    grid.cells[at] = character;
    grid.cells[at + 1] = attribute;
}

// Takes the escape sequence at `at` of a line (ESC [ parameters final) and
// moves `at` past it: an SGR (final m) sets the attribute's colours, any
// other is passed over.
void take_sequence(const std::string& line, size_t& at, uint8_t& attribute) {
    size_t end = at + 1;
    if (end < line.size() && line[end] == '[') ++end;
    std::vector<int> numbers;
    std::string number;
    while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7E)) {
        if (line[end] == ';' || line[end] == ':') {
            numbers.push_back(number.empty() ? 0 : std::stoi(number.substr(0, 6)));
            number.clear();
        } else if (line[end] >= '0' && line[end] <= '9') {
            number.push_back(line[end]);
        }
        ++end;
    }
    if (!number.empty() || !numbers.empty())
        numbers.push_back(number.empty() ? 0 : std::stoi(number.substr(0, 6)));
    if (end < line.size() && line[end] == 'm') attribute = apply_sgr(attribute, numbers);
    at = end + 1;
}

// The letter of the code page that a letter and a combining mark after it
// make; 0 where the code page has none.
char32_t compose_letter(char32_t letter, char32_t mark) {
    struct Composition {
        char32_t letter;
        char32_t mark;
        char32_t composed;
    };
    // The accented letters of the code page, each as its letter and mark.
    static constexpr Composition COMPOSITIONS[] = {
        {U'C', CEDILLA, 0x00C7},    // capital letter c with cedilla
        {U'u', DIAERESIS, 0x00FC},  // small letter u with diaeresis
        {U'e', ACUTE, 0x00E9},      // small letter e with acute
        {U'a', CIRCUMFLEX, 0x00E2}, // small letter a with circumflex
        {U'a', DIAERESIS, 0x00E4},  // small letter a with diaeresis
        {U'a', GRAVE, 0x00E0},      // small letter a with grave
        {U'a', RING, 0x00E5},       // small letter a with ring above
        {U'c', CEDILLA, 0x00E7},    // small letter c with cedilla
        {U'e', CIRCUMFLEX, 0x00EA}, // small letter e with circumflex
        {U'e', DIAERESIS, 0x00EB},  // small letter e with diaeresis
        {U'e', GRAVE, 0x00E8},      // small letter e with grave
        {U'i', DIAERESIS, 0x00EF},  // small letter i with diaeresis
        {U'i', CIRCUMFLEX, 0x00EE}, // small letter i with circumflex
        {U'i', GRAVE, 0x00EC},      // small letter i with grave
        {U'A', DIAERESIS, 0x00C4},  // capital letter a with diaeresis
        {U'A', RING, 0x00C5},       // capital letter a with ring above
        {U'E', ACUTE, 0x00C9},      // capital letter e with acute
        {U'o', CIRCUMFLEX, 0x00F4}, // small letter o with circumflex
        {U'o', DIAERESIS, 0x00F6},  // small letter o with diaeresis
        {U'o', GRAVE, 0x00F2},      // small letter o with grave
        {U'u', CIRCUMFLEX, 0x00FB}, // small letter u with circumflex
        {U'u', GRAVE, 0x00F9},      // small letter u with grave
        {U'y', DIAERESIS, 0x00FF},  // small letter y with diaeresis
        {U'O', DIAERESIS, 0x00D6},  // capital letter o with diaeresis
        {U'U', DIAERESIS, 0x00DC},  // capital letter u with diaeresis
        {U'a', ACUTE, 0x00E1},      // small letter a with acute
        {U'i', ACUTE, 0x00ED},      // small letter i with acute
        {U'o', ACUTE, 0x00F3},      // small letter o with acute
        {U'u', ACUTE, 0x00FA},      // small letter u with acute
        {U'n', TILDE, 0x00F1},      // small letter n with tilde
        {U'N', TILDE, 0x00D1},      // capital letter n with tilde
    };
    for (const Composition& c : COMPOSITIONS)
        if (c.letter == letter && c.mark == mark) return c.composed;
    return 0;
}

// The CP437 character that shows a code point; '?' where the code page has none.
uint8_t pc_glyph(char32_t point) {
    int character = cp437_character(point, true);
    return character < 0 ? UNKNOWN_GLYPH : static_cast<uint8_t>(character);
}

// Stores one captured line into a row of the grid, the attribute carried
// from line to line as tmux's capture carries it. A wide glyph takes two
// cells: its character, then a blank in its colours, as a PC program that
// drew the glyph two cells wide would leave them. A combining mark, a joiner
// and what a joiner joins take no cell: they belong to the glyph before, and
// an accent that the code page has on that letter makes it that letter.
void decode_pane_line(ScreenCells& grid, size_t row, const std::string& line, uint8_t& attribute) {
    size_t column = 0;
    char32_t last_point = 0; // the glyph of the cell before, 0 for none
    uint8_t last_attribute = NORMAL_ATTRIBUTE;
    bool joined = false; // the code point before was a joiner
    for (size_t at = 0; at < line.size();) {
        if (line[at] == '\x1b') {
            take_sequence(line, at, attribute);
            continue;
        }
        char32_t point = take_utf8(line, at);
        int cells = joined ? 0 : count_glyph_cells(point);
        joined = point == ZERO_WIDTH_JOINER;
        if (cells == 0) {
            char32_t composed = last_point == 0 ? 0 : compose_letter(last_point, point);
            if (composed != 0) {
                put_cell(grid, row, column - 1, pc_glyph(composed), last_attribute);
                last_point = composed;
            }
            continue;
        }
        put_cell(grid, row, column, pc_glyph(point), attribute);
        if (cells == 2) put_cell(grid, row, column + 1, BLANK, attribute);
        last_point = cells == 1 ? point : 0; // (the composed letters are narrow)
        last_attribute = attribute;
        column += static_cast<size_t>(cells);
    }
}

} // namespace

ScreenCells decode_pane_cells(const TmuxPane& pane) {
    ScreenCells grid;
    grid.rows = std::clamp(pane.rows, 0, LARGEST_SIDE);
    grid.columns = std::clamp(pane.columns, 0, LARGEST_SIDE);
    grid.cursor_row = pane.cursor_row;
    grid.cursor_column = pane.cursor_column;
    grid.cells.resize(2 * static_cast<size_t>(grid.rows) * static_cast<size_t>(grid.columns));
    for (size_t at = 0; at < grid.cells.size(); at += 2) {
        grid.cells[at] = BLANK;
        grid.cells[at + 1] = NORMAL_ATTRIBUTE;
    }
    uint8_t attribute = NORMAL_ATTRIBUTE;
    for (size_t row = 0; row < pane.lines.size() && row < static_cast<size_t>(grid.rows); ++row)
        decode_pane_line(grid, row, pane.lines[row], attribute);
    return grid;
}
