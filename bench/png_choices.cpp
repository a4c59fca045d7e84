// What each way of making a PNG image of a text-mode picture costs, compared
// in one run: the packing of the glyphs' pixels (a byte a pixel then two a
// byte, as the encoder did before, or by tables), the filter of each pixel
// row (None, Up, or chosen per row), and the compressor (zlib streaming row
// by row as libpng drove it, at several levels and with its search tuned; libdeflate on the whole
// image held in memory, at several levels), and the program's own encode_png, its rows held whole
// or streamed, at its default and at --fast. Each way makes the images of the same pictures; the
// ways take turns, round after round, and the figures are the median CPU time of one round (every
// picture once) and the bytes of the images.
//
// The pictures are those of PNG images that the program made in its default
// face (the VGA's 8 x 16 glyphs): each 8 x 16 cell is read back into the
// character and the colours that draw it, and every way is checked to give the
// same pixels (the images decoded by zlib and compared with the source's).
//
// Usage: png_choices [-r ROUNDS] IMAGE.png...
#include "formats/picture/cp437_glyphs.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "formats/picture/pixel_rows.h"
#include "formats/picture/png_image.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <libdeflate.h>
#include <map>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t CELL_WIDTH = 8;
constexpr size_t CELL_HEIGHT = 16;
constexpr size_t PNG_CONTAINER_BYTES = 8 + 25 + 60 + 12 + 12; // signature, IHDR, PLTE, IDAT, IEND

// A picture read back from an image: its cells and palette, and its pixels
// (a palette index a byte) to check the ways against.
struct Picture {
    std::string name;
    size_t columns = 0;
    size_t rows = 0;
    std::vector<uint8_t> cells;
    PictureColours colours;
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> indexes;
};

// Reads a 4-bit palette PNG's pixels, a palette index a byte, with libpng.
bool read_indexes(const char* path, Picture& picture) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    bool read = false;
    if (setjmp(png_jmpbuf(reader)) == 0) { // NOLINT(cert-err52-cpp)
        png_init_io(reader, file);
        png_read_info(reader, info);
        picture.width = png_get_image_width(reader, info);
        picture.height = png_get_image_height(reader, info);
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(reader, info, &palette, &entries);
        for (int i = 0; i < std::min(entries, 16); ++i)
            picture.colours.palette[static_cast<size_t>(i)] =
                RgbColour{palette[i].red, palette[i].green, palette[i].blue};
        png_set_packing(reader);
        png_read_update_info(reader, info);
        picture.indexes.resize(picture.width * picture.height);
        for (size_t y = 0; y < picture.height; ++y)
            png_read_row(reader, &picture.indexes[y * picture.width], nullptr);
        read = png_get_bit_depth(reader, info) == 8 &&
               png_get_color_type(reader, info) == PNG_COLOR_TYPE_PALETTE;
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);
    return read;
}

// Reads each 8 x 16 cell back into a character of the VGA's font and the two
// colours that draw it (iCE colours, so that any background can be had).
bool read_cells(Picture& picture) {
    if (picture.width % CELL_WIDTH != 0 || picture.height % CELL_HEIGHT != 0) return false;
    std::map<std::array<uint8_t, CELL_HEIGHT>, uint8_t> code_of;
    auto glyph = [](size_t code) {
        std::array<uint8_t, CELL_HEIGHT> rows{};
        for (size_t y = 0; y < CELL_HEIGHT; ++y)
            rows[y] = static_cast<uint8_t>(VGA8_FONT.rows[code * CELL_HEIGHT + y] >> 8);
        return rows;
    };
    code_of.emplace(glyph(' '), ' ');
    for (size_t code = 0; code < 256; ++code)
        code_of.emplace(glyph(code), static_cast<uint8_t>(code));
    picture.columns = picture.width / CELL_WIDTH;
    picture.rows = picture.height / CELL_HEIGHT;
    picture.cells.resize(2 * picture.columns * picture.rows);
    picture.colours.ice_colours = true;
    for (size_t row = 0; row < picture.rows; ++row) {
        for (size_t column = 0; column < picture.columns; ++column) {
            const uint8_t* top =
                &picture.indexes[row * CELL_HEIGHT * picture.width + column * CELL_WIDTH];
            uint8_t first = top[0];
            uint8_t other = first;
            std::array<uint8_t, CELL_HEIGHT> lit{};
            for (size_t y = 0; y < CELL_HEIGHT; ++y) {
                for (size_t x = 0; x < CELL_WIDTH; ++x) {
                    uint8_t index = top[y * picture.width + x];
                    if (index == first) {
                        lit[y] = static_cast<uint8_t>(lit[y] | 0x80 >> x);
                    } else {
                        if (other != first && index != other) return false; // a third colour
                        other = index;
                    }
                }
            }
            // `first` draws the lit pixels, or the others do with the colours swapped.
            uint8_t foreground = first;
            uint8_t background = other;
            auto found = code_of.find(lit);
            if (found == code_of.end()) {
                for (uint8_t& bits : lit)
                    bits = static_cast<uint8_t>(~bits);
                std::swap(foreground, background);
                found = code_of.find(lit);
                if (found == code_of.end()) return false;
            }
            uint8_t* cell = &picture.cells[2 * (row * picture.columns + column)];
            cell[0] = found->second;
            cell[1] = static_cast<uint8_t>(background << 4 | foreground);
        }
    }
    return true;
}

// The pixel rows of a picture, packed two pixels a byte, the way the encoder
// did before the tables: each row of cells looked up for every pixel row,
// first a byte a pixel, then packed.
void pack_by_bytes(const Picture& picture, std::vector<uint8_t>& packed) {
    PictureFace face;
    std::vector<uint8_t> indexes(picture.width);
    size_t row_bytes = picture.width / 2;
    packed.resize(row_bytes * picture.height);
    for (size_t y = 0; y < picture.height; ++y) {
        const uint8_t* cells = &picture.cells[2 * picture.columns * (y / CELL_HEIGHT)];
        uint8_t* out = indexes.data();
        for (size_t column = 0; column < picture.columns; ++column) {
            uint8_t character = cells[2 * column];
            uint8_t attribute = choose_shown_attribute(cells[2 * column + 1], picture.colours);
            auto foreground = static_cast<uint8_t>(attribute & FOREGROUND_MASK);
            auto background = static_cast<uint8_t>(attribute >> 4);
            uint16_t bits = fit_glyph_row(VGA8_FONT.rows[character * 16 + y % CELL_HEIGHT],
                                          VGA8_FONT.width_pixels, face, character);
            for (size_t pixel = 0; pixel < CELL_WIDTH; ++pixel)
                *out++ = (bits & (0x8000 >> pixel)) != 0 ? foreground : background;
        }
        for (size_t pixel = 0; pixel < picture.width; pixel += 2)
            packed[y * row_bytes + pixel / 2] =
                static_cast<uint8_t>(indexes[pixel] << 4 | indexes[pixel + 1]);
    }
}

// The same rows packed by the program's tables.
void pack_by_tables(const Picture& picture, std::vector<uint8_t>& packed) {
    PixelRows pixels;
    ScreenView view{const_cast<uint8_t*>(picture.cells.data()), picture.rows, picture.columns,
                    nullptr};
    begin_pixel_rows(pixels, view, picture.rows, picture.colours, GlyphFont{}, PictureFace{});
    packed.resize(pixels.row_bytes * picture.height);
    for (size_t y = 0; y < picture.height; ++y)
        pack_pixel_row(pixels, y / CELL_HEIGHT, y % CELL_HEIGHT, &packed[y * pixels.row_bytes]);
}

// How each pixel row is filtered.
enum class Filter { NONE, UP, PER_ROW };

// The rows as a PNG's stream holds them: each a filter byte, then the row,
// None or Up (each byte less the byte above it); per row, the one whose bytes
// (taken as signed) add up to less, the usual choice of PNG encoders.
void filter_rows(const std::vector<uint8_t>& packed, size_t row_bytes, Filter filter,
                 std::vector<uint8_t>& stream) {
    size_t height = packed.size() / row_bytes;
    stream.resize((row_bytes + 1) * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = &packed[y * row_bytes];
        uint8_t* out = &stream[y * (row_bytes + 1)];
        bool up = y > 0 && filter != Filter::NONE;
        if (up && filter == Filter::PER_ROW) {
            size_t none_sum = 0;
            size_t up_sum = 0;
            for (size_t i = 0; i < row_bytes; ++i) {
                none_sum += static_cast<size_t>(std::abs(static_cast<int8_t>(row[i])));
                up_sum += static_cast<size_t>(std::abs(
                    static_cast<int8_t>(static_cast<uint8_t>(row[i] - row[i - row_bytes]))));
            }
            up = up_sum < none_sum;
        }
        out[0] = up ? 2 : 0;
        for (size_t i = 0; i < row_bytes; ++i)
            out[1 + i] = up ? static_cast<uint8_t>(row[i] - row[i - row_bytes]) : row[i];
    }
}

// zlib's search at a level as deflateTune sets it (the longest match that is
// good enough to search less, lazy matching's bound, the match that ends the
// search, the chain's length); zero: the level's own.
struct ZlibTune {
    int good = 0;
    int lazy = 0;
    int nice = 0;
    int chain = 0;
    int memory_level = 8;
};

// zlib at a level (its search tuned), fed a row at a time and emptied 8 KiB
// at a time, as libpng drives it.
size_t compress_by_zlib(const std::vector<uint8_t>& stream, size_t row_bytes, int level,
                        std::string& out, const ZlibTune& tune = ZlibTune{}) {
    out.clear();
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, tune.memory_level, Z_DEFAULT_STRATEGY);
    if (tune.chain != 0) deflateTune(&z, tune.good, tune.lazy, tune.nice, tune.chain);
    Bytef buffer[8192];
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    for (size_t at = 0; at < stream.size(); at += row_bytes + 1) {
        z.next_in = const_cast<Bytef*>(&stream[at]);
        z.avail_in = static_cast<uInt>(row_bytes + 1);
        bool last = at + row_bytes + 1 >= stream.size();
        int result = Z_OK;
        do {
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (z.avail_out == 0 || result == Z_STREAM_END) {
                out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
                z.next_out = buffer;
                z.avail_out = sizeof buffer;
            }
        } while (z.avail_in > 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    return out.size();
}

// libdeflate on the whole image at once, into room of the bound's size.
size_t compress_by_libdeflate(const std::vector<uint8_t>& stream, int level,
                              std::vector<uint8_t>& room, std::string& out) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    size_t bound = libdeflate_zlib_compress_bound(compressor, stream.size());
    if (room.size() < bound) room.resize(bound);
    size_t n = libdeflate_zlib_compress(compressor, stream.data(), stream.size(), room.data(),
                                        room.size());
    libdeflate_free_compressor(compressor);
    out.assign(reinterpret_cast<char*>(room.data()), n);
    return n;
}

// libpng's output into memory.
void append_png_bytes(png_structp writer, png_bytep bytes, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<char*>(bytes), n);
}

// A whole PNG by libpng at its defaults (zlib 6, the None filter for a
// palette image), as the encoder made them before.
size_t write_by_libpng(const Picture& picture, const std::vector<uint8_t>& packed,
                       std::string& out) {
    out.clear();
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    if (setjmp(png_jmpbuf(writer)) == 0) { // NOLINT(cert-err52-cpp)
        png_set_write_fn(writer, &out, append_png_bytes, nullptr);
        png_set_IHDR(writer, info, static_cast<png_uint_32>(picture.width),
                     static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[16];
        for (size_t i = 0; i < 16; ++i)
            palette[i] = png_color{picture.colours.palette[i].red, picture.colours.palette[i].green,
                                   picture.colours.palette[i].blue};
        png_set_PLTE(writer, info, palette, 16);
        png_write_info(writer, info);
        size_t row_bytes = picture.width / 2;
        for (size_t y = 0; y < picture.height; ++y)
            png_write_row(writer, &packed[y * row_bytes]);
        png_write_end(writer, nullptr);
    }
    png_destroy_write_struct(&writer, &info);
    return out.size();
}

// The room a way works in, kept from picture to picture as an encoder in a
// batch would keep it: the packed rows, the filtered rows, the bytes made.
struct Scratch {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> room; // libdeflate's output
    std::string out;
};

// One way of making the images: its name, and what makes one image's bytes
// (left in the scratch's `out`, or its packed rows, for the check) and gives
// their number.
using MakeImage = std::function<size_t(const Picture&, Scratch&)>;
struct Way {
    std::string name;
    MakeImage make;
    std::vector<double> round_seconds;
    size_t bytes = 0;
    bool whole_png = false; // `out` is a whole PNG, else a zlib stream (the chunks added)
};

// Adds a way to the list.
void add_way(std::vector<Way>& ways, const std::string& name, MakeImage make,
             bool whole_png = false) {
    Way way;
    way.name = name;
    way.make = std::move(make);
    way.whole_png = whole_png;
    ways.push_back(std::move(way));
}

// The CPU time of this process, in seconds.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The rows that a zlib stream of an image holds, filters undone, against the picture's.
bool holds_the_pixels(const std::string& zlib_stream, const Picture& picture) {
    size_t row_bytes = picture.width / 2;
    std::vector<uint8_t> stream((row_bytes + 1) * picture.height);
    uLongf length = stream.size();
    if (uncompress(stream.data(), &length, reinterpret_cast<const Bytef*>(zlib_stream.data()),
                   zlib_stream.size()) != Z_OK ||
        length != stream.size())
        return false;
    std::vector<uint8_t> row(row_bytes);
    std::vector<uint8_t> above(row_bytes);
    for (size_t y = 0; y < picture.height; ++y) {
        const uint8_t* line = &stream[y * (row_bytes + 1)];
        for (size_t i = 0; i < row_bytes; ++i)
            row[i] = line[0] == 2 ? static_cast<uint8_t>(line[1 + i] + above[i]) : line[1 + i];
        if (line[0] != 0 && line[0] != 2) return false;
        for (size_t i = 0; i < row_bytes; ++i)
            if (row[i] != (picture.indexes[y * picture.width + 2 * i] << 4 |
                           picture.indexes[y * picture.width + 2 * i + 1]))
                return false;
        above = row;
    }
    return true;
}

// The zlib stream of a whole PNG: its IDAT chunks' data.
std::string take_idat(const std::string& png) {
    std::string data;
    for (size_t at = 8; at + 12 <= png.size();) {
        size_t length = static_cast<size_t>(
            static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
            static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
        if (png.compare(at + 4, 4, "IDAT") == 0) data.append(png, at + 8, length);
        at += 12 + length;
    }
    return data;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-r") == 0) {
        rounds = std::atoi(argv[2]);
        first = 3;
    }
    std::vector<Picture> pictures;
    size_t raw_bytes = 0;
    size_t largest_raw = 0;
    for (int i = first; i < argc; ++i) {
        Picture picture;
        picture.name = argv[i];
        if (!read_indexes(argv[i], picture) || !read_cells(picture)) {
            std::fprintf(stderr, "png_choices: %s is not an image of 8 x 16 VGA glyphs\n", argv[i]);
            return 2;
        }
        raw_bytes += picture.height * (picture.width / 2 + 1);
        largest_raw = std::max(largest_raw, picture.height * (picture.width / 2 + 1));
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: png_choices [-r ROUNDS] IMAGE.png...\n");
        return 2;
    }

    std::vector<Way> ways;
    // The packing alone: the rows of each picture, no image.
    add_way(ways, "packing: a byte a pixel, then two a byte (before)",
            [](const Picture& p, Scratch& scratch) {
                pack_by_bytes(p, scratch.packed);
                return size_t{0};
            });
    add_way(ways, "packing: by tables", [](const Picture& p, Scratch& scratch) {
        pack_by_tables(p, scratch.packed);
        return size_t{0};
    });
    add_way(
        ways, "before: byte packing, libpng, zlib 6, None",
        [](const Picture& p, Scratch& scratch) {
            pack_by_bytes(p, scratch.packed);
            return write_by_libpng(p, scratch.packed, scratch.out);
        },
        true);
    add_way(
        ways, "table packing, libpng, zlib 6, None",
        [](const Picture& p, Scratch& scratch) {
            pack_by_tables(p, scratch.packed);
            return write_by_libpng(p, scratch.packed, scratch.out);
        },
        true);
    const struct {
        const char* name;
        Filter filter;
    } filters[] = {{"None", Filter::NONE}, {"Up", Filter::UP}, {"per row", Filter::PER_ROW}};
    // Each compressor after the table packing and a filter.
    auto add_compressor = [&](const std::string& name, Filter filter,
                              std::function<size_t(Scratch&, size_t)> compress) {
        add_way(ways, name, [filter, compress](const Picture& p, Scratch& scratch) {
            pack_by_tables(p, scratch.packed);
            filter_rows(scratch.packed, p.width / 2, filter, scratch.stream);
            return compress(scratch, p.width / 2) + PNG_CONTAINER_BYTES;
        });
    };
    for (int level : {3, 4, 5, 6, 9})
        add_compressor("zlib " + std::to_string(level) + " streaming, None", Filter::NONE,
                       [level](Scratch& s, size_t row_bytes) {
                           return compress_by_zlib(s.stream, row_bytes, level, s.out);
                       });
    // zlib 6 with its search tuned (good/lazy/nice/chain; a larger hash
    // with memLevel 9): none is faster at the same bytes.
    {
        const struct {
            const char* name;
            int level;
            ZlibTune tune;
        } tunes[] = {
            {"zlib 6 memLevel 9", 6, {0, 0, 0, 0, 9}},
            {"zlib 6 tuned 8/16/258/128", 6, {8, 16, 258, 128, 8}},
            {"zlib 6 tuned 8/16/258/64", 6, {8, 16, 258, 64, 8}},
            {"zlib 6 tuned 8/16/258/32", 6, {8, 16, 258, 32, 8}},
            {"zlib 6 tuned 32/64/258/64", 6, {32, 64, 258, 64, 8}},
            {"zlib 6 tuned 32/128/258/256 mem 9", 6, {32, 128, 258, 256, 9}},
            {"zlib 9 tuned 32/258/258/64", 9, {32, 258, 258, 64, 8}},
        };
        for (const auto& t : tunes)
            add_compressor(std::string(t.name) + ", None", Filter::NONE,
                           [t](Scratch& s, size_t row_bytes) {
                               return compress_by_zlib(s.stream, row_bytes, t.level, s.out, t.tune);
                           });
    }
    for (int level : {1, 3, 5, 6, 7, 8, 9, 10})
        add_compressor("libdeflate " + std::to_string(level) + " whole, None", Filter::NONE,
                       [level](Scratch& s, size_t) {
                           return compress_by_libdeflate(s.stream, level, s.room, s.out);
                       });
    for (const auto& f : filters) {
        if (f.filter == Filter::NONE) continue;
        add_compressor(std::string("zlib 6 streaming, ") + f.name, f.filter,
                       [](Scratch& s, size_t row_bytes) {
                           return compress_by_zlib(s.stream, row_bytes, 6, s.out);
                       });
        for (int level : {6, 9})
            add_compressor("libdeflate " + std::to_string(level) + " whole, " + f.name, f.filter,
                           [level](Scratch& s, size_t) {
                               return compress_by_libdeflate(s.stream, level, s.room, s.out);
                           });
    }
    // The program's own path, its rows held whole (every picture of the
    // corpus fits the bound) or streamed as a picture past the bound is.
    const struct {
        const char* name;
        PngCompression compression;
        size_t most_whole_bytes;
    } programs[] = {
        {"the program: encode_png", PngCompression::SMALL, MOST_WHOLE_PNG_BYTES},
        {"the program: encode_png --fast", PngCompression::FAST, MOST_WHOLE_PNG_BYTES},
        {"the program: encode_png streamed", PngCompression::SMALL, 0},
        {"the program: encode_png streamed, --fast", PngCompression::FAST, 0},
    };
    for (const auto& program : programs)
        add_way(
            ways, program.name,
            [program](const Picture& p, Scratch& scratch) {
                ScreenView view{const_cast<uint8_t*>(p.cells.data()), p.rows, p.columns, nullptr};
                encode_png(view, p.rows, p.colours, scratch.out, GlyphFont{}, PictureFace{},
                           program.compression, program.most_whole_bytes);
                return scratch.out.size();
            },
            true);
    // The check, once: every way gives the pictures' pixels.
    for (Way& way : ways) {
        for (const Picture& picture : pictures) {
            Scratch scratch;
            way.bytes += way.make(picture, scratch);
            bool same = true;
            if (way.name.rfind("packing", 0) == 0) {
                const std::vector<uint8_t>& packed = scratch.packed;
                same = packed.size() == picture.indexes.size() / 2;
                for (size_t i = 0; same && i < packed.size(); ++i)
                    same = packed[i] == (picture.indexes[2 * i] << 4 | picture.indexes[2 * i + 1]);
            } else {
                same =
                    holds_the_pixels(way.whole_png ? take_idat(scratch.out) : scratch.out, picture);
            }
            if (!same) {
                std::fprintf(stderr, "png_choices: %s gives other pixels for %s\n",
                             way.name.c_str(), picture.name.c_str());
                return 1;
            }
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < ways.size(); ++i) {
            Way& way = ways[(i + static_cast<size_t>(round)) % ways.size()];
            Scratch scratch;
            double start = cpu_seconds();
            for (const Picture& picture : pictures)
                way.make(picture, scratch);
            way.round_seconds.push_back(cpu_seconds() - start);
        }
    }

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 != 0 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const Way& before = ways[2];
    double before_ms = median(before.round_seconds) * 1e3;
    std::printf(
        "%zu pictures, %zu bytes of pixel rows (the largest %zu), %d rounds; CPU of a round, "
        "median\n",
        pictures.size(), raw_bytes, largest_raw, rounds);
    std::printf("%-48s %9s %7s %11s %7s\n", "way", "CPU ms", "/before", "PNG bytes", "/before");
    for (const Way& way : ways) {
        double ms = median(way.round_seconds) * 1e3;
        if (way.bytes == 0)
            std::printf("%-48s %9.2f %7.3f %11s %7s\n", way.name.c_str(), ms, ms / before_ms, "",
                        "");
        else
            std::printf("%-48s %9.2f %7.3f %11zu %7.4f\n", way.name.c_str(), ms, ms / before_ms,
                        way.bytes,
                        static_cast<double>(way.bytes) / static_cast<double>(before.bytes));
    }
    return 0;
}
