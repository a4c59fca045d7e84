// The PNG writer: the chunks written here, the rows compressed by libdeflate
// (whole) or zlib (streamed), the chunks' CRCs by libdeflate.
#include "formats/picture/png_writer.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>

namespace {

constexpr size_t MOST_IMAGE_SIDE = 0x7FFFFFFF; // pixels: the format's limit, 2^31 - 1
const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PNG_SIGNATURE_BYTES = 8;
constexpr uint8_t BITS_PER_PIXEL = 4;
constexpr uint8_t BITS_PER_RGB_LEVEL = 8;
constexpr uint8_t PALETTE_COLOUR_TYPE = 3;
constexpr uint8_t RGB_COLOUR_TYPE = 2;
constexpr size_t PALETTE_COLOURS = 16;
// The stream's output is cut into IDAT chunks of this many bytes.
constexpr size_t IDAT_CHUNK_BYTES = size_t{1} << 16;

// The compressors' levels. By default zlib's 6 (libdeflate's 8, the fastest
// of its levels whose files are no larger, takes more time); --fast takes
// libdeflate's 6 for an image held whole and zlib's 5 for one streamed, files
// 7 and 15 % larger in a third and two thirds of the time (docs/performance.md
// has the figures).
constexpr int SMALL_ZLIB_LEVEL = 6;
constexpr int FAST_LIBDEFLATE_LEVEL = 6;
constexpr int FAST_ZLIB_LEVEL = 5;

// Appends a number of four bytes, the most significant first.
void append_u32(std::string& png, size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Begins a chunk of a type (four letters); gives the place of its length,
// which end_chunk fills in.
size_t begin_chunk(std::string& png, const char* type) {
    size_t at = png.size();
    append_u32(png, 0);
    png.append(type, 4);
    return at;
}

// Ends the chunk begun at `at`: its length, and the CRC of its type and data.
void end_chunk(std::string& png, size_t at) {
    size_t length = png.size() - at - 8;
    for (size_t i = 0; i < 4; ++i)
        png[at + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
    append_u32(png, libdeflate_crc32(0, png.data() + at + 4, length + 4));
}

// Appends compressed bytes as IDAT chunks.
void append_idat(std::string& png, const uint8_t* bytes, size_t n) {
    for (size_t at = 0; at < n; at += IDAT_CHUNK_BYTES) {
        size_t chunk = begin_chunk(png, "IDAT");
        png.append(reinterpret_cast<const char*>(bytes + at), std::min(IDAT_CHUNK_BYTES, n - at));
        end_chunk(png, chunk);
    }
}

// Runs zlib's deflate on what it was given (to its end, with Z_FINISH), each
// output that fills an IDAT chunk; false when it fails.
bool run_zlib(PngWriter& writer, int flush) {
    z_stream& zlib = writer.zlib;
    while (true) {
        int result = deflate(&zlib, flush);
        if (result == Z_STREAM_ERROR) return false;
        bool done = flush == Z_FINISH ? result == Z_STREAM_END : zlib.avail_in == 0;
        if (zlib.avail_out == 0 || (done && flush == Z_FINISH)) {
            append_idat(*writer.png, writer.output.data(), writer.output.size() - zlib.avail_out);
            zlib.next_out = writer.output.data();
            zlib.avail_out = static_cast<uInt>(writer.output.size());
        }
        if (done && zlib.avail_out > 0) return true;
    }
}

// Compresses the rows held whole (--fast) into IDAT chunks; false when
// libdeflate fails.
bool compress_whole(PngWriter& writer) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(FAST_LIBDEFLATE_LEVEL);
    if (compressor == nullptr) return false;
    size_t bound = libdeflate_zlib_compress_bound(compressor, writer.held_bytes);
    auto output = std::make_unique_for_overwrite<uint8_t[]>(bound);
    size_t n = libdeflate_zlib_compress(compressor, writer.lines.get(), writer.held_bytes,
                                        output.get(), bound);
    libdeflate_free_compressor(compressor);
    writer.lines.reset();
    if (n == 0) return false;
    // The whole file's room at once: its chunks, then IEND.
    const size_t chunks = (n + IDAT_CHUNK_BYTES - 1) / IDAT_CHUNK_BYTES;
    writer.png->reserve(writer.png->size() + n + 12 * chunks + 12);
    append_idat(*writer.png, output.get(), n);
    return true;
}

} // namespace

PngWriter::~PngWriter() {
    if (zlib_open) deflateEnd(&zlib);
}

bool begin_png(PngWriter& writer, std::string& png, const PngForm& form, PngCompression compression,
               size_t most_whole_bytes) {
    png.clear();
    if (form.width_pixels == 0 || form.height_pixels == 0 || form.width_pixels > MOST_IMAGE_SIDE ||
        form.height_pixels > MOST_IMAGE_SIDE || (!form.rgb && form.palette == nullptr))
        return false;
    writer.png = &png;
    writer.compression = compression;
    writer.line_bytes = 1 + (form.rgb ? 3 * form.width_pixels : (form.width_pixels + 1) / 2);
    writer.lines_left = form.height_pixels;
    writer.held_bytes = 0;
    // zlib's 6 streams every image by default: on these pictures it is faster
    // than any level of libdeflate that makes files as small; --fast holds the
    // rows of an image up to the bound for libdeflate's 6.
    writer.streaming = compression != PngCompression::FAST ||
                       form.height_pixels > most_whole_bytes / writer.line_bytes;
    writer.line.resize(writer.line_bytes);
    if (writer.streaming) {
        int level = compression == PngCompression::FAST ? FAST_ZLIB_LEVEL : SMALL_ZLIB_LEVEL;
        if (deflateInit(&writer.zlib, level) != Z_OK) return false;
        writer.zlib_open = true;
        writer.output.resize(IDAT_CHUNK_BYTES);
        writer.zlib.next_out = writer.output.data();
        writer.zlib.avail_out = static_cast<uInt>(writer.output.size());
    } else {
        writer.lines =
            std::make_unique_for_overwrite<uint8_t[]>(writer.line_bytes * form.height_pixels);
    }

    png.append(PNG_SIGNATURE, PNG_SIGNATURE_BYTES);
    size_t chunk = begin_chunk(png, "IHDR");
    append_u32(png, form.width_pixels);
    append_u32(png, form.height_pixels);
    // Four bits a pixel of a palette, or eight a level of RGB; deflate,
    // filters of one byte a row, no interlace.
    const char header[5] = {static_cast<char>(form.rgb ? BITS_PER_RGB_LEVEL : BITS_PER_PIXEL),
                            static_cast<char>(form.rgb ? RGB_COLOUR_TYPE : PALETTE_COLOUR_TYPE), 0,
                            0, 0};
    png.append(header, 5);
    end_chunk(png, chunk);
    if (!form.rgb) {
        chunk = begin_chunk(png, "PLTE");
        for (size_t i = 0; i < PALETTE_COLOURS; ++i) {
            png.push_back(static_cast<char>(form.palette[i].red));
            png.push_back(static_cast<char>(form.palette[i].green));
            png.push_back(static_cast<char>(form.palette[i].blue));
        }
        end_chunk(png, chunk);
    }
    return true;
}

uint8_t* take_png_line(PngWriter& writer) {
    // Past the last row, the room of the stream's row, which add_png_line
    // then refuses: held rows are never written past.
    if (writer.streaming || writer.lines_left == 0) return writer.line.data();
    return writer.lines.get() + writer.held_bytes;
}

bool add_png_line(PngWriter& writer) {
    if (writer.lines_left == 0) return false;
    --writer.lines_left;
    if (!writer.streaming) {
        writer.held_bytes += writer.line_bytes;
        return true;
    }
    writer.zlib.next_in = writer.line.data();
    writer.zlib.avail_in = static_cast<uInt>(writer.line_bytes);
    return run_zlib(writer, Z_NO_FLUSH);
}

bool end_png(PngWriter& writer) {
    std::string& png = *writer.png;
    bool whole = writer.lines_left == 0 &&
                 (writer.streaming ? run_zlib(writer, Z_FINISH) : compress_whole(writer));
    if (!whole) {
        png.clear();
        return false;
    }
    end_chunk(png, begin_chunk(png, "IEND"));
    return true;
}

bool has_png_signature(const uint8_t* bytes, size_t n) {
    return n >= PNG_SIGNATURE_BYTES && std::memcmp(bytes, PNG_SIGNATURE, PNG_SIGNATURE_BYTES) == 0;
}
