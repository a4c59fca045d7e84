// The console rules of the ANSI driver: controls, glyphs with the immediate
// wrap of the PC's console, and the sequences by their standard names (cursor
// moves, erasing, graphic rendition, modes). They draw on the text screen of
// the write, its cells through store_screen_cells and its scroll, and move
// its cursor; the caller hands the cursor on where it belongs.
#include "console/console_rules.h"

#include "pc/pc_colours.h"
#include "pc/pc_text.h"
#include "pc/rendition.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t TEXT_MODE_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr int LARGEST_PARAMETER = 65535;
constexpr int LARGEST_8_BIT_SIZE = 255; // columns or rows whose parameters the PC's 8 bits reach
constexpr int WRAP_MODE = 7;
constexpr size_t RUN_CELLS = 256;    // glyphs and blanks are stored this many at a time
constexpr int ICE_COLOURS_MODE = 33; // the blink bit asked for as a bright background

// The graphic rendition numbers that the rules read themselves, besides the
// PC's rule (rendition.h).
constexpr int RESET = 0;
constexpr int REVERSE = 7;
constexpr int NOT_REVERSED = 27;
constexpr int FOREGROUNDS = 30;         // 30 to 37
constexpr int EXTENDED_FOREGROUND = 38; // 38;5;n or 38;2;r;g;b
constexpr int DEFAULT_FOREGROUND = 39;
constexpr int BACKGROUNDS = 40;         // 40 to 47
constexpr int EXTENDED_BACKGROUND = 48; // 48;5;n or 48;2;r;g;b
constexpr int DEFAULT_BACKGROUND = 49;
constexpr int BRIGHT_FOREGROUNDS = 90;  // 90 to 97
constexpr int BRIGHT_BACKGROUNDS = 100; // 100 to 107
constexpr int FOREGROUND_COLOURS = 16;
constexpr int BACKGROUND_COLOURS = 8;
// PabloDraw's ESC [ 0|1 ; R ; G ; B t: four parameters, the first the side.
constexpr size_t TRUE_COLOUR_PARAMETERS = 4;
constexpr int TRUE_BACKGROUND_SIDE = 0;
constexpr int TRUE_FOREGROUND_SIDE = 1;

// The cell index of a position (column and row from 1).
size_t cell_index(const TextScreen& screen, int column, int row) {
    return static_cast<size_t>(row - 1) * screen.view.columns + static_cast<size_t>(column - 1);
}

int columns_of(const TextScreen& screen) {
    return static_cast<int>(screen.view.columns);
}

int rows_of(const TextScreen& screen) {
    return static_cast<int>(screen.view.rows);
}

// Moves the cursor (from 1); a position off the screen is ignored, as the
// machine's cursor setter ignores it.
void move_cursor(TextScreen& screen, int column, int row) {
    if (column < 1 || row < 1 || column > columns_of(screen) || row > rows_of(screen)) return;
    screen.cursor_column = column;
    screen.cursor_row = row;
}

// Stores `count` blanks in the pen's attribute and colours, or in `attribute`
// alone, from a cell index on; cells beyond the screen are dropped.
void store_blanks(const ConsoleRules& rules, size_t first_cell, size_t count, uint8_t attribute,
                  bool in_pen) {
    uint8_t blanks[2 * RUN_CELLS];
    size_t chunk = std::min(count, RUN_CELLS);
    for (size_t k = 0; k < chunk; ++k) {
        blanks[2 * k] = BLANK;
        blanks[2 * k + 1] = attribute;
    }
    const CellColours& colours = in_pen ? rules.pen.drawn_colours : NO_TRUE_COLOURS;
    for (size_t done = 0; done < count; done += chunk)
        store_screen_cells(*rules.screen, first_cell + done, blanks, std::min(chunk, count - done),
                           colours);
}

// Stores blanks in the pen from a position to the end of its row.
void blank_to_end_of_row(const ConsoleRules& rules, int column, int row) {
    const TextScreen& screen = *rules.screen;
    if (column > columns_of(screen)) return;
    store_blanks(rules, cell_index(screen, column, row),
                 static_cast<size_t>(columns_of(screen) - column + 1), rules.pen.drawn_attribute,
                 true);
}

// Fills the screen with blanks and homes the cursor: in the pen, or (a text
// mode set) in one attribute with no colours of 24 bits; the drawing starts
// over.
void clear_cells(ConsoleRules& rules, bool in_pen, uint8_t attribute) {
    TextScreen& screen = *rules.screen;
    store_blanks(rules, 0, view_cells(screen.view), attribute, in_pen);
    move_cursor(screen, 1, 1);
    drop_kept_rows_on_clear(screen); // the drawing starts over
}

// Moves every row up by one; the new bottom row is blanks in the pen.
void scroll_screen_up(const ConsoleRules& rules) {
    scroll_text_screen_up(*rules.screen);
    blank_to_end_of_row(rules, 1, rows_of(*rules.screen));
}

// Moves the cursor down one row, keeping its column; scrolls at the bottom.
void feed_line(ConsoleRules& rules) {
    TextScreen& screen = *rules.screen;
    if (screen.cursor_row >= rows_of(screen))
        scroll_screen_up(rules);
    else
        move_cursor(screen, screen.cursor_column, screen.cursor_row + 1);
}

// Carries out a wrap deferred after the last column: to column 1 of the
// next row, scrolling at the bottom.
void wrap_now(ConsoleRules& rules) {
    TextScreen& screen = *rules.screen;
    rules.wrap_pending = false;
    move_cursor(screen, 1, screen.cursor_row);
    feed_line(rules);
}

// Draws one glyph at the cursor and advances it, wrapping after the last
// column (at once, or at the next glyph where the wrap is deferred) unless
// wrapping is off.
void draw_glyph(ConsoleRules& rules, uint8_t character) {
    TextScreen& screen = *rules.screen;
    const ConsolePen& pen = rules.pen;
    note_glyph_drawn(screen);
    if (rules.wrap_pending) wrap_now(rules);
    const uint8_t cell[2] = {character, pen.drawn_attribute};
    store_screen_cells(screen, cell_index(screen, screen.cursor_column, screen.cursor_row), cell, 1,
                       pen.drawn_colours);
    if (screen.cursor_column < columns_of(screen))
        move_cursor(screen, screen.cursor_column + 1, screen.cursor_row);
    else if (rules.wrap && rules.deferred_wrap)
        rules.wrap_pending = true;
    else if (rules.wrap)
        wrap_now(rules);
}

// An attribute with its foreground (0-15) or background (0-7) set.
uint8_t with_colour(uint8_t attribute, bool background, int pc) {
    if (background) return static_cast<uint8_t>((attribute & ~BACKGROUND_MASK) | ((pc & 7) << 4));
    return static_cast<uint8_t>((attribute & ~FOREGROUND_MASK) | (pc & FOREGROUND_MASK));
}

// Works out what the pen draws in: the attribute by the PC's rule until a
// code of today's terminals is read; then the colours a terminal shows (its
// reverse swapping them), the nearest PC colours in the attribute and, where
// they are none of the PC's, the colours of 24 bits.
void settle_pen(ConsolePen& pen) {
    pen.drawn_colours = NO_TRUE_COLOURS;
    if (!pen.modern) {
        pen.drawn_attribute = pen.attribute;
        return;
    }
    uint8_t plain = pen.unreversed;
    RgbColour foreground =
        pen.colours.has_foreground ? pen.colours.foreground : PC_PALETTE[plain & FOREGROUND_MASK];
    RgbColour background = pen.colours.has_background ? pen.colours.background
                                                      : PC_PALETTE[(plain & BACKGROUND_MASK) >> 4];
    if (pen.reverse) std::swap(foreground, background);
    uint8_t attribute = plain & BLINK_BIT;
    attribute =
        with_colour(attribute, false, find_nearest_pc_colour(foreground, FOREGROUND_COLOURS));
    attribute =
        with_colour(attribute, true, find_nearest_pc_colour(background, BACKGROUND_COLOURS));
    pen.drawn_attribute = attribute;
    pen.drawn_colours =
        CellColours{foreground, background, !is_pc_colour(foreground, FOREGROUND_COLOURS),
                    !is_pc_colour(background, BACKGROUND_COLOURS)};
}

// A foreground or background of today's terminals: the nearest PC colour in
// the attribute, and the colour itself where it is none of the PC's.
void set_modern_colour(ConsolePen& pen, bool background, RgbColour colour) {
    int count = background ? BACKGROUND_COLOURS : FOREGROUND_COLOURS;
    int pc = find_nearest_pc_colour(colour, count);
    pen.modern = true;
    pen.attribute = with_colour(pen.attribute, background, pc);
    pen.unreversed = with_colour(pen.unreversed, background, pc);
    bool given = !is_pc_colour(colour, count);
    if (background) {
        pen.colours.has_background = given;
        pen.colours.background = colour;
    } else {
        pen.colours.has_foreground = given;
        pen.colours.foreground = colour;
    }
}

// One graphic rendition number by the PC's rule, on both attributes of the
// pen (reverse on the PC's alone); a colour of 30-37 or 40-47 takes the
// place of one given in 24 bits.
void apply_pc_rendition(ConsolePen& pen, int number) {
    pen.attribute = attribute_after_rendition(pen.attribute, number);
    if (number == REVERSE) {
        pen.reverse = true;
        return;
    }
    pen.unreversed = attribute_after_rendition(pen.unreversed, number);
    if (number >= FOREGROUNDS && number < FOREGROUNDS + 8) pen.colours.has_foreground = false;
    if (number >= BACKGROUNDS && number < BACKGROUNDS + 8) pen.colours.has_background = false;
}

// One graphic rendition number of today's terminals that the PC's driver did
// not know, or that means more once such a code has been read; false for
// any other (the PC's rule).
bool apply_modern_rendition(ConsolePen& pen, int number) {
    if (number >= BRIGHT_FOREGROUNDS && number < BRIGHT_FOREGROUNDS + 8) {
        set_modern_colour(pen, false,
                          PC_PALETTE[ANSI_OF_PC_COLOUR[number - BRIGHT_FOREGROUNDS] | BRIGHT_BIT]);
        return true;
    }
    if (number >= BRIGHT_BACKGROUNDS && number < BRIGHT_BACKGROUNDS + 8) {
        set_modern_colour(pen, true,
                          PC_PALETTE[ANSI_OF_PC_COLOUR[number - BRIGHT_BACKGROUNDS] | BRIGHT_BIT]);
        return true;
    }
    if (!pen.modern) return false; // the PC's driver: 27, 39 and 49 change nothing
    if (number == NOT_REVERSED) {
        pen.reverse = false;
    } else if (number == DEFAULT_FOREGROUND) {
        pen.colours.has_foreground = false;
        pen.unreversed = with_colour(pen.unreversed, false,
                                     (pen.unreversed & BRIGHT_BIT) | (NORMAL_ATTRIBUTE & 7));
    } else if (number == DEFAULT_BACKGROUND) {
        pen.colours.has_background = false;
        pen.unreversed = with_colour(pen.unreversed, true, 0);
    } else {
        return false;
    }
    return true;
}

// ESC [ ... m: every parameter in turn; an empty list counts as 0. The
// PC's numbers by its rule; 38 and 48 with the colour that follows them, and
// 90-97 and 100-107, as today's terminals read them.
void set_rendition(ConsolePen& pen, const ControlSequence& sequence) {
    if (sequence.count == 0) pen = ConsolePen{};
    for (size_t i = 0; i < sequence.count; ++i) {
        int number = read_parameter(sequence, i, 0, LARGEST_PARAMETER);
        RgbColour colour{};
        size_t taken = 0;
        if (number == EXTENDED_FOREGROUND || number == EXTENDED_BACKGROUND)
            taken = read_extended_colour(sequence.parameters, sequence.count, i + 1, colour);
        if (taken > 0) {
            set_modern_colour(pen, number == EXTENDED_BACKGROUND, colour);
            i += taken;
        } else if (number == RESET) {
            pen = ConsolePen{};
        } else if (!apply_modern_rendition(pen, number)) {
            apply_pc_rendition(pen, number);
        }
    }
    settle_pen(pen);
}

// Whether an ESC [ ... t is PabloDraw's colour: four parameters, the first
// 0 (the background) or 1 (the foreground).
bool is_true_colour(const ControlSequence& sequence) {
    int side = sequence.count > 0 ? sequence.parameters[0] : -1;
    return sequence.count == TRUE_COLOUR_PARAMETERS &&
           (side == TRUE_BACKGROUND_SIDE || side == TRUE_FOREGROUND_SIDE);
}

// ESC [ 0 ; R ; G ; B t and ESC [ 1 ; R ; G ; B t, PabloDraw's colours of 24
// bits: the background and the foreground. Any other is not one: its
// parameters are dropped and the t drawn, as the PC's driver did.
void set_true_colour(ConsoleRules& rules, const ControlSequence& sequence) {
    int side = sequence.count > 0 ? sequence.parameters[0] : -1;
    if (!is_true_colour(sequence)) {
        carry_out_byte(rules, static_cast<uint8_t>(FinalByte::TRUE_COLOUR));
        return;
    }
    // A level above 255 (on a screen whose parameters have 16 bits) is 255.
    auto level = [&sequence](size_t i) {
        return static_cast<uint8_t>(std::min<int>(sequence.parameters[i], 255));
    };
    set_modern_colour(rules.pen, side == TRUE_BACKGROUND_SIDE,
                      RgbColour{level(1), level(2), level(3)});
    settle_pen(rules.pen);
}

// Whether a sequence takes back a deferred wrap, which waits for a glyph: the
// moves of the cursor, the erasing and the modes do; the colours, the
// reports and the keyboard's do not.
bool takes_back_wrap(FinalByte final_byte) {
    switch (final_byte) {
    case FinalByte::SGR:
    case FinalByte::TRUE_COLOUR:
    case FinalByte::SCP:
    case FinalByte::DSR:
    case FinalByte::CPR:
    case FinalByte::DECLL:
    case FinalByte::KEY_REASSIGNMENT:
        return false;
    default:
        return true;
    }
}

// ESC [ ... h and l: wrapping on or off, iCE colours asked for or not, or a
// text mode being set.
void set_mode(ConsoleRules& rules, const ControlSequence& sequence, bool on) {
    int mode = read_parameter(sequence, 0, 0, LARGEST_PARAMETER);
    if (mode == WRAP_MODE)
        rules.wrap = on;
    else if (mode == ICE_COLOURS_MODE)
        rules.ice_colours = on;
    else if (mode <= 6 || (mode >= 13 && mode <= 19))
        clear_cells(rules, false, TEXT_MODE_ATTRIBUTE);
}

// ESC [ row ; column H (or f): a row below the screen ignores the sequence.
// The top-left cell is the home, from which an animation draws a frame over
// the last one.
void move_cursor_to(TextScreen& screen, const ControlSequence& sequence) {
    int row = read_parameter(sequence, 0, 1, LARGEST_PARAMETER);
    int column = read_parameter(sequence, 1, 1, columns_of(screen));
    if (row > rows_of(screen)) return;
    move_cursor(screen, column, row);
    if (row == 1 && column == 1) note_cursor_home(screen);
}

} // namespace

void read_sequence_parameters(const ConsoleRules& rules, uint16_t* parameters, size_t count) {
    const TextScreen& screen = *rules.screen;
    if (columns_of(screen) > LARGEST_8_BIT_SIZE || rows_of(screen) > LARGEST_8_BIT_SIZE) return;
    for (size_t i = 0; i < count; ++i)
        parameters[i] &= 0xFF;
}

int read_parameter(const ControlSequence& sequence, size_t index, int fallback, int maximum) {
    int value = index < sequence.count ? sequence.parameters[index] : 0;
    if (value == 0) return fallback;
    return std::min(value, maximum);
}

void carry_out_byte(ConsoleRules& rules, uint8_t c) {
    TextScreen& screen = *rules.screen;
    if (c == CARRIAGE_RETURN || c == LINE_FEED || c == BACKSPACE) rules.wrap_pending = false;
    switch (c) {
    case CARRIAGE_RETURN:
        move_cursor(screen, 1, screen.cursor_row);
        break;
    case LINE_FEED:
        feed_line(rules);
        break;
    case BACKSPACE:
        if (screen.cursor_column > 1)
            move_cursor(screen, screen.cursor_column - 1, screen.cursor_row);
        break;
    case BELL:
        rules.bell_rung = true; // sounded by whoever writes to the console
        break;
    default:
        draw_glyph(rules, c);
        break;
    }
}

void carry_out_sequence(ConsoleRules& rules, const ControlSequence& sequence) {
    TextScreen& screen = *rules.screen;
    if (takes_back_wrap(sequence.final_byte)) rules.wrap_pending = false;
    auto steps = [&sequence] { return read_parameter(sequence, 0, 1, LARGEST_PARAMETER); };
    switch (sequence.final_byte) {
    case FinalByte::CUU:
        move_cursor(screen, screen.cursor_column, std::max(1, screen.cursor_row - steps()));
        break;
    case FinalByte::CUD:
        move_cursor(screen, screen.cursor_column,
                    std::min(rows_of(screen), screen.cursor_row + steps()));
        break;
    case FinalByte::CUF:
        move_cursor(screen, std::min(columns_of(screen), screen.cursor_column + steps()),
                    screen.cursor_row);
        break;
    case FinalByte::CUB:
        move_cursor(screen, std::max(1, screen.cursor_column - steps()), screen.cursor_row);
        break;
    case FinalByte::CUP:
    case FinalByte::HVP:
        move_cursor_to(screen, sequence);
        break;
    case FinalByte::ED: // any parameter: the whole screen
        clear_cells(rules, true, rules.pen.drawn_attribute);
        break;
    case FinalByte::EL: // any parameter: to the end of the row
        blank_to_end_of_row(rules, screen.cursor_column, screen.cursor_row);
        break;
    case FinalByte::SGR:
        set_rendition(rules.pen, sequence);
        break;
    case FinalByte::SM:
    case FinalByte::RM:
        set_mode(rules, sequence, sequence.final_byte == FinalByte::SM);
        break;
    case FinalByte::SCP:
        rules.saved_column = screen.cursor_column;
        rules.saved_row = screen.cursor_row;
        break;
    case FinalByte::RCP:
        move_cursor(screen, rules.saved_column, rules.saved_row);
        break;
    case FinalByte::TRUE_COLOUR:
        set_true_colour(rules, sequence);
        break;
    case FinalByte::DSR:              // the report would go to the keyboard, which drops it
    case FinalByte::CPR:              // a terminal's answer, not the console's to draw
    case FinalByte::DECLL:            // there are no LEDs to light
    case FinalByte::KEY_REASSIGNMENT: // the keyboard is not reassigned
        break;
    }
}

void draw_glyphs(ConsoleRules& rules, const uint8_t* glyphs, size_t n) {
    TextScreen& screen = *rules.screen;
    const ConsolePen& pen = rules.pen;
    if (n > 0) note_glyph_drawn(screen);
    size_t i = 0;
    while (i < n) {
        if (rules.wrap_pending || screen.cursor_row < 1 || screen.cursor_row > rows_of(screen) ||
            screen.cursor_column < 1 || screen.cursor_column >= columns_of(screen)) {
            draw_glyph(rules, glyphs[i++]); // the last column wraps; a cursor off the screen stays
            continue;
        }
        // The glyphs that land before the row's last column go in as one
        // run of cells; the cursor moves once.
        size_t take =
            std::min(static_cast<size_t>(columns_of(screen) - screen.cursor_column), n - i);
        uint8_t cells[2 * RUN_CELLS];
        take = std::min(take, RUN_CELLS);
        for (size_t k = 0; k < take; ++k) {
            cells[2 * k] = glyphs[i + k];
            cells[2 * k + 1] = pen.drawn_attribute;
        }
        store_screen_cells(screen, cell_index(screen, screen.cursor_column, screen.cursor_row),
                           cells, take, pen.drawn_colours);
        screen.cursor_column += static_cast<int>(take);
        i += take;
    }
}

void begin_console_write(ConsoleRules& rules, TextScreen& screen) {
    rules.screen = &screen;
}

void end_console_write(ConsoleRules& rules) {
    rules.screen = nullptr;
}

bool reads_todays_colour(const ControlSequence& sequence) {
    if (sequence.final_byte == FinalByte::TRUE_COLOUR) return is_true_colour(sequence);
    if (sequence.final_byte != FinalByte::SGR) return false;
    for (size_t i = 0; i < sequence.count; ++i) {
        int number = sequence.parameters[i];
        RgbColour colour{};
        if ((number == EXTENDED_FOREGROUND || number == EXTENDED_BACKGROUND) &&
            read_extended_colour(sequence.parameters, sequence.count, i + 1, colour) > 0)
            return true;
        if ((number >= BRIGHT_FOREGROUNDS && number < BRIGHT_FOREGROUNDS + 8) ||
            (number >= BRIGHT_BACKGROUNDS && number < BRIGHT_BACKGROUNDS + 8))
            return true;
    }
    return false;
}

bool take_bell(ConsoleRules& rules) {
    bool rung = rules.bell_rung;
    rules.bell_rung = false;
    return rung;
}
