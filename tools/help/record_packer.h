// Packing screen cells into display-file records, as short as they can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs cell_count cells (character byte, then attribute byte) into literal,
// string and run records that draw exactly those cells, in the fewest bytes.
std::vector<uint8_t> pack_display_records(const uint8_t* cells, size_t cell_count);
