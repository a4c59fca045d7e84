// A model of a terminal for tests: it understands the sequences the terminal
// layer sends (cursor moves, colours, cursor visibility, the alternate screen,
// erasing, the scroll region with the line feeds and reverse line feeds that
// scroll it, the mouse's reports turned on and off) and keeps a normal
// and an alternate screen of glyphs and colours. Anything else it meets is
// noted as a fault. Rows that scroll in, and erased cells, take the pen's
// background, as on most terminals.
#pragma once

#include "text/cp437.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct ModelCell {
    char32_t glyph = U' ';
    int foreground = -1; // ANSI colour 0-15, -1 the terminal's default
    int background = -1; // ANSI colour 0-7 (8-15 bright), -1 the terminal's default
    bool blink = false;
    bool operator==(const ModelCell&) const = default;
};

struct TerminalModel {
    int rows = 25;
    int columns = 80;
    std::vector<ModelCell> normal;
    std::vector<ModelCell> alternate;
    bool on_alternate = false;
    int row = 0; // cursor, from 0
    int column = 0;
    bool wrap_pending = false;
    int saved_row = 0;
    int saved_column = 0;
    int top_margin = 0; // the scroll region, rows from 0, both inside it
    int bottom_margin = 0;
    bool cursor_visible = true;
    bool mouse_buttons = false; // mode 1000: the mouse's buttons and wheel reported
    bool mouse_sgr = false;     // mode 1006: in the SGR form
    ModelCell pen;
    int bells = 0;
    std::vector<std::string> faults;

    TerminalModel(int rows_, int columns_)
        : rows(rows_), columns(columns_), bottom_margin(rows_ - 1) {
        normal.assign(static_cast<size_t>(rows * columns), ModelCell{});
        alternate = normal;
    }

    std::vector<ModelCell>& screen() { return on_alternate ? alternate : normal; }
    ModelCell& at(int r, int c) { return screen()[static_cast<size_t>(r * columns + c)]; }

    // A line feed moves the cursor down; on the scroll region's bottom row it
    // moves the region's rows up instead, and below the region it stops at
    // the bottom row.
    void line_feed() {
        if (row != bottom_margin) {
            if (row + 1 < rows) ++row;
            return;
        }
        auto& cells = screen();
        auto row_start = [&](int r) { return cells.begin() + static_cast<long>(r) * columns; };
        std::copy(row_start(top_margin + 1), row_start(bottom_margin + 1), row_start(top_margin));
        ModelCell blank;
        blank.background = pen.background;
        std::fill(row_start(bottom_margin), row_start(bottom_margin + 1), blank);
    }

    // A reverse line feed (RI) moves the cursor up; on the scroll region's top
    // row it moves the region's rows down instead.
    void reverse_line_feed() {
        if (row != top_margin) {
            if (row > 0) --row;
            return;
        }
        auto& cells = screen();
        auto row_start = [&](int r) { return cells.begin() + static_cast<long>(r) * columns; };
        std::copy_backward(row_start(top_margin), row_start(bottom_margin),
                           row_start(bottom_margin + 1));
        ModelCell blank;
        blank.background = pen.background;
        std::fill(row_start(top_margin), row_start(top_margin + 1), blank);
    }

    void put(char32_t glyph) {
        if (wrap_pending) {
            column = 0;
            line_feed();
            wrap_pending = false;
        }
        ModelCell cell = pen;
        cell.glyph = glyph;
        at(row, column) = cell;
        if (column + 1 < columns)
            ++column;
        else
            wrap_pending = true;
    }

    void select_graphic(const std::vector<int>& parameters) {
        for (int p : parameters) {
            if (p == 0)
                pen = ModelCell{};
            else if (p == 5)
                pen.blink = true;
            else if (p == 25)
                pen.blink = false;
            else if (p >= 30 && p <= 37)
                pen.foreground = p - 30;
            else if (p >= 90 && p <= 97)
                pen.foreground = p - 90 + 8;
            else if (p >= 40 && p <= 47)
                pen.background = p - 40;
            else if (p >= 100 && p <= 107)
                pen.background = p - 100 + 8;
            else
                faults.push_back("SGR " + std::to_string(p));
        }
    }

    void control(const std::string& body, char final_byte) {
        bool private_mode = !body.empty() && body[0] == '?';
        std::vector<int> parameters;
        std::string number;
        for (char c : private_mode ? body.substr(1) : body) {
            if (c == ';') {
                parameters.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                number.push_back(c);
            }
        }
        parameters.push_back(number.empty() ? 0 : std::stoi(number));
        auto first = [&](int fallback) { return parameters[0] == 0 ? fallback : parameters[0]; };
        wrap_pending = false;
        if (private_mode && (final_byte == 'h' || final_byte == 'l')) {
            bool set = final_byte == 'h';
            if (parameters[0] == 25) {
                cursor_visible = set;
            } else if (parameters[0] == 1000) {
                mouse_buttons = set;
            } else if (parameters[0] == 1006) {
                mouse_sgr = set;
            } else if (parameters[0] == 1049) {
                if (set) {
                    saved_row = row;
                    saved_column = column;
                    on_alternate = true;
                    alternate.assign(alternate.size(), ModelCell{});
                } else {
                    on_alternate = false;
                    row = saved_row;
                    column = saved_column;
                }
            } else {
                faults.push_back("mode " + body + final_byte);
            }
            return;
        }
        switch (final_byte) {
        case 'r': {
            int top = first(1);
            int bottom = parameters.size() > 1 && parameters[1] > 0 ? parameters[1] : rows;
            if (top < bottom && bottom <= rows) {
                top_margin = top - 1;
                bottom_margin = bottom - 1;
            } else {
                faults.push_back("scroll region " + body);
            }
            row = 0; // the cursor goes home
            column = 0;
            break;
        }
        case 'H':
            row = std::min(first(1), rows) - 1;
            column =
                std::min(parameters.size() > 1 && parameters[1] > 0 ? parameters[1] : 1, columns) -
                1;
            break;
        case 'G':
            column = std::min(first(1), columns) - 1;
            break;
        case 'C':
            column = std::min(column + first(1), columns - 1);
            break;
        case 'm':
            select_graphic(parameters);
            break;
        case 'K':
            if (parameters[0] == 0) {
                for (int c = column; c < columns; ++c) {
                    ModelCell blank;
                    blank.background = pen.background;
                    at(row, c) = blank;
                }
            } else {
                faults.push_back("erase line " + body);
            }
            break;
        case 'J':
            if (parameters[0] == 2) {
                ModelCell blank;
                blank.background = pen.background;
                screen().assign(screen().size(), blank);
            } else {
                faults.push_back("erase " + body);
            }
            break;
        default:
            faults.push_back(std::string("sequence ") + body + final_byte);
        }
    }

    // Feeds bytes sent to the terminal.
    void feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B) {
                if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                    reverse_line_feed();
                    wrap_pending = false;
                    i += 2;
                    continue;
                }
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                    faults.push_back("lone ESC");
                    ++i;
                    continue;
                }
                size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
                    ++end;
                if (end >= bytes.size()) {
                    faults.push_back("cut sequence");
                    return;
                }
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (c == '\r') {
                column = 0;
                wrap_pending = false;
                ++i;
            } else if (c == '\n') {
                line_feed();
                wrap_pending = false;
                ++i;
            } else if (c == '\a') {
                ++bells;
                ++i;
            } else if (c < 0x20 || c == 0x7F) {
                faults.push_back("control byte " + std::to_string(c));
                ++i;
            } else {
                char32_t glyph = c;
                size_t length = 1;
                if (c >= 0xE0)
                    glyph = c & 0x0F, length = 3;
                else if (c >= 0xC0)
                    glyph = c & 0x1F, length = 2;
                for (size_t k = 1; k < length && i + k < bytes.size(); ++k)
                    glyph = glyph << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
                put(glyph);
                i += length;
            }
        }
    }

    // The glyphs of one row as UTF-8, trailing blanks cut.
    std::string text_row(int r, bool alternate_screen) {
        const auto& cells = alternate_screen ? alternate : normal;
        std::u32string glyphs;
        for (int c = 0; c < columns; ++c)
            glyphs.push_back(cells[static_cast<size_t>(r * columns + c)].glyph);
        while (!glyphs.empty() && glyphs.back() == U' ')
            glyphs.pop_back();
        std::string text;
        for (char32_t g : glyphs)
            append_utf8(text, g);
        return text;
    }

    std::vector<std::string> text_rows(int first, int count, bool alternate_screen) {
        std::vector<std::string> result;
        for (int r = first; r < first + count; ++r)
            result.push_back(text_row(r, alternate_screen));
        return result;
    }
};
