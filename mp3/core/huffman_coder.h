// Huffman coding of the quantised spectrum: big-value pairs with one table per region and count1
// quadruples with table A or B. Bit counting works per table class, so that quantisation can
// price two or three candidate tables in one pass over a region.
#pragma once

#include <cstdint>

#include "mp3/core/bit_ring.h"

namespace mp3 {

struct HuffClass;

// Counts out one entry per candidate, in the order of the class record.
using HuffCountFunction = void (*)(const HuffClass& cls, const int32_t* pairs, int32_t pair_count,
                                   int32_t* counts);

struct HuffClass {
  int32_t largest;          // largest absolute value the class carries
  int32_t candidate_count;  // 0 to 3
  int32_t candidates[3];    // table numbers, -1 where the class has fewer
  HuffCountFunction count;
};

inline constexpr int32_t kHuffClassCount = 19;
extern const HuffClass huff_class_table[kHuffClassCount];

// The first class whose largest value is at least `largest`; null when no table can carry it.
const HuffClass* huff_class_for(int32_t largest);

// Counting functions. `pairs` holds absolute values, x and y interleaved; each count is code
// lengths plus one sign bit per non-zero value (plus linbits for escapes).
void huff_count_zero(const HuffClass& cls, const int32_t* pairs, int32_t pair_count, int32_t* counts);
void huff_count_class(const HuffClass& cls, const int32_t* pairs, int32_t pair_count, int32_t* counts);
void huff_count_escape(const HuffClass& cls, const int32_t* pairs, int32_t pair_count, int32_t* counts);

// Writer of one table: (|x|, sign of x, |y|, sign of y, linbits, ring).
using HuffTableWriter = void (*)(int32_t table, uint32_t ax, uint32_t sx, uint32_t ay, uint32_t sy,
                                 int32_t linbits, BitRing* ring);
struct HuffWriterEntry {
  HuffTableWriter write;  // null for tables 4 and 14
  int32_t linbits;
};
// Tables 0..31, then the count1 writers A and B (their `write` is null; see huff_write_count1).
extern const HuffWriterEntry huff_writer_table[34];

// Writes one pair of signed values with a table. Returns 0, or 1 (nothing written) when the
// table does not exist or cannot carry the values: a corrupt pair never reaches the stream.
int32_t huff_write_big_values(int32_t x, int32_t y, int32_t table, BitRing* ring);

// Writes a quadruple of values from -1 to 1 with table 0 = A or 1 = B. Returns 0, or 1 (nothing
// written) for a value outside -1..1 or a table other than 0 and 1.
int32_t huff_write_count1(int32_t v, int32_t w, int32_t x, int32_t y, int32_t table, BitRing* ring);

// Bits of one pair under one table (codes, signs, linbits); -1 when the table cannot carry it.
int32_t huff_pair_bits(int32_t table, int32_t ax, int32_t ay);
// Bits of one quadruple of magnitudes 0/1 under table 0 = A or 1 = B, with its sign bits.
int32_t huff_count1_bits(int32_t table, int32_t index);

}  // namespace mp3
