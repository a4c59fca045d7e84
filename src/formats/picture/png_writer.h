// The PNG writer of every image (the pictures and their thumbnails): the
// file's chunks (signature, IHDR, PLTE, IDAT, IEND), and its pixel rows, each
// given with its filter byte, compressed by libdeflate where the image's rows
// fit in memory (MOST_WHOLE_PNG_BYTES) and by zlib's streaming above that.
#pragma once

#include "formats/picture/picture_colours.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

// How hard the rows are compressed: for files no larger than zlib's default
// level makes, or faster, for somewhat larger files (--fast).
enum class PngCompression { SMALL, FAST };

// The most bytes of filtered rows (a filter byte and a pixel row, each row)
// that are compressed whole by libdeflate: an image of more is streamed
// through zlib a row at a time. 8 MiB holds a drawing of 1,632 rows of 80
// cells of 8 x 16 pixels; held whole, its rows and their compressed bytes
// add about 7 MB to a conversion's peak (docs/performance.md).
constexpr size_t MOST_WHOLE_PNG_BYTES = size_t{8} << 20;

// The form of an image: its size in pixels, and whether its pixels are red,
// green and blue bytes (else palette indexes of four bits, two a byte, the
// left pixel in the high bits, of a palette of sixteen colours).
struct PngForm {
    size_t width_pixels = 0;
    size_t height_pixels = 0;
    bool rgb = false;
    const RgbColour* palette = nullptr; // the sixteen colours of a palette image
};

// A PNG image in the making, into a string. It holds zlib's stream, which
// refers to itself: made in place and never copied or moved.
struct PngWriter {
    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter();

    std::string* png = nullptr;
    PngCompression compression = PngCompression::SMALL;
    size_t line_bytes = 0;  // of a filtered row: its filter byte, then its pixels
    size_t lines_left = 0;  // rows still to come
    bool streaming = false; // through zlib, else held whole for libdeflate
    // The rows held whole, and the bytes of them so far.
    std::unique_ptr<uint8_t[]> lines;
    size_t held_bytes = 0;
    // The row being given to the stream (or past the last row), and the
    // stream: zlib's state and its output, which becomes an IDAT chunk each
    // time it fills.
    z_stream zlib{};
    bool zlib_open = false;
    std::vector<uint8_t> line;
    std::vector<uint8_t> output;
};

// Begins an image: clears `png` and writes its signature, header and palette,
// and makes room for its rows, compressed whole when they take at most
// `most_whole_bytes` (filter bytes included). False when the image is empty,
// wider or taller than the format allows, or its room cannot be made.
bool begin_png(PngWriter& writer, std::string& png, const PngForm& form, PngCompression compression,
               size_t most_whole_bytes = MOST_WHOLE_PNG_BYTES);
// The room of the next filtered row (line_bytes bytes: its filter byte, then
// its pixels), to be filled and then given by add_png_line; past the last
// row, room that add_png_line refuses.
uint8_t* take_png_line(PngWriter& writer);
// Gives the row filled in the room take_png_line gave; false when the
// compressor fails or every row was given already.
bool add_png_line(PngWriter& writer);
// Compresses what is left and ends the image; false, `png` cleared, when a
// row is missing or the compressor fails.
bool end_png(PngWriter& writer);
// Whether the first n bytes of a file are the signature that begins a PNG.
bool has_png_signature(const uint8_t* bytes, size_t n);
