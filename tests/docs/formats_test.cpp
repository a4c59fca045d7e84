// The worked examples of the format guide (docs/formats.md), read out of the
// guide and run through the program's own readers and writer, so that the
// guide cannot drift from the code. The expected screens are the rows of
// text written in the guide itself; a failure shows them and what was drawn
// as pictures.
#include "driver/run_ends.h"
#include "driver/source_formats.h"
#include "driver/targets.h"
#include "formats/art/binary_text.h"
#include "formats/art/xbin.h"
#include "formats/colortext/color_text.h"
#include "formats/colortext/color_text_writer.h"
#include "formats/display/display_file.h"
#include "support/screen_files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t COLUMNS = 80;
constexpr size_t ROWS = 25;
// The screen an example is drawn over: dots in 07, so that cells left alone show.
constexpr uint8_t UNTOUCHED_CHARACTER = '.';
constexpr uint8_t UNTOUCHED_ATTRIBUTE = 0x07;

// One row of an example: its characters and attributes from column 1 on.
struct ExampleRow {
    size_t row = 0; // from 0
    std::string characters;
    std::vector<uint8_t> attributes;
};

// One ```example block of the guide.
struct Example {
    int line = 0;                              // where the block starts in the guide
    std::map<std::string, std::string> values; // key: value, continuation lines joined
    std::vector<ExampleRow> rows;              // "row N" or "screen row N" with its attributes
};

std::string guide_path() {
    return std::string(VORTANEX_SOURCE_DIR) + "/docs/formats.md";
}

// Where an example stands, for failure messages.
std::string place(const Example& example) {
    return "docs/formats.md, example at line " + std::to_string(example.line);
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Hexadecimal bytes separated by blanks; | between records is left out.
std::string parse_hex_bytes(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::string bytes;
    while (words >> word) {
        if (word == "|") continue;
        bytes.push_back(static_cast<char>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

// Text in the guide's notation: <CR>, <LF> and <XX> stand for bytes.
std::string parse_text(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t close = text.find('>', i);
        if (text[i] == '<' && close != std::string::npos) {
            std::string name = text.substr(i + 1, close - i - 1);
            if (name == "CR") {
                bytes.push_back('\r');
            } else if (name == "LF") {
                bytes.push_back('\n');
            } else {
                bytes.push_back(static_cast<char>(std::stoul(name, nullptr, 16)));
            }
            i = close;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// `"text" and spaces to column N`: the characters of a row from column 1.
std::string parse_row_characters(const std::string& value) {
    size_t open = value.find('"');
    size_t close = value.rfind('"');
    std::string characters = parse_text(value.substr(open + 1, close - open - 1));
    std::string rest = value.substr(close + 1);
    size_t to_column = rest.find("to column");
    if (rest.find("spaces") != std::string::npos && to_column != std::string::npos)
        characters.resize(std::stoul(rest.substr(to_column + 9)), ' ');
    return characters;
}

// `1F 1E, and 07 to column 80`: one attribute a cell, XX to column N repeating XX.
std::vector<uint8_t> parse_row_attributes(const std::string& value) {
    std::string words_only = value;
    for (char& c : words_only)
        if (c == ',') c = ' ';
    std::istringstream words(words_only);
    std::vector<uint8_t> attributes;
    std::string word;
    while (words >> word) {
        if (word == "and" || word == "column") continue;
        if (word == "to") {
            std::string column;
            words >> column >> column; // "column", then the number
            size_t last = std::stoul(column);
            uint8_t repeated = attributes.empty() ? 0 : attributes.back();
            while (attributes.size() < last)
                attributes.push_back(repeated);
            continue;
        }
        attributes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return attributes;
}

// Every ```example block of the guide, in order.
std::vector<Example> read_guide_examples() {
    std::ifstream guide(guide_path());
    std::vector<Example> examples;
    std::string line;
    int number = 0;
    bool inside = false;
    std::string last_key;
    while (std::getline(guide, line)) {
        ++number;
        if (!inside) {
            if (line == "```example") {
                inside = true;
                examples.push_back(Example{});
                examples.back().line = number;
                last_key.clear();
            }
            continue;
        }
        if (line == "```") {
            inside = false;
            continue;
        }
        Example& example = examples.back();
        size_t colon = line.find(':');
        bool continuation = !line.empty() && line[0] == ' ';
        if (continuation || colon == std::string::npos) {
            // A continuation line: more of the value above (bytes or text).
            std::string more = trim(line);
            example.values[last_key] += last_key == "colour-code text" ? more : " " + more;
            continue;
        }
        std::string key = line.substr(0, colon);
        std::string value = trim(line.substr(colon + 1));
        last_key = key;
        if (key.rfind("row ", 0) == 0 || key.rfind("screen row ", 0) == 0) {
            ExampleRow row;
            row.row = std::stoul(key.substr(key.rfind(' ') + 1)) - 1;
            row.characters = parse_row_characters(value);
            example.rows.push_back(row);
        } else if (key == "attributes") {
            example.rows.back().attributes = parse_row_attributes(value);
        } else {
            example.values[key] = value;
        }
    }
    return examples;
}

// The examples that have a given key.
std::vector<Example> examples_with(const std::string& key) {
    std::vector<Example> chosen;
    for (const Example& example : read_guide_examples())
        if (example.values.count(key) != 0) chosen.push_back(example);
    EXPECT_FALSE(chosen.empty()) << "no examples with \"" << key << "\" in " << guide_path();
    return chosen;
}

// A legend for the attributes on the screen: '.' for 07, then a letter for
// each other attribute in the order met.
Legend legend_of_screen() {
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Legend legend = {{'.', 0x07}};
    for (size_t cell = 0; cell < ROWS * COLUMNS; ++cell) {
        uint8_t attribute = cell_attribute(cell / COLUMNS, cell % COLUMNS);
        bool known = std::any_of(legend.begin(), legend.end(),
                                 [&](const LegendEntry& e) { return e.attribute == attribute; });
        if (!known && legend.size() <= letters.size())
            legend.push_back({letters[legend.size() - 1], attribute});
    }
    return legend;
}

// A fresh test machine whose screen holds dots in 07.
void prepare_untouched_screen() {
    MachineSetup setup;
    setup.fill_character = UNTOUCHED_CHARACTER;
    setup.fill_attribute = UNTOUCHED_ATTRIBUTE;
    prepare_test_machine(setup);
}

// Stores the rows that an example lists into the screen.
void store_example_rows(const Example& example) {
    for (const ExampleRow& row : example.rows) {
        EXPECT_EQ(row.characters.size(), row.attributes.size())
            << place(example) << ": row " << row.row + 1
            << " lists as many attributes as characters";
        for (size_t column = 0; column < row.characters.size(); ++column)
            store_cell(row.row * COLUMNS + column, static_cast<uint8_t>(row.characters[column]),
                       column < row.attributes.size() ? row.attributes[column] : 0);
    }
}

// The whole screen that an example expects, as a picture: its rows over the
// untouched screen.
ScreenPicture expected_screen(const Example& example) {
    prepare_untouched_screen();
    store_example_rows(example);
    ScreenPicture screen{.legend = legend_of_screen()};
    screen.characters = character_rows(1, ROWS);
    screen.attributes = attribute_rows(1, ROWS, COLUMNS, screen.legend);
    return screen;
}

// Draws an example over the untouched screen and compares it with the rows
// that the example lists.
template <typename Draw> void expect_drawn_screen(const Example& example, Draw draw) {
    ScreenPicture expected = expected_screen(example);
    prepare_untouched_screen();
    draw();
    EXPECT_PRED_FORMAT1(screen_shows_picture, expected) << place(example);
}

bool colour_flag(const Example& example) {
    auto colour = example.values.find("colour");
    return colour == example.values.end() || colour->second != "off";
}

std::string as_hex(const std::string& bytes) {
    std::string text;
    char hex[4];
    for (unsigned char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        text += hex;
    }
    return text;
}

TEST(FormatGuide, HeaderExamples) {
    for (const Example& example : examples_with("header")) {
        std::string bytes = parse_hex_bytes(example.values.at("bytes"));
        bool expected = example.values.at("header") == "yes";
        EXPECT_EQ(has_display_header(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size())),
                  expected)
            << place(example);
    }
}

TEST(FormatGuide, DisplayFileExamples) {
    for (const Example& example : examples_with("display file")) {
        std::string file = parse_hex_bytes(example.values.at("display file"));
        const auto* data = reinterpret_cast<const uint8_t*>(file.data());
        auto length = static_cast<int32_t>(file.size());
        EXPECT_TRUE(has_display_header(data, length)) << place(example);
        expect_drawn_screen(example, [&] {
            render_display_records(screen_view(), data, length, colour_flag(example));
        });
    }
}

TEST(FormatGuide, ColourCodeTextExamples) {
    for (const Example& example : examples_with("colour-code text")) {
        std::string text = parse_text(example.values.at("colour-code text"));
        expect_drawn_screen(example, [&] {
            render_color_text(shown_color_text_events(),
                              reinterpret_cast<const uint8_t*>(text.data()), colour_flag(example),
                              static_cast<int16_t>(text.size()), text.size());
        });
        size_t bells = 0;
        for (const MachineEvent& event : test_run.events)
            if (event.kind == MachineEvent::TONE_ON && event.value == 250) ++bells;
        auto listed = example.values.find("bells");
        EXPECT_EQ(bells, listed == example.values.end() ? 0 : std::stoul(listed->second))
            << place(example) << ": bells";
    }
}

// "W x H": a picture's width and height.
ArtSize parse_size(const std::string& text) {
    ArtSize size;
    size_t x = text.find(" x ");
    size.columns = std::stoul(text.substr(0, x));
    size.rows = std::stoul(text.substr(x + 3));
    return size;
}

// Compares a picture of binary text or XBin with the rows that an example
// lists: every row of the picture, each over its whole width.
void expect_art_rows(const Example& example, const std::vector<uint8_t>& cells, ArtSize size) {
    EXPECT_EQ(example.rows.size(), size.rows) << place(example) << ": the rows listed";
    for (const ExampleRow& row : example.rows) {
        std::string what = place(example) + ": row " + std::to_string(row.row + 1);
        ASSERT_LT(row.row, size.rows) << what;
        EXPECT_EQ(row.characters.size(), size.columns) << what << ": its characters";
        EXPECT_EQ(row.attributes.size(), size.columns) << what << ": its attributes";
        std::string characters;
        std::vector<uint8_t> attributes;
        for (size_t column = 0; column < size.columns; ++column) {
            characters.push_back(static_cast<char>(cells[2 * (row.row * size.columns + column)]));
            attributes.push_back(cells[2 * (row.row * size.columns + column) + 1]);
        }
        EXPECT_EQ(as_hex(characters), as_hex(row.characters)) << what;
        EXPECT_EQ(attributes, row.attributes) << what;
    }
}

TEST(FormatGuide, BinaryTextExamples) {
    for (const Example& example : examples_with("binary text")) {
        std::string file = parse_hex_bytes(example.values.at("binary text"));
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        SauceRecord sauce;
        auto file_type = example.values.find("SAUCE file type");
        if (file_type != example.values.end()) {
            sauce.present = true;
            sauce.data_type = SAUCE_BINARY_TEXT_DATA;
            sauce.file_type = static_cast<uint8_t>(std::stoul(file_type->second, nullptr, 16));
        }
        ArtSize size;
        std::string reason;
        ASSERT_TRUE(measure_binary_text(bytes, file.size(), sauce, size, reason)) << place(example);
        ArtSize listed = parse_size(example.values.at("picture"));
        EXPECT_EQ(size.columns, listed.columns) << place(example);
        ASSERT_EQ(size.rows, listed.rows) << place(example);
        std::vector<uint8_t> cells(2 * size.columns * size.rows);
        decode_binary_text(bytes, file.size(), ScreenView{cells.data(), size.rows, size.columns});
        expect_art_rows(example, cells, size);
    }
}

TEST(FormatGuide, XBinExamples) {
    for (const Example& example : examples_with("xbin")) {
        std::string file = parse_hex_bytes(example.values.at("xbin"));
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        XBinHeader header;
        std::string reason;
        bool read = read_xbin_header(bytes, file.size(), header, reason);
        std::vector<uint8_t> cells(2 * header.columns * header.rows);
        ScreenView view{cells.data(), header.rows, header.columns};
        read = read && decode_xbin_image(bytes, file.size(), header, view, reason);
        auto refused = example.values.find("refused");
        if (refused != example.values.end()) {
            EXPECT_FALSE(read) << place(example);
            EXPECT_EQ(reason, refused->second) << place(example);
            continue;
        }
        ASSERT_TRUE(read) << place(example) << ": " << reason;
        ArtSize size = parse_size(example.values.at("picture"));
        EXPECT_EQ(header.columns, size.columns) << place(example);
        ASSERT_EQ(header.rows, size.rows) << place(example);
        expect_art_rows(example, cells, size);
        for (const auto& [key, value] : example.values) {
            if (key.rfind("colour ", 0) != 0) continue;
            ASSERT_NE(header.palette, nullptr) << place(example) << ": no palette for " << key;
            RgbColour palette[16];
            read_xbin_palette(header, palette);
            const RgbColour& colour = palette[std::stoul(key.substr(7))];
            std::string shown =
                as_hex(std::string{static_cast<char>(colour.red), static_cast<char>(colour.green),
                                   static_cast<char>(colour.blue)});
            EXPECT_EQ(shown, as_hex(parse_hex_bytes(value))) << place(example) << ": " << key;
        }
    }
}

TEST(FormatGuide, WriterExamples) {
    for (const Example& example : examples_with("writes")) {
        TempFolder folder;
        prepare_test_machine(); // blanks in 07 wherever the example lists nothing
        store_example_rows(example);
        write_color_text("OUT.TXT", static_cast<uint8_t>(std::stoul(example.values.at("lines"))));
        EXPECT_EQ(as_hex(read_bytes(folder.file("OUT.TXT"))),
                  as_hex(parse_hex_bytes(example.values.at("writes"))))
            << place(example);
    }
}

} // namespace
