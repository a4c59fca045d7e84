// What a terminal shows while the renderer draws: the cells it gathers are on
// the screen whenever the terminal is painted, at a bell and at each scroll's
// pause, and the scrolls reach the terminal as scrolls.
#include "driver/source_formats.h"
#include "formats/colortext/color_text.h"
#include "support/memory_terminal.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShownRendering : ::testing::Test {
    TerminalModel model{25, 80};
    void SetUp() override {
        prepare_test_machine();
        open_memory_terminal(MemoryTerminal{});
    }
    void TearDown() override { prepare_test_machine(); } // lets go of the memory terminal
    // Draws a text as show mode does, and feeds the model what the terminal was sent.
    void render(const std::string& text) {
        render_color_text(shown_color_text_events(), reinterpret_cast<const uint8_t*>(text.data()),
                          true, static_cast<int16_t>(text.size()), text.size());
        model.feed(memory_terminal.output);
        ASSERT_TRUE(model.faults.empty()) << model.faults[0];
    }
};

// Lines "L01" to "L<last>" as a colour-code text, each ended by CR LF.
std::string numbered_text(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i)
        text += (i < 10 ? "@1E@L0" : "@1E@L") + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

TEST_F(ShownRendering, TheTerminalShowsWhatWasDrawnBeforeTheBell) {
    // The terminal is painted during the bell's tone: it shows the text up to
    // the bell, and what comes after it only at the next paint.
    render("@1F@before the bell@BELL@ and after");
    EXPECT_EQ(model.text_rows(0, 1, true), std::vector<std::string>{"before the bell"});
}

TEST_F(ShownRendering, EachScrollPauseShowsTheRowsMovedUp) {
    // 27 lines on 25 rows: two scrolls. At the second pause the rows moved
    // up hold L03 to L26, and the bottom row still the line before it.
    render(numbered_text(27));
    std::vector<std::string> expected;
    for (int i = 3; i <= 26; ++i)
        expected.push_back((i < 10 ? "L0" : "L") + std::to_string(i));
    expected.push_back("L26");
    EXPECT_EQ(model.text_rows(0, 25, true), expected);
    // Each scroll went to the terminal as one line feed on its bottom row.
    std::string sent = memory_terminal.output;
    size_t first_paint_end = sent.find("L25");
    ASSERT_NE(first_paint_end, std::string::npos);
    EXPECT_LT(sent.size() - first_paint_end, 200U) << "two scrolls, not two whole paints";
}
