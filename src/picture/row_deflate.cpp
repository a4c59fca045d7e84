// A zlib stream for pixel rows that repeat: matches at the caller's
// distances or along a short hash chain, coded block by block with Huffman
// codes of the block's own (or the fixed codes, when they cost fewer bits).
#include "picture/row_deflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>

namespace {

constexpr size_t WINDOW_BYTES = 32768; // the farthest a match may reach back
constexpr size_t MIN_MATCH = 3;
constexpr size_t MAX_MATCH = 258;
constexpr size_t FAR_FOR_THREE = 4096; // a match of three bytes reaches back no farther
constexpr uint32_t PLACE_MASK = WINDOW_BYTES - 1;
constexpr size_t HASH_BITS = 14;
// The bytes whose hash a place is remembered by on the chains: eight, so that
// the places on a chain mostly start matches of eight bytes or more (four
// bytes of one background, or of a shade, are everywhere in these images and
// would fill the chains with short matches). Shorter matches are looked for
// at the last place of the same four bytes alone.
constexpr size_t HASHED_BYTES = 8;
constexpr size_t SHORT_HASHED_BYTES = 4;
constexpr size_t BLOCK_SYMBOLS = 16384; // literals and matches of one block at most
constexpr size_t LITLEN_SYMBOLS = 286;
constexpr size_t DISTANCE_SYMBOLS = 30;
constexpr size_t CODE_LENGTH_SYMBOLS = 19;
constexpr size_t END_OF_BLOCK = 256;
constexpr size_t MOST_CODE_BITS = 15;
constexpr size_t MOST_CODE_LENGTH_BITS = 7;
// A symbol of a block: bits 0-8 its literal/length symbol; for a match (a
// length symbol, 257 or more) bits 9-13 the length's extra bits, 14-18 the
// distance's symbol and 19-31 the distance's extra bits.
constexpr uint32_t SYMBOL_MASK = 0x1FF;
constexpr int LENGTH_EXTRA_SHIFT = 9;
constexpr int DISTANCE_SHIFT = 14;
constexpr int DISTANCE_EXTRA_SHIFT = 19;

// The order in which a dynamic block's header gives the code-length code.
constexpr uint8_t CODE_LENGTH_ORDER[CODE_LENGTH_SYMBOLS] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// A length or distance as its symbol and the extra bits after it.
struct CodedValue {
    uint32_t symbol;
    uint32_t extra_bits;
    uint32_t extra;
};

// The symbol (257-285) and extra bits of a match length of 3 to 258.
CodedValue code_length(size_t length) {
    if (length == MAX_MATCH) return {285, 0, 0};
    auto x = static_cast<uint32_t>(length - MIN_MATCH);
    if (x < 8) return {257 + x, 0, 0};
    uint32_t top = 31 - static_cast<uint32_t>(__builtin_clz(x)); // 3 to 7
    uint32_t extra_bits = top - 2;
    return {257 + 4 * (top - 1) + ((x >> extra_bits) & 3), extra_bits,
            x & ((1U << extra_bits) - 1)};
}

// The symbol (0-29) and extra bits of a distance of 1 to 32768.
CodedValue code_distance(size_t distance) {
    auto x = static_cast<uint32_t>(distance - 1);
    if (x < 4) return {x, 0, 0};
    uint32_t top = 31 - static_cast<uint32_t>(__builtin_clz(x)); // 2 to 14
    uint32_t extra_bits = top - 1;
    return {2 * top + ((x >> extra_bits) & 1), extra_bits, x & ((1U << extra_bits) - 1)};
}

// Appends bits to the stream, the first in the lowest bit.
void put_bits(RowDeflate& stream, uint32_t value, size_t count) {
    stream.bits |= static_cast<uint64_t>(value) << stream.bit_count;
    stream.bit_count += count;
    if (stream.bit_count >= 32) {
        char bytes[4];
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(stream.bits >> (8 * i));
        stream.out->append(bytes, 4);
        stream.bits >>= 32;
        stream.bit_count -= 32;
    }
}

// Appends what bits are left, the last byte filled with zeros.
void flush_bits(RowDeflate& stream) {
    while (stream.bit_count > 0) {
        stream.out->push_back(static_cast<char>(stream.bits));
        stream.bits >>= 8;
        stream.bit_count = stream.bit_count > 8 ? stream.bit_count - 8 : 0;
    }
    stream.bits = 0;
}

// The code lengths (at most `most_bits`) of a Huffman code for symbols of
// these counts; a symbol of count 0 gets none. At least two symbols get a
// code, so that the code is complete.
void make_code_lengths(const uint32_t* counts, size_t symbols, size_t most_bits, uint8_t* lengths) {
    struct Leaf {
        uint32_t count;
        uint32_t symbol;
    };
    std::array<Leaf, LITLEN_SYMBOLS> leaves{};
    size_t used = 0;
    std::fill(lengths, lengths + symbols, 0);
    for (size_t s = 0; s < symbols; ++s)
        if (counts[s] != 0) leaves[used++] = Leaf{counts[s], static_cast<uint32_t>(s)};
    if (used < 2) {
        // One symbol, or none: two codes of one bit, the second unused.
        size_t first = used == 1 ? leaves[0].symbol : 0;
        lengths[first] = 1;
        lengths[first == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(used),
              [](const Leaf& a, const Leaf& b) {
                  return a.count != b.count ? a.count < b.count : a.symbol < b.symbol;
              });
    // Huffman's tree by two queues: the leaves in order, and the joined nodes
    // in the order they are made (which is also the order of their weights).
    std::array<uint64_t, 2 * LITLEN_SYMBOLS> weight{};
    std::array<uint16_t, 2 * LITLEN_SYMBOLS> parent{};
    for (size_t i = 0; i < used; ++i)
        weight[i] = leaves[i].count;
    size_t next_leaf = 0;
    size_t next_joined = used;
    size_t made = used;
    auto take_lightest = [&]() {
        if (next_leaf < used && (next_joined == made || weight[next_leaf] <= weight[next_joined]))
            return next_leaf++;
        return next_joined++;
    };
    for (; made < 2 * used - 1; ++made) {
        size_t a = take_lightest();
        size_t b = take_lightest();
        weight[made] = weight[a] + weight[b];
        parent[a] = static_cast<uint16_t>(made);
        parent[b] = static_cast<uint16_t>(made);
    }
    // Depths from the root down (a parent comes after its children), then the
    // number of codes of each length, the longest cut to most_bits and the
    // code made whole again by lengthening shorter ones.
    std::array<uint8_t, 2 * LITLEN_SYMBOLS> depth{};
    std::array<uint32_t, 64> of_length{};
    for (size_t i = made - 1; i-- > 0;) {
        depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
        if (i < used) ++of_length[std::min<size_t>(depth[i], most_bits)];
    }
    uint64_t kraft = 0;
    for (size_t bits = 1; bits <= most_bits; ++bits)
        kraft += static_cast<uint64_t>(of_length[bits]) << (most_bits - bits);
    while (kraft > (1ULL << most_bits)) {
        --of_length[most_bits];
        for (size_t bits = most_bits - 1; bits > 0; --bits) {
            if (of_length[bits] != 0) {
                --of_length[bits];
                of_length[bits + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The shortest codes to the commonest symbols.
    size_t leaf = used;
    for (size_t bits = 1; bits <= most_bits; ++bits)
        for (uint32_t n = of_length[bits]; n > 0; --n)
            lengths[leaves[--leaf].symbol] = static_cast<uint8_t>(bits);
}

// The canonical codes of these code lengths, bit-reversed for writing.
void make_codes(const uint8_t* lengths, size_t symbols, uint16_t* codes) {
    std::array<uint16_t, MOST_CODE_BITS + 2> next{};
    std::array<uint16_t, MOST_CODE_BITS + 1> of_length{};
    for (size_t s = 0; s < symbols; ++s)
        ++of_length[lengths[s]];
    of_length[0] = 0;
    uint32_t code = 0;
    for (size_t bits = 1; bits <= MOST_CODE_BITS; ++bits) {
        code = (code + of_length[bits - 1]) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (size_t s = 0; s < symbols; ++s) {
        size_t bits = lengths[s];
        if (bits == 0) continue;
        uint32_t value = next[bits]++;
        uint32_t reversed = 0;
        for (size_t i = 0; i < bits; ++i)
            reversed |= ((value >> i) & 1U) << (bits - 1 - i);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// The code lengths of the fixed Huffman codes.
struct FixedCodes {
    uint8_t litlen_lengths[288];
    uint8_t distance_lengths[DISTANCE_SYMBOLS];
};
constexpr FixedCodes make_fixed_codes() {
    FixedCodes fixed{};
    for (size_t s = 0; s < 288; ++s)
        fixed.litlen_lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (unsigned char& bits : fixed.distance_lengths)
        bits = 5;
    return fixed;
}
constexpr FixedCodes FIXED_CODES = make_fixed_codes();

// One symbol of the code-length code and the value of its extra bits.
struct LengthSymbol {
    uint8_t symbol;
    uint8_t extra;
};

// The code lengths of both codes as the code-length code's symbols: runs of
// zeros as 17 and 18, repeats of a length as 16.
size_t run_length_code(const uint8_t* lengths, size_t n, LengthSymbol* out) {
    size_t written = 0;
    for (size_t i = 0; i < n;) {
        uint8_t value = lengths[i];
        size_t run = 1;
        while (i + run < n && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            while (run >= 11) {
                size_t take = std::min<size_t>(run, 138);
                out[written++] = {18, static_cast<uint8_t>(take - 11)};
                run -= take;
            }
            if (run >= 3) {
                out[written++] = {17, static_cast<uint8_t>(run - 3)};
                run = 0;
            }
        } else {
            out[written++] = {value, 0};
            --run;
            while (run >= 3) {
                size_t take = std::min<size_t>(run, 6);
                out[written++] = {16, static_cast<uint8_t>(take - 3)};
                run -= take;
            }
        }
        for (; run > 0; --run)
            out[written++] = {value, 0};
    }
    return written;
}

// The bits that the block's symbols take in codes of these lengths, their
// extra bits left out (the same in every code).
uint64_t count_symbol_bits(const RowDeflate& stream, const uint8_t* litlen_lengths,
                           const uint8_t* distance_lengths) {
    uint64_t bits = 0;
    for (size_t s = 0; s < LITLEN_SYMBOLS; ++s)
        bits += static_cast<uint64_t>(stream.litlen_counts[s]) * litlen_lengths[s];
    for (size_t s = 0; s < DISTANCE_SYMBOLS; ++s)
        bits += static_cast<uint64_t>(stream.distance_counts[s]) * distance_lengths[s];
    return bits;
}

// The extra bits of each length symbol (less 257) and each distance symbol.
constexpr uint8_t LENGTH_EXTRA_BITS[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t DISTANCE_EXTRA_BITS[DISTANCE_SYMBOLS] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                           4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                           9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Writes the block's symbols in these codes, then the end of the block.
void put_symbols(RowDeflate& stream, const uint8_t* litlen_lengths, const uint16_t* litlen_codes,
                 const uint8_t* distance_lengths, const uint16_t* distance_codes) {
    for (uint32_t symbol : stream.symbols) {
        uint32_t litlen = symbol & SYMBOL_MASK;
        put_bits(stream, litlen_codes[litlen], litlen_lengths[litlen]);
        if (litlen <= END_OF_BLOCK) continue;
        put_bits(stream, (symbol >> LENGTH_EXTRA_SHIFT) & 0x1F, LENGTH_EXTRA_BITS[litlen - 257]);
        uint32_t distance = (symbol >> DISTANCE_SHIFT) & 0x1F;
        put_bits(stream, distance_codes[distance], distance_lengths[distance]);
        put_bits(stream, symbol >> DISTANCE_EXTRA_SHIFT, DISTANCE_EXTRA_BITS[distance]);
    }
    put_bits(stream, litlen_codes[END_OF_BLOCK], litlen_lengths[END_OF_BLOCK]);
}

// Codes the block's symbols, in its own Huffman codes or the fixed ones,
// whichever takes fewer bits, and begins the next block.
void put_block(RowDeflate& stream, bool last) {
    ++stream.litlen_counts[END_OF_BLOCK];
    uint8_t litlen_lengths[LITLEN_SYMBOLS];
    uint8_t distance_lengths[DISTANCE_SYMBOLS];
    make_code_lengths(stream.litlen_counts.data(), LITLEN_SYMBOLS, MOST_CODE_BITS, litlen_lengths);
    make_code_lengths(stream.distance_counts.data(), DISTANCE_SYMBOLS, MOST_CODE_BITS,
                      distance_lengths);
    size_t litlen_used = LITLEN_SYMBOLS;
    while (litlen_used > 257 && litlen_lengths[litlen_used - 1] == 0)
        --litlen_used;
    size_t distance_used = DISTANCE_SYMBOLS;
    while (distance_used > 1 && distance_lengths[distance_used - 1] == 0)
        --distance_used;
    uint8_t all_lengths[LITLEN_SYMBOLS + DISTANCE_SYMBOLS];
    std::copy(litlen_lengths, litlen_lengths + litlen_used, all_lengths);
    std::copy(distance_lengths, distance_lengths + distance_used, all_lengths + litlen_used);
    LengthSymbol header[LITLEN_SYMBOLS + DISTANCE_SYMBOLS];
    size_t header_symbols = run_length_code(all_lengths, litlen_used + distance_used, header);
    uint32_t length_counts[CODE_LENGTH_SYMBOLS] = {};
    for (size_t i = 0; i < header_symbols; ++i)
        ++length_counts[header[i].symbol];
    uint8_t length_lengths[CODE_LENGTH_SYMBOLS];
    make_code_lengths(length_counts, CODE_LENGTH_SYMBOLS, MOST_CODE_LENGTH_BITS, length_lengths);
    size_t order_used = CODE_LENGTH_SYMBOLS;
    while (order_used > 4 && length_lengths[CODE_LENGTH_ORDER[order_used - 1]] == 0)
        --order_used;

    uint64_t dynamic_bits = 5 + 5 + 4 + 3 * order_used;
    for (size_t s = 0; s < CODE_LENGTH_SYMBOLS; ++s)
        dynamic_bits +=
            static_cast<uint64_t>(length_counts[s]) * (length_lengths[s] + (s == 16   ? 2
                                                                            : s == 17 ? 3
                                                                            : s == 18 ? 7
                                                                                      : 0));
    dynamic_bits += count_symbol_bits(stream, litlen_lengths, distance_lengths);
    uint64_t fixed_bits =
        count_symbol_bits(stream, FIXED_CODES.litlen_lengths, FIXED_CODES.distance_lengths);

    uint16_t litlen_codes[288];
    uint16_t distance_codes[DISTANCE_SYMBOLS];
    put_bits(stream, last ? 1 : 0, 1);
    if (fixed_bits <= dynamic_bits) {
        put_bits(stream, 1, 2);
        make_codes(FIXED_CODES.litlen_lengths, 288, litlen_codes);
        make_codes(FIXED_CODES.distance_lengths, DISTANCE_SYMBOLS, distance_codes);
        put_symbols(stream, FIXED_CODES.litlen_lengths, litlen_codes, FIXED_CODES.distance_lengths,
                    distance_codes);
    } else {
        put_bits(stream, 2, 2);
        put_bits(stream, static_cast<uint32_t>(litlen_used - 257), 5);
        put_bits(stream, static_cast<uint32_t>(distance_used - 1), 5);
        put_bits(stream, static_cast<uint32_t>(order_used - 4), 4);
        for (size_t i = 0; i < order_used; ++i)
            put_bits(stream, length_lengths[CODE_LENGTH_ORDER[i]], 3);
        uint16_t length_codes[CODE_LENGTH_SYMBOLS];
        make_codes(length_lengths, CODE_LENGTH_SYMBOLS, length_codes);
        for (size_t i = 0; i < header_symbols; ++i) {
            uint8_t symbol = header[i].symbol;
            put_bits(stream, length_codes[symbol], length_lengths[symbol]);
            if (symbol >= 16)
                put_bits(stream, header[i].extra, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
        }
        make_codes(litlen_lengths, LITLEN_SYMBOLS, litlen_codes);
        make_codes(distance_lengths, DISTANCE_SYMBOLS, distance_codes);
        put_symbols(stream, litlen_lengths, litlen_codes, distance_lengths, distance_codes);
    }
    stream.symbols.clear();
    std::fill(stream.litlen_counts.begin(), stream.litlen_counts.end(), 0);
    std::fill(stream.distance_counts.begin(), stream.distance_counts.end(), 0);
}

// How many bytes at `a` and at `b` (before it) are the same, at most `most`.
[[gnu::always_inline]] inline size_t measure_match(const uint8_t* a, const uint8_t* b,
                                                   size_t most) {
    size_t n = 0;
    while (n + 8 <= most) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
        n += 8;
    }
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

// The hash of the eight bytes at `at`.
size_t hash_bytes(const uint8_t* at) {
    uint64_t x = 0;
    std::memcpy(&x, at, HASHED_BYTES);
    return static_cast<size_t>((x * 0x9E3779B97F4A7C15ULL) >> (64 - HASH_BITS));
}

// The hash of the four bytes at `at`.
size_t hash_short_bytes(const uint8_t* at) {
    uint32_t x = 0;
    std::memcpy(&x, at, SHORT_HASHED_BYTES);
    return (x * 2654435761U) >> (32 - HASH_BITS);
}

// Remembers the place of the window's byte `at` under the hash of the bytes
// there, when they are all in the window.
void remember_place(RowDeflate& stream, size_t at) {
    if (at + HASHED_BYTES > stream.window_filled) return;
    const uint8_t* bytes = stream.window.get() + at;
    size_t hash = hash_bytes(bytes);
    uint32_t place = stream.window_start + static_cast<uint32_t>(at);
    stream.older[place & PLACE_MASK] = stream.heads[hash];
    stream.heads[hash] = place + 1;
    stream.short_heads[hash_short_bytes(bytes)] = place + 1;
}

// A match: its length (0 for none) and distance.
struct Match {
    size_t length = 0;
    size_t distance = 0;
};

// The longest match for the window's byte `at`: at the named distances
// first, then, unless one of them is good enough, along the hash chain (of
// places already remembered, `at` not among them).
Match find_match(const RowDeflate& stream, size_t at) {
    const uint8_t* bytes = stream.window.get();
    const uint8_t* here = bytes + at;
    size_t most = std::min(MAX_MATCH, stream.window_filled - at);
    Match best;
    for (size_t distance : stream.distances) {
        if (distance == 0) break;
        if (distance > at) continue;
        size_t length = measure_match(here, here - distance, most);
        if (length > best.length) {
            best = Match{length, distance};
            if (length == most) return best;
        }
    }
    if (best.length >= stream.effort.good_length || best.length == most || most < HASHED_BYTES)
        return best;
    uint32_t place = stream.window_start + static_cast<uint32_t>(at);
    uint32_t seen = stream.heads[hash_bytes(here)];
    size_t last_distance = 0;
    for (size_t tries = stream.effort.chain_places; tries > 0 && seen != 0; --tries) {
        uint32_t candidate = seen - 1;
        size_t distance = place - candidate; // modulo 2^32
        // Beyond the window, or a place older than the one before it (a
        // chain that the window has outrun).
        if (distance >= WINDOW_BYTES || distance > at || distance <= last_distance) break;
        if (here[best.length] == (here - distance)[best.length]) {
            size_t length = measure_match(here, here - distance, most);
            if (length > best.length) {
                best = Match{length, distance};
                if (length == most) break;
            }
        }
        last_distance = distance;
        seen = stream.older[candidate & PLACE_MASK];
    }
    // Shorter than the chain's bytes: the last place of the same four.
    if (best.length < HASHED_BYTES && stream.effort.chain_places > 0) {
        uint32_t short_seen = stream.short_heads[hash_short_bytes(here)];
        size_t distance = place - (short_seen - 1); // modulo 2^32
        if (short_seen != 0 && distance < WINDOW_BYTES && distance <= at) {
            size_t length = measure_match(here, here - distance, most);
            if (length > best.length) best = Match{length, distance};
        }
    }
    return best;
}

// Adds a symbol to the block, and codes the block when it is full.
void add_symbol(RowDeflate& stream, uint32_t symbol, uint32_t distance_symbol, bool match) {
    stream.symbols.push_back(symbol);
    ++stream.litlen_counts[symbol & SYMBOL_MASK];
    if (match) ++stream.distance_counts[distance_symbol];
    if (stream.symbols.size() >= BLOCK_SYMBOLS) put_block(stream, false);
}

// Adds a literal byte.
void add_literal(RowDeflate& stream, uint8_t byte) {
    add_symbol(stream, byte, 0, false);
}

// Adds a match.
void add_match(RowDeflate& stream, const Match& match) {
    CodedValue length = code_length(match.length);
    CodedValue distance = code_distance(match.distance);
    add_symbol(stream,
               length.symbol | length.extra << LENGTH_EXTRA_SHIFT |
                   distance.symbol << DISTANCE_SHIFT | distance.extra << DISTANCE_EXTRA_SHIFT,
               distance.symbol, true);
}

// Codes the window's bytes from `coded` up to `limit` (a match may run on to
// the end of what the window holds): each byte a literal or the start of the
// longest match, unless a short match is beaten by one at the next byte.
void code_window(RowDeflate& stream, size_t limit) {
    const RowDeflateEffort& effort = stream.effort;
    size_t at = stream.coded;
    Match match;
    bool found = false; // `match` is that of `at`, found before
    while (at < limit) {
        if (!found) match = find_match(stream, at);
        found = false;
        remember_place(stream, at);
        if (match.length >= MIN_MATCH && match.length < effort.lazy_below && at + 1 < limit) {
            Match next = find_match(stream, at + 1);
            if (next.length > match.length) {
                add_literal(stream, stream.window[at]);
                ++at;
                match = next;
                found = true;
                continue;
            }
        }
        // Three bytes from far back cost about what their literals cost.
        if (match.length == MIN_MATCH && match.distance > FAR_FOR_THREE) match.length = 0;
        if (match.length >= MIN_MATCH) {
            add_match(stream, match);
            if (match.length < effort.insert_below)
                for (size_t inside = 1; inside < match.length; ++inside)
                    remember_place(stream, at + inside);
            at += match.length;
        } else {
            add_literal(stream, stream.window[at]);
            ++at;
        }
    }
    stream.coded = at;
}

} // namespace

void begin_row_deflate(RowDeflate& stream, std::string& out, size_t row_bytes,
                       const size_t (&distances)[ROW_DEFLATE_DISTANCES],
                       const RowDeflateEffort& effort) {
    stream.out = &out;
    stream.effort = effort;
    // The nearest first: of matches as long, the nearer costs fewer extra bits.
    size_t kept = 0;
    for (size_t distance : distances)
        if (distance != 0 && distance <= WINDOW_BYTES) stream.distances[kept++] = distance;
    std::sort(stream.distances, stream.distances + kept);
    for (; kept < ROW_DEFLATE_DISTANCES; ++kept)
        stream.distances[kept] = 0;
    // Neither is set to zeros: no byte of either is read before it is written.
    stream.window_bytes = 2 * WINDOW_BYTES + MAX_MATCH + row_bytes;
    stream.window.reset(new uint8_t[stream.window_bytes]);
    stream.window_filled = 0;
    stream.coded = 0;
    stream.window_start = 0;
    stream.heads.assign(size_t{1} << HASH_BITS, 0);
    stream.short_heads.assign(size_t{1} << HASH_BITS, 0);
    stream.older.reset(new uint32_t[WINDOW_BYTES]);
    stream.symbols.clear();
    stream.symbols.reserve(BLOCK_SYMBOLS);
    stream.litlen_counts.assign(LITLEN_SYMBOLS, 0);
    stream.distance_counts.assign(DISTANCE_SYMBOLS, 0);
    stream.bits = 0;
    stream.bit_count = 0;
    stream.adler = 1;
    // The zlib header: deflate with a 32 KiB window, no dictionary.
    out.push_back(static_cast<char>(0x78));
    out.push_back(static_cast<char>(0x5E));
}

void add_row_deflate(RowDeflate& stream, const uint8_t* bytes, size_t n) {
    if (stream.window_filled + n > stream.window_bytes) {
        // Keep the last 32 KiB that were coded, and what was not.
        size_t drop = stream.coded - WINDOW_BYTES;
        std::memmove(stream.window.get(), stream.window.get() + drop, stream.window_filled - drop);
        stream.window_filled -= drop;
        stream.coded -= drop;
        stream.window_start += static_cast<uint32_t>(drop);
    }
    std::memcpy(stream.window.get() + stream.window_filled, bytes, n);
    stream.window_filled += n;
    stream.adler = libdeflate_adler32(stream.adler, bytes, n);
    if (stream.window_filled > MAX_MATCH) code_window(stream, stream.window_filled - MAX_MATCH);
}

void end_row_deflate(RowDeflate& stream) {
    code_window(stream, stream.window_filled);
    put_block(stream, true);
    flush_bits(stream);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.out->push_back(static_cast<char>(stream.adler >> shift));
}
