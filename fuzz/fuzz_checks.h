// Invariants that the fuzz targets check after every input, and the machine
// set-ups they share. The regression tests replay kept inputs through the same
// code, so a fault reads the same in both places.
#pragma once

#include "color_text_model.h"
#include "driver/source_formats.h"
#include "formats/colortext/color_text.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "support/test_machine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// What video memory outside the screen holds before an input is tried.
constexpr uint8_t OUTSIDE_SCREEN_BYTE = 0xA5;
// The cell every screen position holds before an input is tried.
constexpr uint8_t PREFILL_CHARACTER = 0xB1;
constexpr uint8_t PREFILL_ATTRIBUTE = 0x5A;

struct Geometry {
    uint8_t rows;
    uint8_t columns;
    uint16_t equipment_word;
};

// Text modes the targets pick from: colour and monochrome 80 x 25, the tall
// EGA and VGA modes, a wide mode, a one-row screen, a tall narrow one (as a
// terminal may be), and, for the decoders only, 40 columns, which start-up
// refuses.
constexpr Geometry GEOMETRIES[] = {
    {25, 80, 0x0020},  {25, 80, 0x0030}, {50, 80, 0x0020}, {43, 132, 0x0020}, {1, 80, 0x0020},
    {255, 64, 0x0020}, {60, 80, 0x0030}, {25, 90, 0x0020}, {25, 40, 0x0020},
};
constexpr unsigned GEOMETRY_COUNT = sizeof GEOMETRIES / sizeof GEOMETRIES[0];

// A geometry chosen by a control value; whole runs leave out 40 columns.
inline Geometry pick_geometry(unsigned control, bool whole_run) {
    return GEOMETRIES[control % (whole_run ? GEOMETRY_COUNT - 1 : GEOMETRY_COUNT)];
}

// Bytes of the screen buffer for the machine's geometry.
inline size_t screen_bytes() {
    return screen_cells() * 2;
}

// Fills video memory beyond the screen with OUTSIDE_SCREEN_BYTE.
inline void mark_outside_screen() {
    std::memset(machine.video.data() + screen_bytes(), OUTSIDE_SCREEN_BYTE,
                machine.video.size() - screen_bytes());
}

// Fills every screen cell with the prefill cell.
inline void prefill_screen() {
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        machine.video[2 * cell] = PREFILL_CHARACTER;
        machine.video[2 * cell + 1] = PREFILL_ATTRIBUTE;
    }
}

// A fresh test machine in a geometry, the screen prefilled and the memory
// beyond it marked.
inline void prepare_machine(const Geometry& geometry) {
    MachineSetup setup;
    setup.rows = geometry.rows;
    setup.columns = geometry.columns;
    setup.equipment_word = geometry.equipment_word;
    prepare_test_machine(setup);
    prefill_screen();
    mark_outside_screen();
}

// "" when video memory beyond the screen is as marked, else where it changed.
inline std::string check_outside_screen() {
    static const std::vector<uint8_t> marks(1 << 20, OUTSIDE_SCREEN_BYTE);
    size_t outside = machine.video.size() - screen_bytes();
    if (outside <= marks.size() &&
        std::memcmp(machine.video.data() + screen_bytes(), marks.data(), outside) == 0)
        return "";
    for (size_t i = screen_bytes(); i < machine.video.size(); ++i)
        if (machine.video[i] != OUTSIDE_SCREEN_BYTE)
            return "video memory changed outside the screen at byte " + std::to_string(i);
    return "";
}

// "" when the cursor stands on the screen.
inline std::string check_cursor_on_screen() {
    if (machine.cursor_column < 1 || machine.cursor_column > machine.columns ||
        machine.cursor_row < 1 || machine.cursor_row > machine.rows)
        return "cursor off the screen at column " + std::to_string(machine.cursor_column) +
               ", row " + std::to_string(machine.cursor_row);
    return "";
}

// "" when every screen cell is either still the prefill cell or in attribute 7
// (what a monochrome drawing must leave).
inline std::string check_monochrome_cells() {
    const uint8_t* screen = screen_buffer();
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        bool untouched =
            screen[2 * cell] == PREFILL_CHARACTER && screen[2 * cell + 1] == PREFILL_ATTRIBUTE;
        if (!untouched && screen[2 * cell + 1] != 0x07)
            return "cell " + std::to_string(cell) + " drawn in attribute " +
                   std::to_string(screen[2 * cell + 1]) + " with the colour flag false";
    }
    return "";
}

// "" when the sound and time events are bells (250 Hz for 75 ms, then off)
// and 50 ms scroll pauses only.
inline std::string check_renderer_events() {
    const std::vector<MachineEvent>& events = test_run.events;
    for (size_t i = 0; i < events.size(); ++i) {
        const MachineEvent& e = events[i];
        if (e.kind == MachineEvent::DELAY && e.value == 50) continue;
        if (e.kind == MachineEvent::TONE_ON && e.value == 250 && i + 2 < events.size() &&
            events[i + 1].kind == MachineEvent::DELAY && events[i + 1].value == 75 &&
            events[i + 2].kind == MachineEvent::TONE_OFF) {
            i += 2;
            continue;
        }
        return "unexpected sound or time event " + std::to_string(i);
    }
    return "";
}

// The first non-empty fault of a list of checks.
inline std::string first_fault(std::initializer_list<std::string> faults) {
    for (const std::string& fault : faults)
        if (!fault.empty()) return fault;
    return "";
}

// Draws a colour-code text in one of the two buffer layouts that its callers
// hand the renderer, and checks the invariants. In the show layout the buffer
// is exactly the text; in the conversion layout the text is the first L - 1
// bytes of a file of L bytes followed by two zero bytes, drawn with length
// L - 2. The machine must be prepared.
inline std::string render_and_check_color_text(const uint8_t* bytes, size_t size, bool colour_flag,
                                               bool conversion_layout,
                                               bool compare_with_model = true) {
    int cursor_column = machine.cursor_column;
    int cursor_row = machine.cursor_row;
    std::vector<uint8_t> before(screen_buffer(), screen_buffer() + screen_bytes());
    std::vector<uint8_t> buffer(bytes, bytes + size);
    int32_t length = 0;
    if (conversion_layout) {
        // The file of L = size + 1 bytes: its first size bytes, then two zeros.
        buffer.push_back(0);
        buffer.push_back(0);
        int32_t file_bytes = static_cast<int32_t>(size) + 1;
        if (file_bytes + 1 >= 65536) return ""; // conversion mode refuses it
        length = file_bytes - 2;
    } else {
        // A heap block of exactly the text, so that a read past it is caught;
        // the length is taken modulo 65536, as show mode takes it.
        length = static_cast<uint16_t>(size);
    }
    const uint8_t* text = buffer.empty() ? nullptr : buffer.data();
    render_color_text(shown_color_text_events(), text, colour_flag, length, buffer.size());

    std::string moved;
    if (machine.cursor_column != cursor_column || machine.cursor_row != cursor_row)
        moved = "the renderer moved the cursor";
    std::string fault = first_fault({check_outside_screen(), moved, check_cursor_on_screen(),
                                     colour_flag ? std::string() : check_monochrome_cells(),
                                     check_renderer_events()});
    if (!fault.empty() || !compare_with_model) return fault;

    ModelDrawing model = draw_color_text_model(text, buffer.size(), length, colour_flag, before,
                                               machine.rows, machine.columns);
    if (std::memcmp(model.screen.data(), screen_buffer(), model.screen.size()) != 0) {
        for (size_t i = 0; i < model.screen.size(); ++i)
            if (model.screen[i] != screen_buffer()[i])
                return "cell " + std::to_string(i / 2) + " differs from the format's rules";
    }
    std::vector<unsigned> events;
    for (const MachineEvent& e : test_run.events) {
        if (e.kind == MachineEvent::TONE_ON) events.push_back(e.value);
        if (e.kind == MachineEvent::DELAY && e.value == 50) events.push_back(50);
    }
    if (events != model.events) return "the bells and scroll pauses differ from the format's rules";
    return "";
}

// Renders a written colour-code text again on the 80 x 25 screen, as show
// mode draws it in colour and as conversion mode draws it in monochrome;
// "" when no invariant breaks.
inline std::string check_written_color_text(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (bool conversion_layout : {false, true}) {
        prepare_machine(GEOMETRIES[0]);
        // (The colour-code target compares the renderer with the model.)
        std::string fault = render_and_check_color_text(bytes, text.size(), !conversion_layout,
                                                        conversion_layout, false);
        if (!fault.empty()) return "the written colour-code text: " + fault;
    }
    return "";
}

// Prints a broken invariant and aborts, so that libFuzzer keeps the input.
inline void fail_on_fault(const std::string& fault) {
    if (fault.empty()) return;
    std::fprintf(stderr, "\n*** invariant broken: %s\n", fault.c_str());
    std::abort();
}

} // namespace fuzz
