// The one emulated machine: its set-up, its facts (DOS version, equipment
// word), its speaker and clock, memory and the end of the process.
#include "pc/machine.h"

#include "pc/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Machine machine;
FaultSeams fault_seams;

namespace {

constexpr size_t MIN_VIDEO_BYTES = 0x8000; // one colour adapter's text memory

// Size of the video memory for a text mode: never less than the 32 KB of a
// colour adapter's text memory.
size_t video_bytes_for(uint8_t rows, uint8_t columns) {
    return std::max(MIN_VIDEO_BYTES, static_cast<size_t>(rows) * columns * 2);
}

} // namespace

void reset_machine(const MachineSetup& setup) {
    // The room of the video memory and of the rows kept as they scroll off
    // is kept from one run to the next; their bytes start afresh.
    std::vector<uint8_t> video = std::move(machine.video);
    std::vector<uint8_t> rows_room = std::move(machine.scrolled_rows.cells);
    machine = Machine{};
    rows_room.clear();
    machine.scrolled_rows.cells = std::move(rows_room);
    fault_seams = FaultSeams{};
    machine.rows = setup.rows;
    machine.columns = setup.columns;
    machine.dos_major = setup.dos_major;
    machine.dos_minor = setup.dos_minor;
    machine.equipment_word = setup.equipment_word;
    video.assign(video_bytes_for(setup.rows, setup.columns), 0);
    machine.video = std::move(video);
    for (size_t cell = 0, cells = screen_cells(); cell < cells; ++cell) {
        machine.video[2 * cell] = setup.fill_character;
        machine.video[2 * cell + 1] = setup.fill_attribute;
    }
    machine.cells_stored = screen_cells();
    machine.cursor_column = setup.cursor_column;
    machine.cursor_row = setup.cursor_row;
    size_t under_cursor = static_cast<size_t>(setup.cursor_row - 1) * setup.columns +
                          static_cast<size_t>(setup.cursor_column - 1);
    machine.text_attribute =
        under_cursor < screen_cells() ? load_cell(under_cursor).attribute & 0x7F : 0x07;
}

// ---- Speaker and clock -------------------------------------------------------

void record_machine_event(MachineEvent::Kind kind, unsigned value) {
    if (machine.stand_ins.record_event != nullptr)
        machine.stand_ins.record_event(MachineEvent{kind, value, machine.clock_ms});
}

void advance_clock_ms(uint64_t elapsed_ms) {
    machine.clock_ms += elapsed_ms;
}

// ---- Machine -------------------------------------------------------------------

DosVersion get_dos_version() {
    return DosVersion{machine.dos_major, machine.dos_minor};
}

uint16_t get_equipment_word() {
    return machine.equipment_word;
}

// ---- Memory and process ------------------------------------------------------

void* allocate_block(uint32_t size) {
    if (size == 0) return nullptr;
    if (fault_seams.allocations_until_failure == 0) return nullptr;
    if (fault_seams.allocations_until_failure > 0) --fault_seams.allocations_until_failure;
    return std::malloc(size);
}

void free_block(void* block) {
    std::free(block);
}

int32_t decimal_to_long(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    uint32_t value = 0; // 32-bit arithmetic that wraps, as the PC's long did
    while (*p >= '0' && *p <= '9')
        value = value * 10U + static_cast<uint32_t>(*p++ - '0');
    if (negative) value = 0U - value;
    return static_cast<int32_t>(value);
}

void register_exit_hook(void (*hook)()) {
    machine.exit_hooks.push_back(hook);
}

void exit_process(int code) {
    machine.exit_code = code;
    while (!machine.exit_hooks.empty()) {
        void (*hook)() = machine.exit_hooks.back();
        machine.exit_hooks.pop_back();
        hook();
    }
    code = machine.exit_code; // a hook may have found the run failed after all
    if (machine.stand_ins.end_process != nullptr) machine.stand_ins.end_process(code);
    std::fflush(stdout);
    std::exit(code);
}

void fail_ending_run() {
    if (machine.exit_code == 0) machine.exit_code = 1;
}
