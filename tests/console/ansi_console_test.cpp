// The console's ANSI driver, run from scripted cases: every *.cases file in
// tests/console/ansi_scripts is read and each of its cases is played on a
// fresh machine (the file format is described in that folder's README.md).
#include "console/console.h"
#include "support/memory_terminal.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VORTANEX_SOURCE_DIR
#define VORTANEX_SOURCE_DIR "."
#endif

namespace {

// Where a script line came from, for failure reports.
struct ScriptPlace {
    std::string file;
    int line = 0;
    std::string case_name;
};

// Reports a failed expectation at its place in the script.
void fail_at(const ScriptPlace& place, const std::string& what) {
    ADD_FAILURE_AT(place.file.c_str(), place.line)
        << "case \"" << place.case_name << "\": " << what;
}

// Turns the escapes of a script text into bytes: \e ESC, \r, \n, \t, \b, \a
// BEL, \0 NUL, \xHH any byte, \\ a backslash.
std::string unescape_script_text(const std::string& text, const ScriptPlace& place) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes.push_back(text[i]);
            continue;
        }
        char kind = text[++i];
        switch (kind) {
        case 'e':
            bytes.push_back('\x1B');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'b':
            bytes.push_back('\b');
            break;
        case 'a':
            bytes.push_back('\a');
            break;
        case '0':
            bytes.push_back('\0');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        case 'x':
            if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                bytes.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
                break;
            }
            [[fallthrough]];
        default:
            fail_at(place, std::string("unknown escape \\") + kind);
            break;
        }
    }
    return bytes;
}

// Checks screen rows from first_row on against the expected rows (bytes):
// only the rows given, or every row to the bottom (those not given blank).
void check_screen(const std::vector<std::string>& expected, int first_row, bool whole_screen,
                  const ScriptPlace& place) {
    ScreenPicture picture{.first_row = first_row};
    int last_row = whole_screen ? machine.rows
                                : std::min<int>(machine.rows,
                                                first_row + static_cast<int>(expected.size()) - 1);
    for (int row = first_row; row <= last_row; ++row) {
        size_t at = static_cast<size_t>(row - first_row);
        picture.characters.push_back(at < expected.size() ? picture_glyphs(expected[at]) : "");
    }
    testing::AssertionResult shown = screen_shows(picture);
    if (!shown) fail_at(place, shown.message());
}

// Checks the attributes of a row's first cells: tokens AA or AA*N.
void check_attributes(int row, const std::string& tokens, const ScriptPlace& place) {
    std::vector<uint8_t> wanted;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
        size_t star = token.find('*');
        int repeat = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        auto attribute = static_cast<uint8_t>(std::stoi(token.substr(0, star), nullptr, 16));
        wanted.insert(wanted.end(), static_cast<size_t>(repeat), attribute);
    }
    if (row < 1 || row > machine.rows || wanted.size() > machine.columns) {
        fail_at(place, "attributes line outside the screen");
        return;
    }
    std::string expected_text;
    char hex[4];
    for (uint8_t a : wanted) {
        std::snprintf(hex, sizeof hex, "%02X", a);
        expected_text += hex;
    }
    std::string actual_text = attribute_row(static_cast<size_t>(row - 1), wanted.size());
    if (expected_text != actual_text)
        fail_at(place, "attributes of row " + std::to_string(row) + "\nexpected: " + expected_text +
                           "\nactual:   " + actual_text);
}

// The 24-bit colours of a cell as a script writes them: FG/BG, each RRGGBB
// or - where it was not given; a lone - for a cell given neither.
std::string describe_true_colours(size_t cell) {
    const TrueColourCells& colours = machine.true_colours;
    CellColours c = cell < colours.size() ? colours[cell] : NO_TRUE_COLOURS;
    if (!c.has_foreground && !c.has_background) return "-";
    auto level = [](const RgbColour& rgb) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
        return std::string(hex);
    };
    return (c.has_foreground ? level(c.foreground) : "-") + "/" +
           (c.has_background ? level(c.background) : "-");
}

// Checks the 24-bit colours of a row's first cells: tokens as
// describe_true_colours writes them, each perhaps with *count.
void check_true_colours(int row, const std::string& tokens, const ScriptPlace& place) {
    std::vector<std::string> wanted;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
        size_t star = token.find('*');
        int repeat = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        wanted.insert(wanted.end(), static_cast<size_t>(repeat), token.substr(0, star));
    }
    if (row < 1 || row > machine.rows || wanted.size() > machine.columns) {
        fail_at(place, "true colours line outside the screen");
        return;
    }
    std::string expected_text;
    std::string actual_text;
    for (size_t column = 0; column < wanted.size(); ++column) {
        expected_text += (column > 0 ? " " : "") + wanted[column];
        actual_text +=
            (column > 0 ? " " : "") +
            describe_true_colours(static_cast<size_t>(row - 1) * machine.columns + column);
    }
    if (expected_text != actual_text)
        fail_at(place, "true colours of row " + std::to_string(row) +
                           "\nexpected: " + expected_text + "\nactual:   " + actual_text);
}

// Starts a case on a fresh machine whose console output goes to the driver.
void start_case(uint8_t rows, uint8_t columns) {
    MachineSetup setup;
    setup.rows = rows;
    setup.columns = columns;
    prepare_test_machine(setup);
}

// The number of times a tone was started since the case began.
int count_bells() {
    return static_cast<int>(
        std::count_if(test_run.events.begin(), test_run.events.end(),
                      [](const MachineEvent& e) { return e.kind == MachineEvent::TONE_ON; }));
}

// Plays every case of one script file; gives the number of cases.
int play_script(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    ScriptPlace place{"tests/console/ansi_scripts/" + path.filename().string(), 0, ""};
    int cases = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        place.line = static_cast<int>(i + 1);
        auto value_after = [&line](size_t prefix) {
            std::string v = line.substr(prefix);
            return v.empty() || v[0] != ' ' ? v : v.substr(1);
        };
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("case:", 0) == 0) {
            place.case_name = value_after(5);
            start_case(25, 80);
            ++cases;
        } else if (cases == 0) {
            fail_at(place, "a step before the first case: line");
        } else if (line.rfind("geometry:", 0) == 0) {
            int rows = 0;
            int columns = 0;
            std::istringstream(value_after(9)) >> rows >> columns;
            start_case(static_cast<uint8_t>(rows), static_cast<uint8_t>(columns));
        } else if (line.rfind("fill:", 0) == 0) {
            std::istringstream fields(value_after(5));
            std::string character;
            std::string attribute;
            fields >> character >> attribute;
            std::string glyph = unescape_script_text(character, place);
            for (size_t cell = 0; cell < screen_cells(); ++cell)
                store_cell(cell, static_cast<uint8_t>(glyph.empty() ? ' ' : glyph[0]),
                           static_cast<uint8_t>(std::stoi(attribute, nullptr, 16)));
        } else if (line.rfind("at:", 0) == 0) {
            std::istringstream(value_after(3)) >> machine.cursor_column >> machine.cursor_row;
        } else if (line.rfind("write:", 0) == 0) {
            std::string bytes = unescape_script_text(value_after(6), place);
            write_console(bytes.data(), bytes.size());
        } else if (line.rfind("screen", 0) == 0) {
            bool whole_screen = line.rfind("screen from ", 0) != 0;
            int first_row = whole_screen ? 1 : std::stoi(line.substr(12));
            std::vector<std::string> expected;
            while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '|')
                expected.push_back(unescape_script_text(lines[++i].substr(1), place));
            check_screen(expected, first_row, whole_screen, place);
        } else if (line.rfind("attributes ", 0) == 0) {
            size_t colon = line.find(':');
            check_attributes(std::stoi(line.substr(11)), line.substr(colon + 1), place);
        } else if (line.rfind("true colours ", 0) == 0) {
            size_t colon = line.find(':');
            check_true_colours(std::stoi(line.substr(13)), line.substr(colon + 1), place);
        } else if (line.rfind("cursor:", 0) == 0) {
            int column = 0;
            int row = 0;
            std::istringstream(value_after(7)) >> column >> row;
            if (column != machine.cursor_column || row != machine.cursor_row)
                fail_at(place, "cursor at column " + std::to_string(machine.cursor_column) +
                                   " row " + std::to_string(machine.cursor_row) +
                                   ", expected column " + std::to_string(column) + " row " +
                                   std::to_string(row));
        } else if (line.rfind("bells:", 0) == 0) {
            int bells = std::stoi(value_after(6));
            if (bells != count_bells())
                fail_at(place, std::to_string(count_bells()) + " bells, expected " +
                                   std::to_string(bells));
        } else if (line.rfind("ice colours:", 0) == 0) {
            std::string wanted = value_after(12);
            if (wanted != "on" && wanted != "off")
                fail_at(place, "ice colours: takes on or off");
            else if ((wanted == "on") != console_ice_colours())
                fail_at(place, std::string("iCE colours are ") +
                                   (console_ice_colours() ? "on" : "off") + ", expected " + wanted);
        } else {
            fail_at(place, "unknown script line: " + line);
        }
    }
    return cases;
}

// The folder of the scripted cases.
std::filesystem::path script_folder() {
    return std::filesystem::path(VORTANEX_SOURCE_DIR) / "tests" / "console" / "ansi_scripts";
}

// The names of the *.cases files of the scripts folder, in order.
std::vector<std::string> script_files() {
    std::vector<std::string> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(script_folder()))
        if (entry.path().extension() == ".cases") scripts.push_back(entry.path().filename());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// Each script file is a test of its own, named after the file.
struct AnsiConsoleScript : ::testing::TestWithParam<std::string> {};

TEST_P(AnsiConsoleScript, EveryCaseDrawsItsScreen) {
    EXPECT_GT(play_script(script_folder() / GetParam()), 0) << GetParam() << " holds no case";
}

INSTANTIATE_TEST_SUITE_P(File, AnsiConsoleScript, ::testing::ValuesIn(script_files()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                             std::string name = std::filesystem::path(file.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The driver's state lasts from one write to the next, and reset_machine
// starts it afresh: attribute 07, wrapping on, no iCE colours, no sequence
// begun.
TEST(AnsiConsole, ResetForgetsAttributeWrapIceColoursAndOpenSequence) {
    start_case(25, 80);
    const std::string before = "\x1B[1;44m\x1B[7l\x1B[?33h\x1B[3";
    write_console(before.data(), before.size());
    ASSERT_TRUE(console_ice_colours());
    start_case(25, 80);
    EXPECT_FALSE(console_ice_colours());
    const std::string after = "1mA\x1B[1;80HBC";
    write_console(after.data(), after.size());
    EXPECT_SCREEN({.characters = {"1mA" + std::string(76, ' ') + "B", "C"}, .attributes = {"..."}});
}

// Messages printed on the console while a terminal shows the machine go
// through the driver, each "\n" as CR LF.
TEST(AnsiConsole, PrintedLinesStartAtColumnOne) {
    start_case(25, 80);
    open_memory_terminal(MemoryTerminal{});
    machine.cursor_column = 5;
    machine.cursor_row = 3;
    print_line("\nVORTANEX terminated.");
    print_format("%s", "100% done");
    EXPECT_SCREEN({.first_row = 3, .characters = {"", "VORTANEX terminated.", "100% done"}});
    EXPECT_EQ(machine.cursor_column, 10);
    EXPECT_EQ(machine.cursor_row, 5);
}

} // namespace
