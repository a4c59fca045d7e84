// A tmux pane's text turned into the PC's cells: UTF-8 glyphs through the
// CP437 table, SGR colours through the console's graphic rendition, with the
// colours a PC has not (default, bright, 256 and RGB colours) taken to the
// nearest of its sixteen.
#include "platform/pane_cells.h"

#include "pc/cp437.h"
#include "pc/pc.h"
#include "pc/pc_text.h"
#include "pc/rendition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint8_t UNKNOWN_GLYPH = '?';

// A colour of a terminal: levels 0 to 255 (an RGB colour of SGR may say more).
struct Rgb {
    int red;
    int green;
    int blue;
};

// The PC colour (0-15, or 0-7 for a background) nearest to a colour.
int nearest_pc_colour(const Rgb& colour, int count) {
    int best = 0;
    long best_distance = -1;
    for (int pc = 0; pc < count; ++pc) {
        long dr = colour.red - PC_PALETTE[pc].red;
        long dg = colour.green - PC_PALETTE[pc].green;
        long db = colour.blue - PC_PALETTE[pc].blue;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = pc;
            best_distance = distance;
        }
    }
    return best;
}

// The colour of an entry of the 256-colour palette: the sixteen ANSI colours,
// a 6 x 6 x 6 cube, then 24 greys.
Rgb palette_colour(int index) {
    if (index < 16) {
        const RgbColour& pc = PC_PALETTE[ANSI_OF_PC_COLOUR[index & 7] | (index & 8)];
        return Rgb{pc.red, pc.green, pc.blue};
    }
    if (index < 232) {
        static constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
        int cube = index - 16;
        return Rgb{LEVELS[cube / 36], LEVELS[(cube / 6) % 6], LEVELS[cube % 6]};
    }
    int grey = 8 + 10 * (index - 232);
    return Rgb{grey, grey, grey};
}

// Sets the foreground (0-15) or the background (0-7) of an attribute.
uint8_t with_colour(uint8_t attribute, bool background, int pc) {
    if (background) return static_cast<uint8_t>((attribute & 0x8F) | ((pc & 7) << 4));
    return static_cast<uint8_t>((attribute & 0xF0) | (pc & 0x0F));
}

// Applies the parameters of one SGR sequence to an attribute.
uint8_t apply_sgr(uint8_t attribute, const std::vector<int>& numbers) {
    uint8_t a = attribute;
    if (numbers.empty()) return attribute_after_rendition(a, 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        int n = numbers[i];
        if (n == 22) {
            a = static_cast<uint8_t>(a & ~BRIGHT_BIT);
        } else if (n == 25) {
            a = static_cast<uint8_t>(a & ~BLINK_BIT);
        } else if (n == 39) {
            a = static_cast<uint8_t>((a & 0xF8) | (NORMAL_ATTRIBUTE & 0x07));
        } else if (n == 49) {
            a = static_cast<uint8_t>(a & 0x8F);
        } else if (n >= 90 && n <= 97) {
            a = with_colour(a, false, ANSI_OF_PC_COLOUR[n - 90] | BRIGHT_BIT);
        } else if (n >= 100 && n <= 107) {
            a = with_colour(a, true, ANSI_OF_PC_COLOUR[n - 100]);
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            int pc = nearest_pc_colour(palette_colour(numbers[i + 2] & 0xFF), n == 48 ? 8 : 16);
            a = with_colour(a, n == 48, pc);
            i += 2;
        } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            Rgb colour{numbers[i + 2], numbers[i + 3], numbers[i + 4]};
            a = with_colour(a, n == 48, nearest_pc_colour(colour, n == 48 ? 8 : 16));
            i += 4;
        } else {
            a = attribute_after_rendition(a, n);
        }
    }
    return a;
}

} // namespace

void store_pane_cells(const TmuxPane& pane) {
    ScreenGeometry geometry = get_screen_geometry();
    uint8_t attribute = NORMAL_ATTRIBUTE;
    for (size_t row = 0; row < pane.lines.size() && row < geometry.rows; ++row) {
        const std::string& line = pane.lines[row];
        size_t column = 0;
        for (size_t at = 0; at < line.size();) {
            if (line[at] == '\x1b') {
                // ESC [ parameters final: the colours of an SGR (final m); any other is passed
                // over.
                size_t end = at + 1;
                if (end < line.size() && line[end] == '[') ++end;
                std::vector<int> numbers;
                std::string number;
                while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7E)) {
                    if (line[end] == ';' || line[end] == ':') {
                        numbers.push_back(number.empty() ? 0 : std::stoi(number.substr(0, 6)));
                        number.clear();
                    } else if (line[end] >= '0' && line[end] <= '9') {
                        number.push_back(line[end]);
                    }
                    ++end;
                }
                if (!number.empty() || !numbers.empty())
                    numbers.push_back(number.empty() ? 0 : std::stoi(number.substr(0, 6)));
                if (end < line.size() && line[end] == 'm')
                    attribute = apply_sgr(attribute, numbers);
                at = end + 1;
                continue;
            }
            int character = cp437_character(take_utf8(line, at), true);
            if (column < geometry.columns)
                store_cell(row * geometry.columns + column,
                           character < 0 ? UNKNOWN_GLYPH : static_cast<uint8_t>(character),
                           attribute);
            ++column;
        }
    }
}
