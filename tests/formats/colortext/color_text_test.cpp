// The colour-code text renderer, case by case: each case is a text and the
// screen it leaves, as rows of characters and rows of attribute letters (the
// legend is in support/screen_picture.h), with the tones and delays it caused.
// The screen starts as '.' in 07 everywhere, so untouched cells show.
#include "driver/source_formats.h"
#include "formats/colortext/color_text.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Designated initialisers must follow declaration order, so a case that sets several fields lists
// them in the order they have here: events before colour_flag, rows before columns, length before
// buffer_bytes. A case leaves out what it does not change and then runs on 4 rows of 10 columns
// with colour on.
struct RenderCase {
    // Becomes part of the GoogleTest test name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // A std::string rather than a C string, so that a case can hold a zero byte through the s
    // literal, as "A\rB\tC\0D"s does.
    std::string text;
    // One entry per screen row, top to bottom. A row may be shorter than the screen, as "AB" is on
    // ten columns; untouched cells are pictured as '.'.
    std::vector<std::string> characters;
    // One letter per cell. Unlike the character rows, each of these must be as wide as the screen,
    // or the test stops before comparing.
    std::vector<std::string> attributes;
    // Compared whole and in order with the event log. The empty default is therefore a check too:
    // such a case fails if it causes a tone or a delay.
    std::vector<std::string> events = {};
    // With false, the cases expect every cell to stay in 07, even where the text holds a colour
    // code such as @1F@.
    bool colour_flag = true;
    uint8_t rows = 4;
    uint8_t columns = 10;
    // Optional, so that 0 and -1 can be told from "not set". It is narrowed to int16_t for the
    // call, so a value above 32767 would not arrive as written.
    std::optional<int> length = {};          // bytes to draw; else the whole text
    // Separate from length, because the renderer may look past the bytes it draws. With
    // @STOP@@BELL@ and length 6, the bell sounds when all 12 bytes may be read and stays silent
    // when only 6 may.
    std::optional<size_t> buffer_bytes = {}; // bytes that may be read; else the whole text
};

// "1234567890" repeated to a given length, for lines of a known width.
std::string ruler(size_t length) {
    std::string text;
    // Index i gives the digit of column i + 1, so position 80 starts again at '1' and
    // ruler(85).substr(80) is "12345", the part that wraps to the second row.
    for (size_t i = 0; i < length; ++i)
        text.push_back("1234567890"[i % 10]);
    return text;
}

// Lines "L01" to "L<last>", each ended by CR LF.
std::string numbered_lines(int last) {
    std::string text;
    // The zero put before numbers below 10 keeps lines up to 99 at three characters, five bytes
    // with CR LF, so numbered_lines(26) is 130 bytes long.
    for (int i = 1; i <= last; ++i)
        text += (i < 10 ? "L0" : "L") + std::to_string(i) + "\r\n";
    return text;
}

// The rows "L<first>" to "L<last>" as the screen shows them.
std::vector<std::string> numbered_rows(int first, int last) {
    std::vector<std::string> rows;
    // Both ends are included: numbered_rows(2, 26) gives the 25 rows left after one scroll. It
    // must format numbers as numbered_lines does, or the pictures would not match.
    for (int i = first; i <= last; ++i)
        rows.push_back((i < 10 ? "L0" : "L") + std::to_string(i));
    return rows;
}

// A picture of `count` equal rows.
std::vector<std::string> repeated(size_t count, const std::string& row) {
    return std::vector<std::string>(count, row);
}

// The log of a single bell that is the first event of a run. The times count from 0, so a later
// bell needs its own lines, as in bells_with_a_cell_between_them, where the second starts at 75
// ms.
const std::vector<std::string> BELL = {"tone_on 250 at 0 ms", "delay 75 ms at 0 ms",
                                       "tone_off at 75 ms"};

// Neighbouring cases often differ in one detail that marks a boundary. After DDDDDDDD on the
// bottom row, CR LF and "EF" scroll once, and EF covers only two of the eight D's. With "E" alone
// the CR is among the last three bytes, so drawing ends there, without a scroll or an E. Digits
// are case-sensitive: @1F@ gives letter a, @1f@ gives c, and @ff@ gives a again.
const RenderCase RENDER_CASES[] = {
    {.name = "no_colour_code_is_black_on_black",
     .text = "AB\r\nC",
     .characters = {"AB", "C.........", "..........", ".........."},
     .attributes = {"0000000000", "0.........", "..........", ".........."}},
    {.name = "no_colour_code_without_colour_flag_is_grey",
     .text = "AB\r\nC",
     .characters = {"AB", "C.........", "..........", ".........."},
     .attributes = repeated(4, ".........."),
     .colour_flag = false},
    {.name = "colour_code_colours_characters_and_line_end",
     .text = "@1F@AB\r\nC",
     .characters = {"AB", "C.........", "..........", ".........."},
     .attributes = {"aaaaaaaaaa", "a.........", "..........", ".........."}},
    {.name = "colour_code_without_colour_flag_is_grey",
     .text = "@1F@AB\r\nC",
     .characters = {"AB", "C.........", "..........", ".........."},
     .attributes = repeated(4, ".........."),
     .colour_flag = false},
    {.name = "digit_rule",
     .text = "@1F@A@f1@B@1f@C@ff@D@G0@E@0G@F",
     .characters = {"ABCDEF....", "..........", "..........", ".........."},
     .attributes = {"abca0d....", "..........", "..........", ".........."}},
    {.name = "colour_code_with_any_second_digit",
     .text = "@3\r@A@3\n@B",
     .characters = {"AB........", "..........", "..........", ".........."},
     .attributes = {"pq........", "..........", "..........", ".........."}},
    {.name = "carriage_return_as_first_digit_is_no_colour_code",
     .text = "@\r1@A",
     .characters = {"@♪1@A.....", "..........", "..........", ".........."},
     .attributes = {"00000.....", "..........", "..........", ".........."}},
    {.name = "bell",
     .text = "@BELL@A",
     .characters = {"A.........", "..........", "..........", ".........."},
     .attributes = {"0.........", "..........", "..........", ".........."},
     .events = BELL},
    // Two bells with nothing drawn between them sound once; with a cell
    // between them, twice.
    {.name = "directives_in_any_case_and_twice",
     .text = "@bell@@Bell@A@cls@@Pause@@nostop@@NoPause@@stop@B",
     .characters = {"AB........", "..........", "..........", ".........."},
     .attributes = {"00........", "..........", "..........", ".........."},
     .events = BELL},
    {.name = "bells_with_a_cell_between_them",
     .text = "@BELL@A@BELL@",
     .characters = {"A.........", "..........", "..........", ".........."},
     .attributes = {"0.........", "..........", "..........", ".........."},
     .events = {"tone_on 250 at 0 ms", "delay 75 ms at 0 ms", "tone_off at 75 ms",
                "tone_on 250 at 75 ms", "delay 75 ms at 75 ms", "tone_off at 150 ms"}},
    {.name = "whole_table_chained_in_one_pass",
     .text = "@STOP@@CLS@@NOSTOP@@NOPAUSE@@PAUSE@@STOP@@BELL@X",
     .characters = {"X.........", "..........", "..........", ".........."},
     .attributes = {"0.........", "..........", "..........", ".........."},
     .events = BELL},
    {.name = "unknown_word_is_drawn",
     .text = "@1F@@FOO@",
     .characters = {"@FOO@.....", "..........", "..........", ".........."},
     .attributes = {"aaaaa.....", "..........", "..........", ".........."}},
    {.name = "at_sign_before_and_after_line_end",
     .text = "@1F@A@\r\n@B",
     .characters = {"A@", "@B........", "..........", ".........."},
     .attributes = {"aaaaaaaaaa", "aa........", "..........", ".........."}},
    {.name = "lone_line_feeds_end_lines_as_cr_lf_does",
     .text = "ABC\nDE\r\nF\nGH",
     .characters = {"ABC", "DE", "F", "GH.."},
     .attributes = {"0000", "0000", "0000", "00.."},
     .columns = 4},
    {.name = "lone_line_feed_on_the_bottom_row_scrolls",
     .text = "A\nB\nC\nD\nE\nFG",
     .characters = {"C", "D", "E", "FG"},
     .attributes = {"0000", "0000", "0000", "0000"},
     .events = {"delay 50 ms at 0 ms", "delay 50 ms at 50 ms"},
     .columns = 4},
    {.name = "final_lone_line_feed_on_the_bottom_row_does_not_scroll",
     .text = "A\nB\nC\nD\n",
     .characters = {"A", "B", "C", "D"},
     .attributes = {"0000", "0000", "0000", "0000"},
     .columns = 4},
    {.name = "lone_line_feed_then_end_of_file_byte_does_not_scroll",
     .text = "A\nB\nC\nD\n\x1A",
     .characters = {"A", "B", "C", "D"},
     .attributes = {"0000", "0000", "0000", "0000"},
     .columns = 4},
    {.name = "lone_carriage_return_tab_and_zero_are_cells",
     .text = "A\rB\tC\0D"s,
     .characters = {"A♪B○C␀D...", "..........", "..........", ".........."},
     .attributes = {"0000000...", "..........", "..........", ".........."}},
    {.name = "end_of_file_byte_last_ends_without_filling",
     .text = "AB\r\nC\x1A",
     .characters = {"AB", "C.........", "..........", ".........."},
     .attributes = {"0000000000", "0.........", "..........", ".........."}},
    {.name = "end_of_file_byte_elsewhere_is_a_cell",
     .text = "A\x1A"
             "B\x1A\r\n",
     .characters = {"A→B→", "..........", "..........", ".........."},
     .attributes = {"0000000000", "..........", "..........", ".........."}},
    {.name = "length_zero_draws_nothing",
     .text = "AB",
     .characters = repeated(4, ".........."),
     .attributes = repeated(4, ".........."),
     .length = 0},
    {.name = "negative_length_draws_nothing",
     .text = "AB",
     .characters = repeated(4, ".........."),
     .attributes = repeated(4, ".........."),
     .length = -1},
    {.name = "scroll_leaves_rest_of_bottom_row",
     .text = "A\r\nB\r\nC\r\nDDDDDDDD\r\nEF",
     .characters = {"B", "C", "DDDDDDDD", "EFDDDDDD"},
     .attributes = repeated(4, "0000000000"),
     .events = {"delay 50 ms at 0 ms"}},
    {.name = "bottom_line_end_among_last_three_bytes_ends_drawing",
     .text = "A\r\nB\r\nC\r\nDDDDDDDD\r\nE",
     .characters = {"A", "B", "C", "DDDDDDDD"},
     .attributes = repeated(4, "0000000000")},
    {.name = "twenty_six_lines_on_twenty_five_rows",
     .text = numbered_lines(26),
     .characters = numbered_rows(2, 26),
     .attributes = repeated(25, "0000000000"),
     .events = {"delay 50 ms at 0 ms"},
     .rows = 25},
    {.name = "twenty_five_lines_on_twenty_five_rows",
     .text = numbered_lines(25),
     .characters = numbered_rows(1, 25),
     .attributes = repeated(25, "0000000000"),
     .rows = 25},
    {.name = "twenty_five_lines_and_end_of_file_byte",
     .text = numbered_lines(25) + "\x1A",
     .characters = numbered_rows(1, 25),
     .attributes = repeated(25, "0000000000"),
     .rows = 25},
    {.name = "line_of_eighty_on_eighty_columns",
     .text = ruler(80) + "\r\nX",
     .characters = {ruler(80), "X" + std::string(79, '.'), std::string(80, '.')},
     .attributes = {std::string(80, '0'), "0" + std::string(79, '.'), std::string(80, '.')},
     .rows = 3,
     .columns = 80},
    {.name = "line_of_eighty_five_on_eighty_columns",
     .text = ruler(85) + "\r\nX\r\nY",
     .characters = {ruler(80), ruler(85).substr(80) + "X", "     Y" + std::string(74, '.')},
     .attributes = {std::string(80, '0'), std::string(80, '0'), "000000" + std::string(74, '.')},
     .rows = 3,
     .columns = 80},
    {.name = "long_line_on_bottom_row_is_cut_at_screen_end",
     .text = "A\r\nBCDEFG\r\nHI",
     .characters = {"BCDE", "HIDE"},
     .attributes = {"0000", "0000"},
     .events = {"delay 50 ms at 0 ms"},
     .rows = 2,
     .columns = 4},
    {.name = "colour_code_cut_by_buffer_end_is_drawn",
     .text = "@1F",
     .characters = {"@1F.......", "..........", "..........", ".........."},
     .attributes = {"000.......", "..........", "..........", ".........."}},
    {.name = "directive_past_buffer_end_is_not_taken",
     .text = "@STOP@@BELL@",
     .characters = repeated(4, ".........."),
     .attributes = repeated(4, ".........."),
     .length = 6,
     .buffer_bytes = 6},
    {.name = "directive_past_length_but_in_buffer_is_taken",
     .text = "@STOP@@BELL@",
     .characters = repeated(4, ".........."),
     .attributes = repeated(4, ".........."),
     .events = BELL,
     .length = 6},
    {.name = "carriage_return_at_buffer_end_is_a_cell",
     .text = "AB\r\n",
     .characters = {"AB♪.......", "..........", "..........", ".........."},
     .attributes = {"000.......", "..........", "..........", ".........."},
     .length = 3,
     .buffer_bytes = 3},
    {.name = "line_feed_past_length_but_in_buffer_ends_line",
     .text = "AB\r\n",
     .characters = {"AB", "..........", "..........", ".........."},
     .attributes = {"0000000000", "..........", "..........", ".........."},
     .length = 3},
};

// Names the case in test output.
void PrintTo(const RenderCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture keeps no state of its own. What a case draws goes to the global machine, which the
// test prepares anew before each draw.
class RenderColorText : public testing::TestWithParam<RenderCase> {};

// Runs one case in three steps: prepare a machine of the case's size, render its bytes, then
// compare the picture, the events and the video memory behind the screen.
TEST_P(RenderColorText, DrawsTheScreen) {
    const RenderCase& c = GetParam();
    MachineSetup setup;
    setup.rows = c.rows;
    setup.columns = c.columns;
    setup.fill_character = '.';
    setup.fill_attribute = 0x07;
    prepare_test_machine(setup);
    // The renderer gets a heap block of exactly buffer_bytes, so that a read
    // past it shows under the address sanitizer.
    std::vector<uint8_t> buffer(c.text.begin(), c.text.end());
    // Cuts the copy where a case allows fewer bytes than its text has: "AB\r\n" with 3 bytes loses
    // its LF, so the CR becomes a cell instead of ending the line.
    buffer.resize(c.buffer_bytes.value_or(c.text.size()));
    // Taken from the text, not from the cut buffer, so a case that shortens the buffer sets its
    // length as well.
    int length = c.length.value_or(static_cast<int>(c.text.size()));

    // An empty vector's data() may or may not be null, so an empty buffer is passed as an explicit
    // null pointer with size 0.
    render_color_text(shown_color_text_events(), buffer.empty() ? nullptr : buffer.data(),
                      c.colour_flag, static_cast<int16_t>(length), buffer.size());

    // The picture's shape is checked first and with ASSERT, so a wrongly written case stops here
    // with its own message instead of showing up as a drawing error.
    ASSERT_EQ(c.characters.size(), machine.rows) << "a case pictures the whole screen";
    ASSERT_EQ(c.attributes.size(), machine.rows) << "a case pictures the whole screen";
    for (const std::string& row : c.attributes)
        ASSERT_EQ(row.size(), machine.columns) << "a case pictures the whole screen";
    EXPECT_SCREEN({.characters = c.characters, .attributes = c.attributes});
    EXPECT_EQ(event_log(), c.events);
    // Each cell takes two bytes, character then attribute, so a 4 by 10 screen fills the first 80
    // bytes of video memory.
    size_t screen_bytes = screen_cells() * 2;
    // The cast gives the signed offset that iterator arithmetic works with.
    std::vector<uint8_t> beyond(machine.video.begin() + static_cast<long>(screen_bytes),
                                machine.video.end());
    // Finds cells written behind the last row, which the picture cannot show. In the 2 by 4 case,
    // "BCDEFG" starts on the bottom row, so an uncut F would land at byte 16, the first one
    // checked here. This relies on that memory being zero before the draw.
    EXPECT_EQ(beyond, std::vector<uint8_t>(beyond.size(), 0)) << "video memory past the screen";
}

// Gives each case its own test, named for example Cases/RenderColorText.DrawsTheScreen/bell.
// Without the naming function GoogleTest would number the cases, and adding one in the middle
// would shift the later names.
INSTANTIATE_TEST_SUITE_P(Cases, RenderColorText, testing::ValuesIn(RENDER_CASES),
                         [](const testing::TestParamInfo<RenderCase>& test) {
                             return std::string(test.param.name);
                         });

// The bells of one run wait two seconds in all at most: of a hundred bells
// with a cell between each two, 26 sound (26 x 75 ms); the later ones are
// silent, and nothing else changes.
TEST(RenderColorTextBells, OneRunWaitsTwoSecondsForBellsAtMost) {
    prepare_test_machine();
    // The x after each bell matters: bells with nothing drawn between them sound only once, so
    // without it the limit would not be reached.
    std::string text = "@1F@" + repeat_bytes("@BELL@x", 100);
    render_color_text(shown_color_text_events(), reinterpret_cast<const uint8_t*>(text.data()),
                      true, static_cast<int32_t>(text.size()), text.size());
    std::vector<std::string> events = event_log();
    // The 26th bell starts after 25 x 75 = 1875 ms and ends at 1950 ms. A 27th would end at 2025
    // ms, beyond the two seconds.
    EXPECT_EQ(std::count(events.begin(), events.end(), "delay 75 ms at 1875 ms"), 1);
    // Each sounding bell logs three events: tone on, delay, tone off. A silent one must log none
    // of them.
    EXPECT_EQ(events.size(), 26u * 3);
    // The clock moves only by the bells' delays here, as 100 cells on an 80-column screen cause no
    // scroll.
    EXPECT_EQ(machine.clock_ms, 26u * 75);
    // All hundred cells are drawn, including those after the silent bells: 80 fill the first row
    // and 20 go on the second.
    EXPECT_SCREEN({.characters = {std::string(80, 'x'), std::string(20, 'x')}});
}

TEST(ScrollUpOneLine, CopiesEachRowUpAndKeepsTheBottomRow) {
    MachineSetup setup;
    setup.rows = 3;
    setup.columns = 4;
    prepare_test_machine(setup);
    draw_rows({"AAAA", "BBBB", "CCCC"}, 0x1F);
    // Cell 8 is the first cell of the bottom row, 2 x 4 + 0. Giving it another character and
    // attribute shows that both bytes of a cell are copied.
    store_cell(8, 'c', 0x4E);

    scroll_up_one_line(shown_color_text_events());

    // The old top row is gone and the bottom row appears twice: the scroll does not clear it, and
    // the caller draws over it.
    EXPECT_SCREEN({.characters = {"BBBB", "cCCC", "cCCC"}, .attributes = {"aaaa", "eaaa", "eaaa"}});
    EXPECT_EQ(event_log(), (std::vector<std::string>{"delay 50 ms at 0 ms"}));
}

// The renderer asks its runner for each bell and each scroll's pause, in
// the order of the text, with the screen as drawn up to them; with no events
// to take them it draws the same cells and nothing is sounded or waited.
TEST(RenderColorTextEvents, GoToTheEventsTheRunnerGives) {
    // Collects what the callbacks are asked for, in one list, so that the order between bells and
    // pauses can be checked as well.
    struct Asked {
        std::vector<std::string> events;
    } asked;
    ColorTextEvents events;
    // The callbacks capture nothing and reach the list through this pointer, so asked has to stay
    // alive as long as events is used.
    events.context = &asked;
    // Also records the character in the top left cell at the moment of the call, which proves that
    // the screen is already drawn up to the bell.
    events.ring_bell = [](void* context, unsigned frequency_hz, unsigned duration_ms) {
        static_cast<Asked*>(context)->events.push_back(
            "bell " + std::to_string(frequency_hz) + " Hz " + std::to_string(duration_ms) + " ms " +
            static_cast<char>(cell_character(0, 0)));
    };
    events.pause_after_scroll = [](void* context, unsigned delay_ms) {
        static_cast<Asked*>(context)->events.push_back("pause " + std::to_string(delay_ms) + " ms");
    };
    MachineSetup setup;
    setup.rows = 2;
    setup.columns = 4;
    // On two rows, a is drawn and the first bell sees it. The line end after b scrolls, leaving b
    // on both rows; c then replaces the lower b, and the second bell sees b in the top left cell.
    // Last comes d, which leaves "b" over "cd".
    const std::string text = "a@BELL@\r\nb\r\nc@BELL@d";
    // Both rounds share the text and the final picture; only the recorded events differ. The
    // machine and the list are reset in each round so that nothing carries over from the first to
    // the second.
    for (bool given : {true, false}) {
        SCOPED_TRACE(given ? "events given" : "no events");
        prepare_test_machine(setup);
        asked.events.clear();
        // A value-initialised ColorTextEvents has no callbacks set, which is how a caller asks for
        // drawing alone.
        render_color_text(given ? events : ColorTextEvents{},
                          reinterpret_cast<const uint8_t*>(text.data()), true,
                          static_cast<int32_t>(text.size()), text.size());
        std::vector<std::string> expected;
        if (given) expected = {"bell 250 Hz 75 ms a", "pause 50 ms", "bell 250 Hz 75 ms b"};
        EXPECT_EQ(asked.events, expected);
        EXPECT_SCREEN({.characters = {"b", "cd"}, .attributes = {"0", "00"}});
        // Holds in both rounds: with callbacks given, they take the place of the platform's tones
        // and delays instead of being called in addition to them.
        EXPECT_TRUE(event_log().empty()) << "nothing reaches the platform";
    }
}

} // namespace
