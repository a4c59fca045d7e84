// --print's coloured text read back as a source gives the same picture:
// every corpus file, and art in today's colours, cell by cell as it shows
// (its glyph, its colours, whether it blinks).
#include "driver/conversion_mode.h"
#include "support/test_machine.h"
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef VORTANEX_SOURCE_DIR
#define VORTANEX_SOURCE_DIR "."
#endif

namespace {

// How a cell shows: blank or its glyph, its colours, whether it blinks.
struct ShownCell {
    bool blank = true;
    char32_t glyph = 0;
    RgbColour foreground{};
    RgbColour background{};
    bool blinks = false;
};

bool same_colour(const RgbColour& a, const RgbColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Whether two cells show alike: the same background; for a glyph that is
// not blank, the same glyph, foreground and blink.
bool shows_alike(const ShownCell& a, const ShownCell& b) {
    if (a.blank != b.blank || !same_colour(a.background, b.background)) return false;
    return a.blank ||
           (a.glyph == b.glyph && same_colour(a.foreground, b.foreground) && a.blinks == b.blinks);
}

// How a picture's cell shows: in its 24-bit colours where it has them, else
// in its attribute's (the picture's palette, iCE colours as it asks).
ShownCell show_cell(const Picture& picture, size_t cell) {
    uint8_t character = picture.cells[2 * cell];
    uint8_t attribute = picture.cells[2 * cell + 1];
    ShownCell shown;
    shown.blank = cp437_is_blank(character);
    shown.glyph = cp437_code_point(character);
    bool ice = picture.ice_colours;
    size_t background = ((attribute & 0x70) >> 4) | (ice && (attribute & 0x80) ? 8 : 0);
    shown.foreground = picture.palette[attribute & 0x0F];
    shown.background = picture.palette[background];
    if (!picture.true_colours.empty()) {
        const CellColours& colours = picture.true_colours[cell];
        if (colours.has_foreground) shown.foreground = colours.foreground;
        if (colours.has_background) shown.background = colours.background;
    }
    shown.blinks = !ice && (attribute & 0x80) != 0;
    return shown;
}

// The whole drawing of a source as a conversion to an image draws it.
Picture draw_picture(const std::string& source, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {source, "unused.png"});
    std::vector<char*> argv{const_cast<char*>("vortanex")};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    CommandLine line = read_command_line(static_cast<int>(argv.size()), argv.data());
    prepare_test_machine();
    SourceRules rules = choose_conversion_rules(line, true);
    rules.large_texts = true;
    Picture picture;
    Failure failure = draw_conversion_source(source.c_str(), rules, picture);
    EXPECT_FALSE(failure) << source << ": " << failure.reason;
    return picture;
}

// The cells (as "row,column") of `printed` that show otherwise than those of
// `original`; its rows past the last of `printed` must show nothing.
std::vector<std::string> cells_shown_otherwise(const Picture& original, const Picture& printed) {
    std::vector<std::string> wrong;
    if (original.columns != printed.columns)
        return {"a width of " + std::to_string(printed.columns)};
    for (size_t row = 0; row < original.rows; ++row) {
        for (size_t column = 0; column < original.columns; ++column) {
            size_t cell = row * original.columns + column;
            ShownCell nothing;
            nothing.background = original.palette[0];
            ShownCell read_back = row < printed.rows ? show_cell(printed, cell) : nothing;
            if (!shows_alike(show_cell(original, cell), read_back) && wrong.size() < 10)
                wrong.push_back(std::to_string(row) + "," + std::to_string(column));
        }
    }
    if (printed.rows > original.rows) wrong.push_back(std::to_string(printed.rows) + " rows");
    return wrong;
}

// Prints a source as --print does, reads the text back as a source (as wide
// as the picture was) and gives the cells that show otherwise.
std::vector<std::string> read_print_back(const std::string& source,
                                         const std::vector<std::string>& options = {}) {
    Picture original = draw_picture(source, options);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--print", source});
    BinaryRun printed = run_binary(arguments);
    EXPECT_EQ(printed.exit_code, 0) << source << ": " << printed.errors;
    write_bytes("printed.ans", printed.output);
    std::vector<std::string> width;
    if (original.columns != 80) width = {"--columns", std::to_string(original.columns)};
    return cells_shown_otherwise(original, draw_picture("printed.ans", width));
}

TEST(PrintRoundTrip, EveryCorpusFileReadsBackAsItsPicture) {
    std::filesystem::path corpus =
        std::filesystem::path(VORTANEX_SOURCE_DIR) / ".." / "shared" / "corpus" / "ansi";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::string name = entry.path().filename();
        if (name == "SOURCES.md") continue;
        TempFolder folder;
        write_bytes("art", read_bytes(entry.path()));
        // Binary text by its name, the rest as a conversion takes it.
        std::vector<std::string> from;
        if (entry.path().extension() == ".bin") from = {"--from", "bin"};
        EXPECT_EQ(read_print_back("art", from), std::vector<std::string>{}) << name;
        ++files;
    }
    EXPECT_GT(files, 0U);
}

TEST(PrintRoundTrip, ArtInTodaysColoursReadsBackAsItsPicture) {
    const struct {
        const char* what;
        std::string art;
    } cases[] = {
        {"the bright colours", "\x1b[94mB \x1b[91;44m R \x1b[0;5;33mblinks\x1b[0m\r\n"},
        {"the 256 colours and 24 bits",
         "\x1b[38;5;196mR \x1b[38;2;0;255;0mG \x1b[94mB \x1b[48;5;240m grey \x1b[0m\r\n"
         "\x1b[48;2;10;20;30;38;2;250;240;230m dark \x1b[101m bright \x1b[0m\r\n"
         "\x1b[7;38;2;1;2;3m reversed \x1b[0;1;255;0;0tPablo\x1b[0m\r\n"},
        // The PC wraps a glyph in the last column at once: a line end right
        // after it begins another row, which the printed text holds as a row
        // of its own. Its UTF-8 is a text of today's terminals, which wrap
        // at the next glyph.
        {"rows as wide as the screen", std::string("\x1b[44m\xdb") + std::string(79, 'x') +
                                           "\x1b[0m\r\n" + std::string(80, 'y') + "\r\nz"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("art.ans", c.art);
        EXPECT_EQ(read_print_back("art.ans"), std::vector<std::string>{}) << c.what;
    }
}

} // namespace
