// A plain model of colour-code text drawing, written straight from the format's
// rules, that the colour-code fuzz target compares the renderer with: the same
// cells and the same bells and scroll pauses for every text. Bytes past the
// buffer read as zero bytes, and cells past the screen buffer are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

// What the model expects of one drawing.
struct ModelDrawing {
    std::vector<uint8_t> screen;  // rows x columns cells, character then attribute
    std::vector<unsigned> events; // 250 for a bell, 50 for a scroll pause
};

// The directive table, in the order it is searched.
inline const char* const MODEL_DIRECTIVES[] = {"@STOP@",  "@CLS@",  "@NOSTOP@", "@NOPAUSE@",
                                               "@PAUSE@", "@STOP@", "@BELL@"};

// Draws a text the way the format's rules say, onto a copy of a screen.
inline ModelDrawing draw_color_text_model(const uint8_t* text, size_t buffer_bytes, int32_t length,
                                          bool colour_flag, std::vector<uint8_t> screen,
                                          unsigned rows, unsigned columns) {
    ModelDrawing out;
    size_t cells = static_cast<size_t>(rows) * columns;
    auto byte_at = [&](int64_t i) -> uint8_t {
        return i >= 0 && static_cast<size_t>(i) < buffer_bytes ? text[i] : 0;
    };
    // A bell sounds unless it follows a bell with no cell stored (or
    // scrolled) between them, or the bells of the run have waited 2 s in all.
    bool bell_rung = false;
    size_t stored_since_bell = 0;
    unsigned bell_wait_ms = 0;
    auto store = [&](size_t cell, uint8_t character, uint8_t attribute) {
        if (cell >= cells) return;
        screen[2 * cell] = character;
        screen[2 * cell + 1] = colour_flag ? attribute : 0x07;
        ++stored_since_bell;
    };
    auto bell = [&] {
        if ((bell_rung && stored_since_bell == 0) || bell_wait_ms + 75 > 2000) return;
        out.events.push_back(250);
        bell_wait_ms += 75;
        bell_rung = true;
        stored_since_bell = 0;
    };
    auto digit = [](uint8_t c) -> uint8_t {
        return static_cast<uint8_t>(c < 0x41 ? c - 0x30 : c - 0x37);
    };
    auto fold = [](uint8_t c) -> uint8_t {
        return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    };
    uint8_t attribute = 0;
    size_t position = 0;
    int64_t column = 0;
    int64_t row = 0;
    int64_t scan = 0;
    while (scan < length) {
        uint8_t c = byte_at(scan);
        if (c == 0x1A && scan == length - 1) break;
        if (c == '@' && byte_at(scan + 3) == '@' && byte_at(scan + 1) != 0x0D) {
            attribute =
                static_cast<uint8_t>(16 * digit(byte_at(scan + 1)) + digit(byte_at(scan + 2)));
            scan += 4;
            continue;
        }
        if (c == '@') {
            bool matched = false;
            for (const char* directive : MODEL_DIRECTIVES) {
                bool equal = true;
                size_t k = 0;
                for (; directive[k] != '\0'; ++k) {
                    uint8_t t = byte_at(scan + static_cast<int64_t>(k));
                    if (t == 0 || fold(t) != static_cast<uint8_t>(directive[k])) {
                        equal = false;
                        break;
                    }
                }
                if (!equal) continue;
                matched = true;
                scan += static_cast<int64_t>(k);
                if (directive == MODEL_DIRECTIVES[6]) bell();
            }
            if (matched) continue;
        }
        // A line end: CR LF, or LF alone.
        int64_t line_end = c == 0x0D && byte_at(scan + 1) == 0x0A ? 2 : c == 0x0A ? 1 : 0;
        if (line_end > 0) {
            while (column < columns) {
                store(position++, ' ', attribute);
                ++column;
            }
            if (row < static_cast<int64_t>(rows) - 1) {
                scan += line_end;
                column = 0;
                ++row;
                continue;
            }
            if (scan + line_end - 1 >= length - 2) break; // among the text's last two bytes
            position = static_cast<size_t>(rows - 1) * columns;
            size_t moved = static_cast<size_t>(rows - 1) * columns * 2;
            for (size_t i = 0; i < moved; ++i)
                screen[i] = screen[i + 2 * columns];
            stored_since_bell += moved / 2; // the scroll draws
            out.events.push_back(50);
            scan += line_end;
            column = 0;
            ++row;
            continue;
        }
        store(position++, c, attribute);
        ++column;
        ++scan;
    }
    out.screen = std::move(screen);
    return out;
}

} // namespace fuzz
