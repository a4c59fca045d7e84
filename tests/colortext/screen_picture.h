// Pictures of the screen for the colour-code text tests: characters as the PC
// shows them (a few control glyphs spelled out) and attributes as letters.
#pragma once

#include "pc/machine.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace picture_detail {

// Legend of the attribute pictures: one letter for each attribute in use.
inline constexpr std::pair<char, uint8_t> LEGEND[] = {
    {'.', 0x07}, {'0', 0x00}, {'w', 0x0F}, {'a', 0x1F}, {'b', 0xF1}, {'c', 0x3F}, {'d', 0x10},
    {'e', 0x4E}, {'f', 0x0E}, {'g', 0x17}, {'h', 0x40}, {'i', 0x20}, {'j', 0x1E}, {'k', 0x97},
    {'l', 0x70}, {'m', 0x4F}, {'p', 0x0D}, {'q', 0x0A}, {'z', 0xFF}};

// How one character byte shows in a picture.
inline std::string glyph(uint8_t character) {
    switch (character) {
    case 0x00:
        return "_";
    case 0x09:
        return "○";
    case 0x0A:
        return "◙";
    case 0x0D:
        return "♪";
    case 0x1A:
        return "→";
    case 0xFF:
        return "⍽";
    default:
        if (character >= 0x20 && character < 0x7F)
            return std::string(1, static_cast<char>(character));
        return "?";
    }
}

} // namespace picture_detail

// The characters of every screen row, trailing spaces cut. Printable ASCII
// shows as itself; 0x00 as '_', 0x09 as "○", 0x0A as "◙", 0x0D as "♪",
// 0x1A as "→", 0xFF as "⍽"; any other byte as '?'.
inline std::vector<std::string> character_picture() {
    std::vector<std::string> rows;
    for (size_t r = 0; r < machine.rows; ++r) {
        std::string row;
        for (size_t c = 0; c < machine.columns; ++c)
            row += picture_detail::glyph(cell_character(r, c));
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

// The attributes of every screen row, one letter a cell, by the legend:
//   '.' 07  '0' 00  'w' 0F  'a' 1F  'b' F1  'c' 3F  'd' 10  'e' 4E
//   'f' 0E  'g' 17  'h' 40  'i' 20  'j' 1E  'k' 97  'l' 70  'm' 4F
//   'p' 0D  'q' 0A  'z' FF
// Any other attribute shows as '?'.
inline std::vector<std::string> attribute_picture() {
    std::vector<std::string> rows;
    for (size_t r = 0; r < machine.rows; ++r) {
        std::string row;
        for (size_t c = 0; c < machine.columns; ++c) {
            char letter = '?';
            for (const auto& [key, attribute] : picture_detail::LEGEND)
                if (attribute == cell_attribute(r, c)) letter = key;
            row.push_back(letter);
        }
        rows.push_back(row);
    }
    return rows;
}

// The attribute that a legend letter stands for.
inline uint8_t attribute_of_letter(char letter) {
    for (const auto& [key, attribute] : picture_detail::LEGEND)
        if (key == letter) return attribute;
    throw std::invalid_argument(std::string("no attribute for legend letter ") + letter);
}

// The sound and time events so far, one line each ("tone_on 250 at 0 ms").
inline std::vector<std::string> event_log() {
    std::vector<std::string> lines;
    for (const MachineEvent& event : machine.events) {
        std::string at = " at " + std::to_string(event.at_ms) + " ms";
        switch (event.kind) {
        case MachineEvent::TONE_ON:
            lines.push_back("tone_on " + std::to_string(event.value) + at);
            break;
        case MachineEvent::TONE_OFF:
            lines.push_back("tone_off" + at);
            break;
        case MachineEvent::DELAY:
            lines.push_back("delay " + std::to_string(event.value) + " ms" + at);
            break;
        case MachineEvent::SLEEP:
            lines.push_back("sleep " + std::to_string(event.value) + " s" + at);
            break;
        }
    }
    return lines;
}

// A picture row widened to the screen's columns by repeating its last cell
// (its last glyph, for character rows); an empty row stays empty.
inline std::string widen_row(const std::string& row) {
    std::vector<std::string> glyphs;
    for (size_t i = 0; i < row.size();) {
        size_t length = 1;
        auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        glyphs.push_back(row.substr(i, length));
        i += length;
    }
    std::string wide = row;
    for (size_t n = glyphs.size(); n > 0 && n < machine.columns; ++n)
        wide += glyphs.back();
    return wide;
}

// Expected character rows as character_picture() shows them: widened, then
// trailing spaces cut.
inline std::vector<std::string> expected_characters(const std::vector<std::string>& rows) {
    std::vector<std::string> wide;
    for (const std::string& row : rows) {
        std::string w = widen_row(row);
        while (!w.empty() && w.back() == ' ')
            w.pop_back();
        wide.push_back(w);
    }
    return wide;
}

// Expected attribute rows as attribute_picture() shows them: widened.
inline std::vector<std::string> expected_attributes(const std::vector<std::string>& rows) {
    std::vector<std::string> wide;
    for (const std::string& row : rows)
        wide.push_back(widen_row(row));
    return wide;
}

// Draws a picture: character bytes and attribute letters, row by row, each
// row widened by repeating its last cell; rows not given are left alone.
inline void draw_picture(const std::vector<std::string>& characters,
                         const std::vector<std::string>& attributes) {
    for (size_t r = 0; r < characters.size() && r < machine.rows; ++r) {
        const std::string& text = characters[r];
        const std::string& letters = attributes.at(r);
        for (size_t c = 0; c < machine.columns; ++c) {
            char character = text.empty() ? ' ' : text[std::min(c, text.size() - 1)];
            char letter = letters[std::min(c, letters.size() - 1)];
            store_cell(r * machine.columns + c, static_cast<uint8_t>(character),
                       attribute_of_letter(letter));
        }
    }
}
