// The encoder of repeating pixel rows: whatever bytes it is given, in rows
// of whatever length, with whatever distances and effort, its stream is one
// that zlib inflates back to them (header, blocks and Adler-32), across many
// blocks and many slides of its window; and rows that repeat cost it little.
#include "picture/row_deflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The bytes that zlib inflates a stream to; `inflated` false when it refuses
// the stream.
std::vector<uint8_t> inflate_stream(const std::string& stream, size_t expected, bool& inflated) {
    std::vector<uint8_t> bytes(expected + 1);
    uLongf length = bytes.size();
    inflated = uncompress(bytes.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                          stream.size()) == Z_OK;
    bytes.resize(length);
    return bytes;
}

// Compresses bytes in rows of `row_bytes` (the last row shorter when they
// do not fill it), after a prefix already in the output.
std::string deflate_rows(const std::vector<uint8_t>& bytes, size_t row_bytes,
                         const size_t (&distances)[ROW_DEFLATE_DISTANCES],
                         const RowDeflateEffort& effort, const std::string& prefix = "") {
    std::string out = prefix;
    RowDeflate stream;
    begin_row_deflate(stream, out, row_bytes, distances, effort);
    for (size_t at = 0; at < bytes.size(); at += row_bytes)
        add_row_deflate(stream, bytes.data() + at, std::min(row_bytes, bytes.size() - at));
    end_row_deflate(stream);
    return out;
}

// Rows like an image's: each row of `row_bytes` copies the row above, the
// row two above or the row `cells_back` rows above, or is new, in runs; and
// inside a new row, runs of a cell's four bytes and of random bytes.
std::vector<uint8_t> make_image_rows(size_t row_bytes, size_t rows, size_t cells_back,
                                     unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    for (size_t row = 0; row < rows; ++row) {
        size_t kind = random() % 4;
        size_t back = kind == 0 ? 1 : kind == 1 ? 2 : kind == 2 ? cells_back : 0;
        for (size_t at = 0; at < row_bytes; ++at) {
            if (back != 0 && row >= back && random() % 50 != 0) {
                bytes.push_back(bytes[bytes.size() - back * row_bytes]);
            } else if (at >= 4 && random() % 3 != 0) {
                bytes.push_back(bytes[bytes.size() - 4]);
            } else {
                bytes.push_back(static_cast<uint8_t>(random()));
            }
        }
    }
    return bytes;
}

TEST(RowDeflate, EveryStreamInflatesToTheBytesItWasGiven) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(100000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    const size_t row = 321;
    const size_t image_distances[ROW_DEFLATE_DISTANCES] = {row, 2 * row, 4, 16 * row, 1, 0};
    const size_t no_distances[ROW_DEFLATE_DISTANCES] = {};
    const size_t far_distances[ROW_DEFLATE_DISTANCES] = {40000, 32768, 32769, 0, 7, 9};
    const RowDeflateEffort usual;
    const RowDeflateEffort least{0, 0, 0, 0};
    const RowDeflateEffort most{128, 258, 258, 258};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t row_bytes;
        const size_t (&distances)[ROW_DEFLATE_DISTANCES];
        RowDeflateEffort effort;
    } cases[] = {
        {"nothing", {}, row, image_distances, usual},
        {"one byte", {0x42}, row, image_distances, usual},
        {"a row of one colour", std::vector<uint8_t>(row, 0x11), row, image_distances, usual},
        {"random bytes: literals in many blocks", noise, row, image_distances, usual},
        {"random bytes, no distances, the least effort", noise, 1000, no_distances, least},
        {"image rows over many windows", make_image_rows(row, 4000, 16, 1), row, image_distances,
         usual},
        {"image rows, the least effort", make_image_rows(row, 1000, 16, 2), row, image_distances,
         least},
        {"image rows, the most effort", make_image_rows(row, 1000, 16, 3), row, image_distances,
         most},
        {"image rows, distances beyond the window or unlike the rows",
         make_image_rows(row, 1000, 16, 4), row, far_distances, usual},
        {"wide rows (a scale of 4 and 9-dot cells), the cells far back",
         make_image_rows(1441, 600, 64, 5), 1441, image_distances, usual},
        {"rows of 7 bytes, shorter than a match", make_image_rows(7, 20000, 3, 6), 7,
         image_distances, usual},
        {"a long run of zeros, matches of 258 at distance 1", std::vector<uint8_t>(300000, 0), row,
         image_distances, usual},
    };
    for (const auto& c : cases) {
        std::string stream = deflate_rows(c.bytes, c.row_bytes, c.distances, c.effort);
        bool inflated = false;
        std::vector<uint8_t> back = inflate_stream(stream, c.bytes.size(), inflated);
        EXPECT_TRUE(inflated) << c.what;
        EXPECT_EQ(back.size(), c.bytes.size()) << c.what;
        EXPECT_TRUE(back == c.bytes) << c.what;
    }
}

TEST(RowDeflate, TheStreamFollowsWhatTheOutputHeldAndRepeatedRowsCostLittle) {
    std::mt19937 random(11);
    std::vector<uint8_t> row(321);
    for (uint8_t& byte : row)
        byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> rows;
    for (size_t copy = 0; copy < 1000; ++copy)
        rows.insert(rows.end(), row.begin(), row.end());
    const size_t distances[ROW_DEFLATE_DISTANCES] = {row.size(), 0, 0, 0, 0, 0};
    std::string out = deflate_rows(rows, row.size(), distances, RowDeflateEffort{}, "PREFIX");
    ASSERT_EQ(out.substr(0, 6), "PREFIX");
    bool inflated = false;
    EXPECT_TRUE(inflate_stream(out.substr(6), rows.size(), inflated) == rows);
    EXPECT_TRUE(inflated);
    // The first row as literals, then about two matches a row.
    EXPECT_LT(out.size(), 2 * row.size() + 1000 * 4) << out.size();
}

} // namespace
