// One function per fuzz target: it takes the fuzzer's bytes, runs them through
// a decoder or a whole run of the program on the emulated machine, and gives
// the first broken invariant ("" when all hold). The first bytes of an input
// choose the set-up (geometry, colour flag, source and target kinds, faults);
// the rest are the bytes under test.
#pragma once

#include "fuzz_checks.h"

#include "console/console.h"
#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "formats/art/artworx.h"
#include "formats/art/binary_text.h"
#include "formats/art/icedraw.h"
#include "formats/art/pcboard.h"
#include "formats/art/sauce.h"
#include "formats/art/tundra.h"
#include "formats/art/xbin.h"
#include "formats/colortext/color_text.h"
#include "formats/display/display_file.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

// ---- render_display_records ---------------------------------------------------

// The cells that the complete records of a display-file image describe, up to
// `limit` cells; `complete` tells whether the image ends on a record boundary.
struct ExpectedCells {
    std::vector<uint8_t> cells; // character, attribute, ...
    bool complete = true;
};

// Decodes the records after the header the plain way, stopping at the first
// record cut off by the end of the data.
inline ExpectedCells decode_records(const uint8_t* data, size_t length, bool colour_flag,
                                    size_t limit) {
    ExpectedCells out;
    auto store = [&](uint8_t character, uint8_t attribute) {
        if (out.cells.size() < 2 * limit) {
            out.cells.push_back(character);
            out.cells.push_back(colour_flag ? attribute : 0x07);
        }
    };
    size_t offset = DISPLAY_HEADER_BYTES;
    while (offset < length) {
        uint8_t lead = data[offset];
        if (lead == 0x00) {
            size_t end = offset + 3;
            while (end < length && data[end] != 0)
                ++end;
            if (end >= length) { // no closing zero byte
                out.complete = false;
                break;
            }
            store(data[offset + 1], data[offset + 2]);
            for (size_t p = offset + 3; p < end; ++p)
                store(data[p], data[offset + 2]);
            offset = end + 1;
        } else if (lead == 0xFF) {
            if (offset + 4 >= length) {
                out.complete = false;
                break;
            }
            auto count = static_cast<int16_t>(data[offset + 3] << 8 | data[offset + 4]);
            for (int i = 0; i < count && out.cells.size() < 2 * limit; ++i)
                store(data[offset + 1], data[offset + 2]);
            offset += 5;
        } else {
            if (offset + 1 >= length) {
                out.complete = false;
                break;
            }
            store(lead, data[offset + 1]);
            offset += 2;
        }
    }
    return out;
}

// Control byte: bit 0 the colour flag, bits 1 to 3 the geometry. The rest is a
// whole display-file image, header included (the renderer skips it unread).
inline std::string run_display_records(const uint8_t* data, size_t size) {
    if (size < 1) return "";
    bool colour_flag = (data[0] & 1) != 0;
    prepare_machine(pick_geometry(data[0] >> 1, false));
    const uint8_t* image = data + 1;
    size_t length = size - 1;
    int cursor_column = machine.cursor_column;
    int cursor_row = machine.cursor_row;
    render_display_records(screen_view(), image, static_cast<int32_t>(length), colour_flag);

    std::string fault = first_fault({check_outside_screen(), check_cursor_on_screen(),
                                     colour_flag ? std::string() : check_monochrome_cells()});
    if (!fault.empty()) return fault;
    if (machine.cursor_column != cursor_column || machine.cursor_row != cursor_row)
        return "render_display_records moved the cursor";

    ExpectedCells expected = decode_records(image, length, colour_flag, screen_cells());
    const uint8_t* screen = screen_buffer();
    size_t drawn = expected.cells.size();
    if (drawn > 0 && std::memcmp(screen, expected.cells.data(), drawn) != 0)
        return "the cells drawn differ from the records";
    if (expected.complete) {
        for (size_t i = drawn; i < screen_bytes(); i += 2)
            if (screen[i] != PREFILL_CHARACTER || screen[i + 1] != PREFILL_ATTRIBUTE)
                return "cell " + std::to_string(i / 2) + " drawn beyond the last record";
    }
    return "";
}

// ---- render_color_text -----------------------------------------------------------

// Control byte: bit 0 the colour flag, bit 1 the buffer layout (show mode's
// or conversion mode's), bits 2 to 4 the geometry. The rest is the text.
inline std::string run_color_text(const uint8_t* data, size_t size) {
    if (size < 1) return "";
    bool colour_flag = (data[0] & 1) != 0;
    bool conversion_layout = (data[0] & 2) != 0;
    prepare_machine(pick_geometry(data[0] >> 2, false));
    return render_and_check_color_text(data + 1, size - 1, colour_flag, conversion_layout);
}

// ---- binary text ------------------------------------------------------------------

// Control byte: 0 for the program's way, the SAUCE record (and comments) read
// from the end of the file and left out; any other value a record of binary
// text of that file type (half the width) over the whole file. The rest is
// the file.
inline std::string run_binary_text(const uint8_t* data, size_t size) {
    if (size < 1) return "";
    // An exact-size copy, so that a read past the end is a read past a block.
    std::vector<uint8_t> file(data + 1, data + size);
    SauceRecord sauce = read_sauce(file.data(), file.size(), file.size());
    if (data[0] != 0) {
        sauce = SauceRecord{};
        sauce.present = true;
        sauce.data_type = SAUCE_BINARY_TEXT_DATA;
        sauce.file_type = data[0];
        sauce.art_bytes = file.size();
    }
    if (sauce.art_bytes > file.size()) return "the art ends past the file";
    size_t n = sauce.art_bytes;
    size_t cells = n / 2;
    ArtSize art;
    std::string reason;
    if (!measure_binary_text(file.data(), n, sauce, art, reason)) {
        if (cells != 0) return "binary text of a whole cell refused: " + reason;
        return reason.empty() ? "a refusal without a reason" : "";
    }
    if (cells == 0) return "binary text of no cell measured";
    bool own_width =
        sauce.present && sauce.data_type == SAUCE_BINARY_TEXT_DATA && sauce.file_type != 0;
    if (art.columns != (own_width ? 2u * sauce.file_type : 160u))
        return "the width is not the record's or 160";
    // Whole rows, and a partial one unless it is black padding below them.
    size_t whole = cells / art.columns;
    size_t partial = cells % art.columns;
    bool padding = whole > 0 && partial > 0;
    for (size_t cell = cells - partial; cell < cells && padding; ++cell) {
        uint8_t character = file[2 * cell];
        uint8_t attribute = file[2 * cell + 1];
        bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
        padding = (attribute & 0xF0) == 0 && (blank || (attribute & 0x0F) == 0);
    }
    if (art.rows != whole + (partial > 0 && !padding ? 1 : 0))
        return "the rows are not the cells over the width";
    std::vector<uint8_t> view_cells_bytes(2 * art.columns * art.rows);
    uint64_t stored = 0;
    decode_binary_text(file.data(), n,
                       ScreenView{view_cells_bytes.data(), art.rows, art.columns, &stored});
    if (stored != art.columns * art.rows) return "not every cell of the picture was stored once";
    for (size_t cell = 0; cell < art.columns * art.rows; ++cell) {
        bool in_file = cell < cells;
        uint8_t character = in_file ? file[2 * cell] : MISSING_CELL_CHARACTER;
        uint8_t attribute = in_file ? file[2 * cell + 1] : MISSING_CELL_ATTRIBUTE;
        if (view_cells_bytes[2 * cell] != character || view_cells_bytes[2 * cell + 1] != attribute)
            return "cell " + std::to_string(cell) + " is not the file's";
    }
    return "";
}

// ---- XBin -------------------------------------------------------------------------

// Decodes an XBin's image the plain way: the cells, or false when the file
// does not hold them. A run that goes past its row is an error.
inline bool decode_xbin_plainly(const std::vector<uint8_t>& file, const XBinHeader& header,
                                std::vector<uint8_t>& cells) {
    size_t at = header.image_at;
    size_t total = header.columns * header.rows;
    auto take = [&](size_t& into) {
        if (at >= file.size()) return false;
        into = file[at++];
        return true;
    };
    if (!header.compressed) {
        if (file.size() - at < 2 * total) return false;
        cells.assign(file.begin() + static_cast<long>(at),
                     file.begin() + static_cast<long>(at + 2 * total));
        return true;
    }
    for (size_t row = 0; row < header.rows; ++row) {
        for (size_t column = 0; column < header.columns;) {
            size_t counter = 0;
            size_t character = 0;
            size_t attribute = 0;
            if (!take(counter)) return false;
            size_t count = (counter & 0x3F) + 1;
            if (column + count > header.columns) return false;
            size_t kind = counter >> 6;
            if (kind == 1 && !take(character)) return false;
            if (kind == 2 && !take(attribute)) return false;
            if (kind == 3 && (!take(character) || !take(attribute))) return false;
            for (size_t i = 0; i < count; ++i) {
                if (kind == 0 && (!take(character) || !take(attribute))) return false;
                if (kind == 1 && !take(attribute)) return false;
                if (kind == 2 && !take(character)) return false;
                cells.push_back(static_cast<uint8_t>(character));
                cells.push_back(static_cast<uint8_t>(attribute));
            }
            column += count;
        }
    }
    return true;
}

// The whole input is the file. Pictures of more cells than a source may
// have are left at the header, as the program leaves them.
inline std::string run_xbin(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    XBinHeader header;
    std::string reason;
    if (!read_xbin_header(file.data(), file.size(), header, reason))
        return reason.empty() ? "a refusal without a reason" : "";
    const uint8_t* end = file.data() + file.size();
    if (header.columns == 0 || header.rows == 0) return "a picture of no cell";
    if (header.palette != nullptr && header.palette + XBIN_PALETTE_BYTES > end)
        return "the palette runs past the file";
    if (header.font != nullptr && (header.font_height < 1 || header.font_height > 32 ||
                                   (header.font_glyphs != 256 && header.font_glyphs != 512) ||
                                   header.font + header.font_glyphs * header.font_height > end))
        return "the font is not whole in the file";
    if (header.image_at > file.size()) return "the image begins past the file";
    size_t total = header.columns * header.rows;
    if (!header.compressed && file.size() - header.image_at < 2 * total)
        return "the uncompressed image runs past the file";
    if (total > MOST_BINARY_ART_CELLS) return "";
    if (header.palette != nullptr) {
        RgbColour palette[16];
        read_xbin_palette(header, palette);
    }
    std::vector<uint8_t> cells(2 * total, 0xEE);
    uint64_t stored = 0;
    bool decoded =
        decode_xbin_image(file.data(), file.size(), header,
                          ScreenView{cells.data(), header.rows, header.columns, &stored}, reason);
    std::vector<uint8_t> plain;
    bool plainly = decode_xbin_plainly(file, header, plain);
    if (decoded != plainly)
        return decoded ? "an image decoded that does not fit the file"
                       : "a whole image refused: " + reason;
    if (!decoded) return reason.empty() ? "a refusal without a reason" : "";
    if (stored != total) return "not every cell of the picture was stored once";
    if (cells != plain) return "the cells differ from the runs";
    return "";
}

// ---- PCBoard, ArtWorx, iCE Draw, TundraDraw ---------------------------------------

// Decodes into a view of columns x rows cells twice, over two different
// fillings; gives the cells, or false when they differ (a cell left unstored).
template <typename Decode>
bool decode_over_two_fillings(size_t columns, size_t rows, std::vector<uint8_t>& cells,
                              Decode decode) {
    std::vector<uint8_t> other(2 * columns * rows, 0x11);
    cells.assign(2 * columns * rows, 0xEE);
    decode(ScreenView{cells.data(), rows, columns});
    decode(ScreenView{other.data(), rows, columns});
    return cells == other;
}

// A PCBoard text: measured at least a row, 80 columns (or the first byte's
// width), every cell of the canvas stored once it is drawn, nothing past it.
inline std::string run_pcboard(const uint8_t* data, size_t size) {
    if (size < 1) return "";
    std::vector<uint8_t> text(data + 1, data + size);
    size_t columns = data[0] % 8 == 0 ? PCBOARD_COLUMNS : 1 + data[0] % 97;
    ArtSize art = measure_pcboard(text.data(), text.size(), columns);
    if (art.columns != columns || art.rows == 0) return "the canvas is not columns x a row or more";
    if (art.rows * art.columns > MOST_BINARY_ART_CELLS) return "";
    // Without a clear, a text draws at most a cell a byte: no more rows than that.
    if (std::find(data, data + size, '@') == data + size && art.rows > text.size() + 1)
        return "more rows than the text has bytes";
    std::vector<uint8_t> cells;
    if (!decode_over_two_fillings(art.columns, art.rows, cells, [&](const ScreenView& view) {
            decode_pcboard(text.data(), text.size(), view);
        }))
        return "a cell of the canvas left unstored";
    return "";
}

// An ArtWorx file: read whole or refused with a reason; its image 80 wide.
inline std::string run_artworx(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    ArtworxFile read;
    std::string reason;
    if (!read_artworx_file(file.data(), file.size(), read, reason))
        return reason.empty() ? "a refusal without a reason" : "";
    if (size <= ARTWORX_IMAGE_AT || file[0] != 1) return "a file without header or version 1 read";
    if (read.size.columns != 80 || read.size.rows == 0) return "not 80 columns and a row";
    RgbColour palette[16];
    read_artworx_palette(read, palette);
    if (read.size.rows * 80 > MOST_BINARY_ART_CELLS) return "";
    std::vector<uint8_t> cells;
    if (!decode_over_two_fillings(80, read.size.rows, cells, [&](const ScreenView& view) {
            decode_artworx_image(file.data(), file.size(), view);
        }))
        return "a cell of the image left unstored";
    return "";
}

// An iCE Draw file: its header and runs checked, its cells stored once.
inline std::string run_icedraw(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    IceDrawFile read;
    std::string reason;
    if (!read_icedraw_file(file.data(), file.size(), read, reason))
        return reason.empty() ? "a refusal without a reason" : "";
    if (read.image_end + ICEDRAW_TAIL_BYTES != size) return "the font and palette are not the end";
    if (read.cells == 0 || read.size.columns == 0) return "a picture of no cell";
    if (read.size.rows != (read.cells + read.size.columns - 1) / read.size.columns)
        return "the rows are not the cells over the width";
    if (read.cells > read.size.columns * (size_t{file[10]} + 256 * file[11] + 1u))
        return "more cells than the header's rows";
    if (read.size.rows * read.size.columns > MOST_BINARY_ART_CELLS) return "";
    std::vector<uint8_t> cells(2 * read.size.columns * read.size.rows, 0xEE);
    uint64_t stored = 0;
    decode_icedraw_image(file.data(), read,
                         ScreenView{cells.data(), read.size.rows, read.size.columns, &stored});
    if (stored != read.size.columns * read.size.rows) return "not every cell stored once";
    return "";
}

// A TundraDraw file: measured or refused; drawn, each cell's attribute the
// nearest to its colours.
inline std::string run_tundra(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    ArtSize art;
    std::string reason;
    if (!measure_tundra(file.data(), file.size(), art, reason))
        return reason.empty() ? "a refusal without a reason" : "";
    if (art.columns != 80 || art.rows == 0) return "not 80 columns and a row";
    if (art.rows * art.columns > MOST_BINARY_ART_CELLS) return "";
    std::vector<uint8_t> cells;
    std::vector<CellColours> colours(80 * art.rows);
    if (!decode_over_two_fillings(80, art.rows, cells, [&](const ScreenView& view) {
            decode_tundra(file.data(), file.size(), view, colours.data());
        }))
        return "a cell of the canvas left unstored";
    for (size_t cell = 0; cell < colours.size(); ++cell)
        if (cells[2 * cell + 1] !=
            find_nearest_pc_attribute(colours[cell].foreground, colours[cell].background))
            return "an attribute that is not the nearest to its colours";
    return "";
}

// ---- the console's ANSI driver ---------------------------------------------------

// Control bytes: the first picks the geometry (bits 0 to 2) and the cursor's
// start (bits 3 to 7); the second where the output is split into two writes.
// The rest is console output.
inline std::string run_ansi_console(const uint8_t* data, size_t size) {
    if (size < 2) return "";
    prepare_machine(pick_geometry(data[0], false));
    machine.cursor_column = 1 + (data[0] >> 3) % machine.columns;
    machine.cursor_row = 1 + (data[0] >> 3) % machine.rows;
    const char* text = reinterpret_cast<const char*>(data + 2);
    size_t length = size - 2;
    size_t split = length == 0 ? 0 : data[1] % (length + 1);
    // An exact-size copy of each part, so that a read past a write is caught.
    std::vector<char> first(text, text + split);
    std::vector<char> second(text + split, text + length);
    write_console(first.data(), first.size());
    std::string fault = first_fault({check_outside_screen(), check_cursor_on_screen()});
    if (!fault.empty()) return "after the first write: " + fault;
    write_console(second.data(), second.size());
    return first_fault({check_outside_screen(), check_cursor_on_screen()});
}

// Control bytes: the first two the screen's columns (1 to 256) and rows (1
// to 64), the third whether its wrap is deferred (bit 0) and where the output
// is split into two writes. The rest is console output, drawn by a console of
// its own on a screen of that size that keeps its scrolled rows and colours.
inline std::string run_own_console(const uint8_t* data, size_t size) {
    if (size < 3) return "";
    size_t columns = 1 + data[0];
    size_t rows = 1 + data[1] % 64;
    std::vector<uint8_t> cells(2 * columns * rows, 0);
    TrueColourCells colours;
    KeptRows kept;
    kept.most_rows = 200;
    TextScreen screen{ScreenView{cells.data(), rows, columns, nullptr}, 1, 1, &colours, &kept};
    DosConsole console;
    console.rules.deferred_wrap = (data[2] & 1) != 0;
    const char* text = reinterpret_cast<const char*>(data + 3);
    size_t length = size - 3;
    size_t split = length == 0 ? 0 : data[2] % (length + 1);
    std::vector<char> first(text, text + split);
    std::vector<char> second(text + split, text + length);
    for (const std::vector<char>* part : {&first, &second}) {
        for (size_t at = 0; at < part->size();)
            at += write_dos_console(console, screen, part->data() + at, part->size() - at).taken;
        if (screen.cursor_column < 1 || screen.cursor_row < 1 ||
            screen.cursor_column > static_cast<int>(columns) ||
            screen.cursor_row > static_cast<int>(rows))
            return "the cursor is off the screen";
        if (!colours.empty() && colours.size() != columns * rows)
            return "the colours are not one a cell";
        if (kept.cells.size() % (2 * columns) != 0) return "a row kept in part";
        if (!kept.true_colours.empty() && kept.true_colours.size() != kept.cells.size() / 2)
            return "the kept rows' colours are not one a cell";
        if (kept.cells.size() / (2 * columns) > kept.most_rows)
            return "more rows kept than the most";
    }
    return "";
}

// ---- whole runs ----------------------------------------------------------------

// Names of the run's files, in the current folder.
// Whether the run ended with a refusal of its own on standard error (a
// source or a target of a kind that no form takes), which says nothing on
// the console.
inline bool refused_on_standard_error() {
    return test_run.error_output.find(": refused: ") != std::string::npos;
}

// Colour-code text, as this program writes it: a target it may replace.
constexpr const char* OLDER_TARGET = "@07@an older target that must survive a failed run\r\n";

// Removes every entry of the current folder, so that each run starts alike.
inline void empty_current_folder() {
    for (const std::string& name : folder_entries())
        if (::unlink(name.c_str()) != 0) ::rmdir(name.c_str());
}

// "" when no temporary file of a stream is left in the current folder.
inline std::string check_no_stray_files(const std::vector<std::string>& expected) {
    std::string fault;
    for (const std::string& name : folder_entries()) {
        bool known = false;
        for (const std::string& e : expected)
            known = known || e == name;
        if (!known) fault = "a stray file is left: " + name;
    }
    return fault;
}

// Descriptors that a run may open: which of them are open now.
constexpr int WATCHED_DESCRIPTORS = 64;
inline std::vector<bool> open_descriptors() {
    std::vector<bool> open(WATCHED_DESCRIPTORS);
    for (int fd = 0; fd < WATCHED_DESCRIPTORS; ++fd)
        open[fd] = ::fcntl(fd, F_GETFD) != -1;
    return open;
}

// Closes the descriptors that a run left open (a run may leave its source open
// to the end of the process, which is here the end of one input).
inline void close_descriptors_opened_since(const std::vector<bool>& before) {
    for (int fd = 0; fd < WATCHED_DESCRIPTORS; ++fd)
        if (!before[fd] && ::fcntl(fd, F_GETFD) != -1) ::close(fd);
}

// The user's screen before a run: a pattern of every character and attribute.
inline void draw_users_screen(uint8_t seed) {
    for (size_t cell = 0; cell < screen_cells(); ++cell) {
        machine.video[2 * cell] = static_cast<uint8_t>(cell * 7 + seed);
        machine.video[2 * cell + 1] = static_cast<uint8_t>(cell * 13 + seed);
    }
    machine.cursor_column = 1 + seed % machine.columns;
    machine.cursor_row = 1 + seed % machine.rows;
    machine.text_attribute = machine.video[1] & 0x7F;
}

// A run of the program on the prepared machine: the exit code, or a fault.
struct RunResult {
    int exit_code = -1;
    std::string fault;
};

// Runs the program; an end by anything but exit_process is a fault.
inline RunResult run_whole(const std::vector<std::string>& arguments) {
    RunResult result;
    std::vector<bool> open_before = open_descriptors();
    try {
        result.exit_code = run_program(arguments);
    } catch (const std::exception& e) {
        result.fault = std::string("the run threw ") + e.what();
    } catch (...) {
        result.fault = "the run threw";
    }
    close_descriptors_opened_since(open_before);
    if (result.fault.empty() && result.exit_code != 0 && result.exit_code != 1)
        result.fault = "exit code " + std::to_string(result.exit_code);
    const std::string& printed = test_run.console_output;
    if (saved_screen.copy != nullptr && result.fault.empty() &&
        printed.find("ERROR opening outputfile") == std::string::npos &&
        printed.find("refuses to overwrite") == std::string::npos)
        result.fault = "the saved screen is still held at the end";
    return result;
}

// "" when the screen is the user's screen as it was before the run.
inline std::string check_users_screen_back(const std::vector<uint8_t>& users_screen) {
    if (std::memcmp(screen_buffer(), users_screen.data(), users_screen.size()) != 0)
        return "the user's screen is not back at the end";
    return "";
}

// Errnos that a forced open failure picks from: the five conditions and some
// that none of them covers.
constexpr int FORCED_OPEN_ERRNOS[] = {ENOENT, EMFILE, EACCES, EIO, ENXIO, EINVAL, EBADF, EAGAIN};

// Control bytes. First: bit 0 "/c" or "/m", bit 1 the file's name (one that
// ends in .bin: binary text), bits 3 and 4 a fault (none, no memory after the
// saved screen, a forced open failure, a read that comes back short or fails),
// bits 5 to 7 the open failure's errno or the read's length. Second: the
// geometry. The rest is the file that is shown.
inline std::string run_show(const uint8_t* data, size_t size) {
    if (size < 2) return "";
    uint8_t control = data[0];
    empty_current_folder();
    const char* name = (control & 2) != 0 ? "pic.bin" : "pic.txt";
    write_bytes(name, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    prepare_machine(pick_geometry(data[1], true));
    draw_users_screen(control);
    std::vector<uint8_t> users_screen(screen_buffer(), screen_buffer() + screen_bytes());
    test_run.keys = "k";
    unsigned fault_kind = (control >> 3) & 3;
    if (fault_kind == 1) fault_seams.allocations_until_failure = 1;
    if (fault_kind == 2) fault_seams.open_errno = FORCED_OPEN_ERRNOS[control >> 5];
    if (fault_kind == 3 && (control >> 5) == 7) fault_seams.read_errno = EIO;
    if (fault_kind == 3 && (control >> 5) < 7) fault_seams.read_limit = (control >> 5) * 11;

    RunResult run = run_whole({name, (control & 1) != 0 ? "/c" : "/m"});
    if (!run.fault.empty()) return run.fault;
    std::string fault =
        first_fault({check_outside_screen(), check_cursor_on_screen(),
                     check_users_screen_back(users_screen), check_no_stray_files({name})});
    if (!fault.empty()) return fault;
    if (run.exit_code == 0 && test_run.keys_read != 1) return "exit code 0 without a key";
    if (run.exit_code == 1 && test_run.console_output.empty() && !refused_on_standard_error())
        return "exit code 1, no message";
    return "";
}

// Line-count arguments that a conversion picks from ("" for none); one that is
// no number is refused before the run starts, by the end of the process.
constexpr const char* LINE_COUNTS[] = {"", "0", "1", "10", "25", "-1", "300", " +266"};

// Control bytes. First: bits 0 and 1 the source (display file, text file,
// SCREEN, binary text), bits 2 and 3 the target (display file, colour-code text,
// each also in a folder that does not exist), bit 4 an older target present,
// bits 5 to 7 the line count. Second: bits 2 to 4 a fault (none, write limits
// of 0, 100 and 3000 bytes, no memory at the first or second allocation after
// the saved screen, a forced open failure, console output through the ANSI
// driver), bits 5 to 7 the open failure's errno. Third: the geometry. The rest
// is the source file, or the user's screen for SCREEN.
inline std::string run_conversion_case(const uint8_t* data, size_t size) {
    if (size < 3) return "";
    uint8_t first = data[0];
    uint8_t second = data[1];
    const uint8_t* body = data + 3;
    size_t body_size = size - 3;
    empty_current_folder();
    if (::mkdir("dir", 0755) != 0) return "cannot make a folder";

    unsigned source_kind = first & 3;
    static const char* const SOURCES[] = {"pic.pvx", "pic.txt", "screen", "pic.bin"};
    const char* source = SOURCES[source_kind];
    static const char* const TARGETS[] = {"out.pvx", "out.txt", "no/out.pvx", "no/out.txt"};
    std::string target = TARGETS[(first >> 2) & 3];
    bool older_target = (first & 0x10) != 0 && target.rfind("no/", 0) != 0;
    std::string line_count = LINE_COUNTS[first >> 5];

    std::vector<std::string> files = {"dir"};
    if (source_kind != 2) {
        write_bytes(source, std::string(reinterpret_cast<const char*>(body), body_size));
        files.emplace_back(source);
    }
    if (older_target) write_bytes(target, OLDER_TARGET);

    prepare_machine(pick_geometry(data[2], true));
    draw_users_screen(first ^ second);
    if (source_kind == 2) // the user's screen is the picture
        std::memcpy(screen_buffer(), body, std::min(body_size, screen_bytes()));
    std::vector<uint8_t> users_screen(screen_buffer(), screen_buffer() + screen_bytes());
    unsigned fault_kind = (second >> 2) & 7;
    static const long WRITE_LIMITS[] = {-1, 0, 100, 3000};
    if (fault_kind >= 1 && fault_kind <= 3) fault_seams.write_limit = WRITE_LIMITS[fault_kind];
    if (fault_kind == 4) fault_seams.allocations_until_failure = 1;
    if (fault_kind == 5) fault_seams.allocations_until_failure = 2;
    if (fault_kind == 6) fault_seams.open_errno = FORCED_OPEN_ERRNOS[second >> 5];

    std::vector<std::string> arguments = {source, target};
    if (!line_count.empty()) arguments.push_back(line_count);
    RunResult run = run_whole(arguments);
    if (!run.fault.empty()) return run.fault;

    bool create_failed =
        test_run.console_output.find("ERROR opening outputfile") != std::string::npos;
    bool messages_drawn = run.exit_code != 0; // a failure's message is drawn by the console
    std::string fault = first_fault(
        {check_outside_screen(), check_cursor_on_screen(),
         create_failed || messages_drawn ? std::string() : check_users_screen_back(users_screen)});
    if (!fault.empty()) return fault;

    bool target_exists = file_exists(target);
    if (target_exists) files.push_back(target);
    fault = check_no_stray_files(files);
    if (!fault.empty()) return fault;
    std::string written = target_exists ? read_bytes(target) : std::string();
    if (run.exit_code == 1) {
        if (test_run.console_output.empty() && !refused_on_standard_error())
            return "exit code 1, no message";
        if (older_target && written != OLDER_TARGET) return "a failed run changed the older target";
        if (!older_target && target_exists) return "a failed run left a new target behind";
        return "";
    }
    if (!target_exists) return "exit code 0, no target";
    bool display_target = target.find(".pvx") != std::string::npos; // of every source
    if (display_target) {
        if (written.size() > 4010)
            return "a written display file of " + std::to_string(written.size()) + " bytes";
        if (written.size() < DISPLAY_HEADER_BYTES ||
            std::memcmp(written.data(), DISPLAY_HEADER, DISPLAY_HEADER_BYTES) != 0)
            return "a written display file without the header";
        // Its records draw the 2000 cells of the screen, no fewer and no more.
        std::vector<uint8_t> cells(2 * DISPLAY_FILE_CELLS + 2);
        uint64_t stored = 0;
        ScreenView all{cells.data(), 1, DISPLAY_FILE_CELLS + 1, &stored};
        render_display_records(all, reinterpret_cast<const uint8_t*>(written.data()),
                               static_cast<int32_t>(written.size()), true);
        if (stored != DISPLAY_FILE_CELLS)
            return "a written display file that draws " + std::to_string(stored) + " cells";
        return "";
    }
    if (written.empty() || written[0] != '@')
        return "a colour-code text that does not begin with @";
    return check_written_color_text(written);
}

} // namespace fuzz
