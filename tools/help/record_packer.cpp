// Packing screen cells into display-file records: a shortest encoding found
// by working back from the last cell.
#include "help/record_packer.h"

#include <limits>

namespace {

constexpr size_t LITERAL_BYTES = 2;
constexpr size_t STRING_OVERHEAD_BYTES = 3; // lead, attribute, closing 0x00
constexpr size_t RUN_BYTES = 5;
constexpr size_t LONGEST_RUN = 32767;

enum class RecordKind : uint8_t { LITERAL, STRING, RUN };

// The cheapest way to encode the cells from one index to the end.
struct PackStep {
    size_t bytes = std::numeric_limits<size_t>::max(); // of this and every later record
    RecordKind kind = RecordKind::LITERAL;
    size_t cells = 1; // drawn by the first record
};

uint8_t character_at(const uint8_t* cells, size_t index) {
    return cells[2 * index];
}
uint8_t attribute_at(const uint8_t* cells, size_t index) {
    return cells[2 * index + 1];
}

// Keeps a candidate record when it is cheaper than the best one so far.
void consider(PackStep& best, RecordKind kind, size_t cells, size_t record_bytes,
              size_t rest_bytes) {
    if (record_bytes + rest_bytes < best.bytes)
        best = PackStep{record_bytes + rest_bytes, kind, cells};
}

// Appends the record chosen at one cell index.
void append_record(std::vector<uint8_t>& records, const uint8_t* cells, size_t index,
                   const PackStep& step) {
    uint8_t character = character_at(cells, index);
    uint8_t attribute = attribute_at(cells, index);
    switch (step.kind) {
    case RecordKind::LITERAL:
        records.push_back(character);
        records.push_back(attribute);
        break;
    case RecordKind::STRING:
        records.push_back(0x00);
        records.push_back(character);
        records.push_back(attribute);
        for (size_t i = 1; i < step.cells; ++i)
            records.push_back(character_at(cells, index + i));
        records.push_back(0x00);
        break;
    case RecordKind::RUN:
        records.push_back(0xFF);
        records.push_back(character);
        records.push_back(attribute);
        records.push_back(static_cast<uint8_t>(step.cells >> 8));
        records.push_back(static_cast<uint8_t>(step.cells & 0xFF));
        break;
    }
}

} // namespace

// Packs cells into the shortest sequence of records that draws them.
//
// steps[i] is the cheapest encoding of the cells from i on. Dropping the first
// cell of an encoding never makes it longer, so steps[i].bytes never grows
// with i: a run is therefore best taken as long as the equal cells allow, and
// a string needs to be tried only while its own bytes stay below the best.
std::vector<uint8_t> pack_display_records(const uint8_t* cells, size_t cell_count) {
    std::vector<PackStep> steps(cell_count + 1);
    steps[cell_count].bytes = 0;
    size_t equal_cells = 0; // cells from index on that equal the cell at index
    for (size_t index = cell_count; index-- > 0;) {
        PackStep& best = steps[index];
        uint8_t character = character_at(cells, index);
        uint8_t attribute = attribute_at(cells, index);
        bool same_as_next = index + 1 < cell_count && character_at(cells, index + 1) == character &&
                            attribute_at(cells, index + 1) == attribute;
        equal_cells = same_as_next ? equal_cells + 1 : 1;

        size_t run = equal_cells < LONGEST_RUN ? equal_cells : LONGEST_RUN;
        consider(best, RecordKind::RUN, run, RUN_BYTES, steps[index + run].bytes);
        if (character != 0x00 && character != 0xFF)
            consider(best, RecordKind::LITERAL, 1, LITERAL_BYTES, steps[index + 1].bytes);
        // A string takes any first character, then characters other than 0x00,
        // all in the first cell's attribute.
        for (size_t end = index + 1; end <= cell_count; ++end) {
            size_t string_bytes = STRING_OVERHEAD_BYTES + end - index;
            if (string_bytes >= best.bytes) break;
            if (end > index + 1) {
                size_t last = end - 1;
                if (attribute_at(cells, last) != attribute || character_at(cells, last) == 0x00)
                    break;
            }
            consider(best, RecordKind::STRING, end - index, string_bytes, steps[end].bytes);
        }
    }
    std::vector<uint8_t> records;
    for (size_t index = 0; index < cell_count; index += steps[index].cells)
        append_record(records, cells, index, steps[index]);
    return records;
}
