/*
 * Prices and writes the Huffman codes of quantised values. For pricing, huff_class_for maps the
 * largest magnitude of a region to a class, and that class's count function sums packed code
 * lengths, so one pass over the pairs prices the class's candidate tables together. Writing goes
 * by table number instead: huff_write_big_values lets huff_pair_bits approve the pair, then
 * dispatches through huff_writer_table. The counting functions check no ranges, so a region has to
 * be counted with a class that covers its largest value.
 */
#include "mp3/core/huffman_coder.h"

#include <cstdlib>
#include <initializer_list>

#include "mp3/core/tables/layer3_tables.h"

namespace mp3 {

namespace {

using tables::huffman_big_values;

int32_t nonzero(int32_t a, int32_t b) { return (a != 0 ? 1 : 0) + (b != 0 ? 1 : 0); }

// Packed counting tables, one per class, built once from the code lengths. Entry i = x * size + y
// holds every candidate's code length plus the pair's sign bits: two candidates in the high and
// low 16 bits, three in bits 20.., 10..19 and 0..9.
struct CountTables {
  uint32_t one[4];         // table 1
  uint32_t two_three[9];   // tables 2, 3
  uint32_t five_six[16];   // tables 5, 6
  uint32_t seven[36];      // tables 7, 8, 9
  uint32_t ten[64];        // tables 10, 11, 12
  uint32_t thirteen[256];  // tables 13, 15
  uint32_t escape[256];    // tables 16.., 24..

  // The second argument is the side of the square table. It must equal the row length of every
  // listed candidate, because fill reads their lengths with one shared index.
  CountTables() {
    fill(one, 2, {1});
    fill(two_three, 3, {2, 3});
    fill(five_six, 4, {5, 6});
    fill(seven, 6, {7, 8, 9});
    fill(ten, 8, {10, 11, 12});
    fill(thirteen, 16, {13, 15});
    fill(escape, 16, {16, 24});
  }

  template <std::size_t N>
  void fill(uint32_t (&out)[N], int32_t size, std::initializer_list<int32_t> candidates) {
    const int32_t count = static_cast<int32_t>(candidates.size());
    // Row is the candidate count minus one, column the candidate's place in the list, so the first
    // candidate lands in the highest field. Lengths 5 and 6 of a two-candidate class pack as (5 <<
    // 16) | 6.
    const int32_t shift_of[3][3] = {{0, 0, 0}, {16, 0, 0}, {20, 10, 0}};
    for (int32_t x = 0; x < size; ++x) {
      for (int32_t y = 0; y < size; ++y) {
        uint32_t packed = 0;
        int32_t k = 0;
        for (int32_t t : candidates) {
          const int32_t bits = huffman_big_values[t].len[x * size + y] + nonzero(x, y);
          packed |= static_cast<uint32_t>(bits) << shift_of[count - 1][k++];
        }
        out[x * size + y] = packed;
      }
    }
  }
};

// The tables are built on the first call; C++ runs the constructor of a local static once even
// when several threads arrive together.
const CountTables& count_tables() {
  static const CountTables tables;
  return tables;
}

// Selects by the first candidate number and reports the row length to index with. Classes that use
// huff_count_class need their own case here, otherwise they would be priced with the escape
// lengths.
const uint32_t* packed_for(const HuffClass& cls, int32_t* size) {
  const CountTables& t = count_tables();
  switch (cls.candidates[0]) {
    case 1: *size = 2; return t.one;
    case 2: *size = 3; return t.two_three;
    case 5: *size = 4; return t.five_six;
    case 7: *size = 6; return t.seven;
    case 10: *size = 8; return t.ten;
    case 13: *size = 16; return t.thirteen;
    default: *size = 16; return t.escape;
  }
}

// Writes the code word, then the sign of x, then the sign of y. A zero has no sign bit, which
// matches what nonzero adds to the price.
void huff_write_table(int32_t table, uint32_t ax, uint32_t sx, uint32_t ay, uint32_t sy, int32_t /*linbits*/,
                      BitRing* ring) {
  const tables::HuffmanTable& h = huffman_big_values[table];
  const int32_t i = static_cast<int32_t>(ax) * h.ylen + static_cast<int32_t>(ay);
  bitring_put(ring, h.code[i], h.len[i]);
  if (ax != 0) bitring_write(ring, sx, 1);
  if (ay != 0) bitring_write(ring, sy, 1);
}

// Values of 15 and more share code index 15 and send the excess in linbits, placed before that
// value's own sign. With 4 linbits, 20 goes out as index 15 and an excess of 5; exactly 15 still
// sends an excess of 0, since the decoder expects the field.
void write_escape(int32_t table, uint32_t ax, uint32_t sx, uint32_t ay, uint32_t sy, int32_t linbits,
                  BitRing* ring) {
  const tables::HuffmanTable& h = huffman_big_values[table];
  const uint32_t cx = ax < 15 ? ax : 15;
  const uint32_t cy = ay < 15 ? ay : 15;
  const int32_t i = static_cast<int32_t>(cx) * 16 + static_cast<int32_t>(cy);
  bitring_put(ring, h.code[i], h.len[i]);
  if (cx == 15) bitring_put(ring, ax - 15, linbits);
  if (cx != 0) bitring_write(ring, sx, 1);
  if (cy == 15) bitring_put(ring, ay - 15, linbits);
  if (cy != 0) bitring_write(ring, sy, 1);
}

// Table 0 costs no bits. A real function rather than null keeps the table valid for
// huff_write_big_values, which lets only the pair (0, 0) reach it.
void write_nothing(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, BitRing*) {}

}  // namespace

// Sorted by ascending largest value, which the first-match search of huff_class_for depends on. An
// escape class reaches as far as the weaker of its two tables: 7 linbits in table 27 give 15 + 127
// = 142, although table 21 with 8 would reach 270.
const HuffClass huff_class_table[kHuffClassCount] = {
    {0, 0, {-1, -1, -1}, huff_count_zero},    {1, 1, {1, -1, -1}, huff_count_class},
    {2, 2, {2, 3, -1}, huff_count_class},     {3, 2, {5, 6, -1}, huff_count_class},
    {5, 3, {7, 8, 9}, huff_count_class},      {7, 3, {10, 11, 12}, huff_count_class},
    {15, 2, {13, 15, -1}, huff_count_class},  {16, 2, {16, 24, -1}, huff_count_escape},
    {18, 2, {17, 24, -1}, huff_count_escape}, {22, 2, {18, 24, -1}, huff_count_escape},
    {30, 2, {19, 24, -1}, huff_count_escape}, {46, 2, {20, 25, -1}, huff_count_escape},
    {78, 2, {20, 26, -1}, huff_count_escape}, {142, 2, {21, 27, -1}, huff_count_escape},
    {270, 2, {21, 28, -1}, huff_count_escape}, {526, 2, {22, 29, -1}, huff_count_escape},
    {1038, 2, {22, 30, -1}, huff_count_escape}, {2062, 2, {23, 30, -1}, huff_count_escape},
    {8206, 2, {23, 31, -1}, huff_count_escape},
};

// Indexed by table number. The linbits here are what gets written, while pricing reads those of
// huffman_big_values; the two must agree or counted and written lengths drift apart.
const HuffWriterEntry huff_writer_table[34] = {
    {write_nothing, 0},     {huff_write_table, 0}, {huff_write_table, 0}, {huff_write_table, 0},
    {nullptr, 0},           {huff_write_table, 0}, {huff_write_table, 0}, {huff_write_table, 0},
    {huff_write_table, 0},  {huff_write_table, 0}, {huff_write_table, 0}, {huff_write_table, 0},
    {huff_write_table, 0},  {huff_write_table, 0}, {nullptr, 0},          {huff_write_table, 0},
    {write_escape, 1},      {write_escape, 2},     {write_escape, 3},     {write_escape, 4},
    {write_escape, 6},      {write_escape, 8},     {write_escape, 10},    {write_escape, 13},
    {write_escape, 4},      {write_escape, 5},     {write_escape, 6},     {write_escape, 7},
    {write_escape, 8},      {write_escape, 9},     {write_escape, 11},    {write_escape, 13},
    {nullptr, 0},           {nullptr, 0},
};

// A largest value of 23 passes over the class ending at 22 and gets the one ending at 30. Zero
// gets the first class, and anything above 8206 gets null, which the caller has to handle before
// using the count function.
const HuffClass* huff_class_for(int32_t largest) {
  for (const HuffClass& cls : huff_class_table) {
    if (cls.largest >= largest) {
      return &cls;
    }
  }
  return nullptr;
}

void huff_count_zero(const HuffClass&, const int32_t*, int32_t, int32_t* counts) { counts[0] = 0; }

// Each magnitude must lie between 0 and the class's largest value, because it indexes the packed
// table directly. Only the first candidate_count entries of counts are written.
void huff_count_class(const HuffClass& cls, const int32_t* pairs, int32_t pair_count, int32_t* counts) {
  int32_t size = 0;
  const uint32_t* packed = packed_for(cls, &size);
  if (cls.candidate_count == 1) {
    int32_t sum = 0;
    for (int32_t i = 0; i < pair_count; ++i) sum += static_cast<int32_t>(packed[pairs[2 * i] * size + pairs[2 * i + 1]]);
    counts[0] = sum;
  } else if (cls.candidate_count == 2) {
    uint32_t sum = 0;  // 288 pairs of at most 21 bits stay within each 16-bit half
    for (int32_t i = 0; i < pair_count; ++i) sum += packed[pairs[2 * i] * size + pairs[2 * i + 1]];
    counts[0] = static_cast<int32_t>(sum >> 16);
    counts[1] = static_cast<int32_t>(sum & 0xFFFF);
  } else {
    counts[0] = counts[1] = counts[2] = 0;
    // Runs of 78 pairs of at most 13 bits keep each 10-bit field from carrying into the next.
    for (int32_t start = 0; start < pair_count; start += 78) {
      // 200 pairs run as 0 to 77, 78 to 155 and 156 to 199, and the fields are unpacked into full
      // integers after each run.
      const int32_t end = pair_count - start < 78 ? pair_count : start + 78;
      uint32_t sum = 0;
      for (int32_t i = start; i < end; ++i) sum += packed[pairs[2 * i] * size + pairs[2 * i + 1]];
      counts[0] += static_cast<int32_t>(sum >> 20);
      counts[1] += static_cast<int32_t>((sum >> 10) & 0x3FF);
      counts[2] += static_cast<int32_t>(sum & 0x3FF);
    }
  }
}

void huff_count_escape(const HuffClass& cls, const int32_t* pairs, int32_t pair_count, int32_t* counts) {
  const uint32_t* packed = count_tables().escape;
  // Packed in the same two halves as the code lengths, so one multiplication charges both
  // candidates. For the pair (20, 3) one value escapes and each half gains its table's linbits
  // once; for (20, 16) it gains them twice.
  const uint32_t linbits = (static_cast<uint32_t>(huffman_big_values[cls.candidates[0]].linbits) << 16) |
                           static_cast<uint32_t>(huffman_big_values[cls.candidates[1]].linbits);
  uint32_t sum = 0;
  for (int32_t i = 0; i < pair_count; ++i) {
    const int32_t x = pairs[2 * i];
    const int32_t y = pairs[2 * i + 1];
    const int32_t cx = x < 15 ? x : 15;
    const int32_t cy = y < 15 ? y : 15;
    sum += packed[cx * 16 + cy] + linbits * static_cast<uint32_t>((cx == 15) + (cy == 15));
  }
  counts[0] = static_cast<int32_t>(sum >> 16);
  counts[1] = static_cast<int32_t>(sum & 0xFFFF);
}

// Serves as the price of a single pair and as the validity check before writing, so the limits
// tested here decide what can reach the ring.
int32_t huff_pair_bits(int32_t table, int32_t ax, int32_t ay) {
  if (table < 0 || table > 31 || ax < 0 || ay < 0) return -1;
  const tables::HuffmanTable& h = huffman_big_values[table];
  if (table == 0) return ax == 0 && ay == 0 ? 0 : -1;
  // The limit is tested before the clamp below, so a value too large for the linbits field is
  // refused rather than cut short.
  if (h.code == nullptr || ax > h.max_abs_value || ay > h.max_abs_value) return -1;
  const int32_t cx = h.linbits > 0 && ax > 15 ? 15 : ax;
  const int32_t cy = h.linbits > 0 && ay > 15 ? 15 : ay;
  // Plain tables have linbits 0, so only escape tables pay for the extension fields.
  return h.len[cx * h.ylen + cy] + nonzero(ax, ay) + h.linbits * ((cx == 15) + (cy == 15));
}

// Bit 3 of the index stands for v, bit 2 for w, bit 1 for x and bit 0 for y, as huff_write_count1
// builds it. Index 11 (binary 1011) therefore adds three sign bits. Neither argument is checked:
// table must be 0 or 1 and index 0 to 15.
int32_t huff_count1_bits(int32_t table, int32_t index) {
  const int32_t signs = ((index >> 3) & 1) + ((index >> 2) & 1) + ((index >> 1) & 1) + (index & 1);
  return tables::huffman_count1[table].len[index] + signs;
}

int32_t huff_write_big_values(int32_t x, int32_t y, int32_t table, BitRing* ring) {
  if (table < 0 || table > 31 || huff_writer_table[table].write == nullptr) return 1;
  const int32_t ax = std::abs(x);
  const int32_t ay = std::abs(y);
  // Checked before the first bit goes out, so a refused pair leaves no partial code in the ring.
  if (huff_pair_bits(table, ax, ay) < 0) return 1;
  const HuffWriterEntry& w = huff_writer_table[table];
  w.write(table, static_cast<uint32_t>(ax), x < 0 ? 1u : 0u, static_cast<uint32_t>(ay), y < 0 ? 1u : 0u,
          w.linbits, ring);
  return 0;
}

// The loop validates all four values while it builds the index and signs, and writing starts only
// afterwards. For (1, 0, -1, -1) the index is binary 1011 and the signs are 0, 1, 1, sent as three
// bits in value order.
int32_t huff_write_count1(int32_t v, int32_t w, int32_t x, int32_t y, int32_t table, BitRing* ring) {
  if (table < 0 || table > 1) return 1;
  const int32_t values[4] = {v, w, x, y};
  int32_t index = 0;
  uint32_t signs = 0;
  int32_t sign_count = 0;
  for (int32_t value : values) {
    if (value < -1 || value > 1) return 1;
    index = index * 2 + (value != 0 ? 1 : 0);
    if (value != 0) {
      signs = (signs << 1) | (value < 0 ? 1u : 0u);
      ++sign_count;
    }
  }
  const tables::Count1Table& c = tables::huffman_count1[table];
  bitring_write(ring, c.code[index], c.len[index]);
  bitring_write(ring, signs, sign_count);
  return 0;
}

}  // namespace mp3
