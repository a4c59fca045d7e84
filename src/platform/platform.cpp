// The emulated PC text machine behind platform.h: screen, console, keyboard,
// sound and time, machine facts, memory and process. Files live in files.cpp.
#include "platform/platform.h"

#include "platform/ansi_console.h"
#include "platform/machine.h"
#include "platform/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

Machine machine;

namespace {

constexpr size_t MIN_VIDEO_BYTES = 0x8000; // one colour adapter's text memory

// Size of the video memory for a text mode: never less than 32 KB, and room
// for every row of 80 cells, which the colour-code text writer reads whatever
// the width (a tall narrow screen would otherwise end before its last row).
size_t video_bytes_for(uint8_t rows, uint8_t columns) {
    size_t row_cells = std::max<size_t>(columns, 80);
    return std::max(MIN_VIDEO_BYTES, static_cast<size_t>(rows) * row_cells * 2);
}

// Records a sound or time event on the virtual clock.
void record_event(MachineEvent::Kind kind, unsigned value) {
    machine.events.push_back(MachineEvent{kind, value, machine.clock_ms});
}

// Waits for real, when a person can see the screen.
void wait_real_ms(unsigned wait_ms) {
    timespec left{static_cast<time_t>(wait_ms / 1000),
                  static_cast<long>(wait_ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        update_display(); // a signal may have asked for the screen again
    }
}

} // namespace

// Writes all bytes to a file descriptor, retrying after interrupts (signal-safe).
void write_all_bytes(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
}

std::string format_text(const char* format, va_list arguments) {
    char small[512];
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    std::string text;
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length > 0) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format,
                       again); // NOLINT(clang-analyzer-valist.Uninitialized)
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

// ---- Screen ---------------------------------------------------------------

ScreenGeometry get_screen_geometry() {
    return ScreenGeometry{machine.rows, machine.columns, machine.cursor_column, machine.cursor_row};
}

void set_cursor_position(int column, int row) {
    if (column < 1 || row < 1 || column > machine.columns || row > machine.rows) return;
    machine.cursor_column = column;
    machine.cursor_row = row;
}

void set_cursor_shape(int shape) {
    machine.cursor_shape = shape;
}

void set_text_attribute(uint8_t attribute) {
    machine.text_attribute = attribute;
}

void clear_screen() {
    uint8_t* screen = screen_buffer();
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        screen[2 * cell] = 0x20;
        screen[2 * cell + 1] = machine.text_attribute;
    }
    machine.cursor_column = 1;
    machine.cursor_row = 1;
}

void select_screen_segment(uint16_t segment) {
    machine.screen_segment = segment;
}

uint8_t* video_memory(uint16_t /*segment*/) {
    // The emulated machine has one adapter; both segments reach its memory.
    return machine.video.data();
}

size_t video_memory_bytes() {
    return machine.video.size();
}

uint8_t* screen_buffer() {
    return video_memory(machine.screen_segment);
}

size_t screen_cells() {
    return static_cast<size_t>(machine.rows) * machine.columns;
}

bool store_cell(size_t cell_index, uint8_t character, uint8_t attribute) {
    if (cell_index >= screen_cells()) return false;
    uint8_t* screen = screen_buffer();
    screen[2 * cell_index] = character;
    screen[2 * cell_index + 1] = attribute;
    return true;
}

void copy_bytes(uint8_t* destination, const uint8_t* source, size_t n) {
    for (size_t i = 0; i < n; ++i)
        destination[i] = source[i];
}

void fill_bytes(uint8_t* destination, uint8_t value, size_t n) {
    std::memset(destination, value, n);
}

// ---- Console and keyboard --------------------------------------------------

void write_console(const char* bytes, size_t n) {
    machine.console_output.append(bytes, n);
    switch (machine.console_sink) {
    case ConsoleSink::BYTES:
        write_all_bytes(STDOUT_FILENO, bytes, n);
        break;
    case ConsoleSink::ANSI:
        if (machine.display_active) {
            write_terminal_console(bytes, n);
        } else {
            write_ansi_console(bytes, n);
        }
        break;
    case ConsoleSink::CAPTURE:
        break;
    }
}

void print_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    write_console(text.data(), text.size());
}

void print_line(const char* text) {
    std::string line(text);
    line.push_back('\n');
    write_console(line.data(), line.size());
}

bool key_available() {
    update_display();
    if (machine.keys_scripted) return true;
    if (machine.display_active) return terminal_key_waiting();
    // Headless: a byte of standard input, or its end, is always at hand.
    return true;
}

int read_key() {
    update_display();
    if (machine.keys_scripted) {
        if (machine.keys_read >= machine.keys.size()) return -1;
        return static_cast<unsigned char>(machine.keys[machine.keys_read++]);
    }
    if (machine.display_active) return read_terminal_key();
    unsigned char key = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got == 1) return key;
        if (got < 0 && errno == EINTR) continue;
        return -1; // end of input, or no readable input: counts as a key
    }
}

// ---- Sound and time ----------------------------------------------------------

void tone_on(unsigned frequency_hz) {
    if (frequency_hz <= 18) return;
    record_event(MachineEvent::TONE_ON, frequency_hz);
    if (machine.display_active) sound_terminal_tone(frequency_hz);
}

void tone_off() {
    record_event(MachineEvent::TONE_OFF, 0);
    if (machine.display_active) silence_terminal_tone();
}

void delay_ms(unsigned wait_ms) {
    update_display();
    record_event(MachineEvent::DELAY, wait_ms);
    machine.clock_ms += wait_ms;
    if (machine.real_time) wait_real_ms(wait_ms);
}

void sleep_seconds(unsigned seconds) {
    update_display();
    record_event(MachineEvent::SLEEP, seconds);
    machine.clock_ms += 1000ULL * seconds;
    if (machine.real_time) wait_real_ms(seconds * 1000U);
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
    if (machine.allocations_until_failure == 0) return nullptr;
    if (machine.allocations_until_failure > 0) --machine.allocations_until_failure;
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
    if (machine.display_active) close_terminal();
    if (machine.exit_throws) throw ProcessExit{code};
    std::fflush(stdout);
    std::exit(code);
}

// ---- Display -------------------------------------------------------------------

void update_display() {
    if (machine.display_active) paint_terminal();
}

void give_back_display() {
    if (machine.display_active) release_terminal();
}

// ---- Setting the machine up ----------------------------------------------------

void reset_machine(const MachineSetup& setup) {
    machine = Machine{};
    machine.rows = setup.rows;
    machine.columns = setup.columns;
    machine.dos_major = setup.dos_major;
    machine.dos_minor = setup.dos_minor;
    machine.equipment_word = setup.equipment_word;
    machine.video.assign(video_bytes_for(setup.rows, setup.columns), 0);
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        machine.video[2 * cell] = setup.fill_character;
        machine.video[2 * cell + 1] = setup.fill_attribute;
    }
    machine.cursor_column = setup.cursor_column;
    machine.cursor_row = setup.cursor_row;
    size_t under_cursor = static_cast<size_t>(setup.cursor_row - 1) * setup.columns +
                          static_cast<size_t>(setup.cursor_column - 1);
    machine.text_attribute =
        under_cursor < screen_cells() ? machine.video[2 * under_cursor + 1] & 0x7F : 0x07;
    machine.keys = setup.keys;
    reset_ansi_console();
}

void prepare_test_machine(const MachineSetup& setup) {
    reset_machine(setup);
    machine.keys_scripted = true;
    machine.console_sink = ConsoleSink::CAPTURE;
    machine.exit_throws = true;
}

void start_platform() {
    reset_machine();
    // A file-size limit must show as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    machine.console_sink = ConsoleSink::BYTES;
    if (open_terminal()) {
        machine.display_active = true;
        machine.real_time = true;
    }
}
