// A zlib stream (DEFLATE with Huffman codes of its own in each block) made
// for images of text-mode pictures, whose pixel rows repeat: a match is looked
// for first at a few distances that the caller names (a pixel row back, two
// rows back for the shades, a row of cells back, a cell to the left), and only
// where none of them runs far, along a short chain of the places where the
// same eight bytes were seen (and, where that finds none, at the last place
// of the same four bytes). The rows are taken one at a time and the stream
// is appended as it is made, so memory stays bounded however tall the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How many distances the caller may name.
constexpr size_t ROW_DEFLATE_DISTANCES = 6;

// How hard the search for matches works.
struct RowDeflateEffort {
    size_t chain_places = 16; // places of the same eight bytes tried, 0 for none
    size_t good_length = 32;  // a match at a named distance this long is taken at once
    size_t lazy_below = 32;   // a shorter match waits to see if the next byte starts a longer
    size_t insert_below = 32; // the places inside a shorter match are remembered
};

// One stream in the making; its bytes go to `out` (which may hold bytes
// before the stream, such as a PNG's chunks).
struct RowDeflate {
    std::string* out = nullptr;
    RowDeflateEffort effort;
    size_t distances[ROW_DEFLATE_DISTANCES] = {}; // the likeliest first; 0 ends the list
    // The last 32 KiB coded and the bytes not yet coded; room of
    // `window_bytes`, of which `window_filled` are in use.
    std::unique_ptr<uint8_t[]> window;
    size_t window_bytes = 0;
    size_t window_filled = 0;
    size_t coded = 0;                  // bytes of `window` already coded
    uint32_t window_start = 0;         // the place in the stream of window[0], modulo 2^32
    std::vector<uint32_t> heads;       // by the hash of eight bytes: their last place + 1, or 0
    std::vector<uint32_t> short_heads; // the same by the hash of four bytes
    // By place modulo 32 KiB: the place before it of the same hash (read only
    // where a place was remembered, so never before it is written).
    std::unique_ptr<uint32_t[]> older;
    std::vector<uint32_t> symbols; // the block's literals and matches (see add_symbol)
    std::vector<uint32_t> litlen_counts;
    std::vector<uint32_t> distance_counts;
    uint64_t bits = 0; // not yet appended to `out`, the first in the low bits
    size_t bit_count = 0;
    uint32_t adler = 1; // Adler-32 of the bytes taken
};

// Begins a stream in `out` (appending its two-byte header) for rows of up to
// `row_bytes` bytes, with the distances to try first (0 for none) and the
// effort of the search.
void begin_row_deflate(RowDeflate& stream, std::string& out, size_t row_bytes,
                       const size_t (&distances)[ROW_DEFLATE_DISTANCES],
                       const RowDeflateEffort& effort = RowDeflateEffort{});
// Takes the next bytes of the stream (a row, at most `row_bytes`).
void add_row_deflate(RowDeflate& stream, const uint8_t* bytes, size_t n);
// Codes what is left, ends the last block and appends the Adler-32.
void end_row_deflate(RowDeflate& stream);
