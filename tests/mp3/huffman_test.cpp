// Huffman counting against writing, and the coded bits of hand-worked pairs and quadruples.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mp3/core/bit_ring.h"
#include "mp3/core/huffman_coder.h"

namespace {

// Checks that the Huffman coder's bit counts agree with the bits it really writes, and compares
// some codes with patterns worked out by hand. Counting works on magnitudes and writing on signed
// values, and both meet in a bit ring, which this helper creates and destroys. Tests look at the
// ring's total or read the bits back as text. Further tests cover the choice of a table class by
// largest value, the escape layout and the refusal of values a table cannot hold.
struct Ring {
  Ring() : r(mp3::bitring_create(1 << 16)) {}
  ~Ring() { mp3::bitring_destroy(r); }
  // Reading empties the ring, so a second call returns an empty string; callers keep the result.
  std::string bits() {
    std::string s;
    while (mp3::bitring_fill(r) > 0) s += mp3::bitring_read(r, 1) ? '1' : '0';
    return s;
  }
  mp3::BitRing* r;
};

TEST(Huffman, CountedBitsEqualWrittenBitsForEveryClass) {
  // A fixed seed makes a failing trial repeatable.
  std::mt19937 rng(11);
  for (const mp3::HuffClass& cls : mp3::huff_class_table) {
    for (int trial = 0; trial < 20; ++trial) {
      // At most 288 pairs, which are the 576 values of one granule.
      const int pairs = 1 + int(rng() % 288);
      std::vector<int32_t> mags(2 * pairs);
      // Skew toward small values, as spectra are, but reach the class's largest value.
      for (auto& m : mags) m = (rng() % 4 == 0) ? int32_t(rng() % (cls.largest + 1)) : int32_t(rng() % 3) % (cls.largest + 1);
      // Puts the class's largest value in at least once, so its limit is reached in each trial.
      mags[rng() % mags.size()] = cls.largest;
      int32_t counts[3] = {-1, -1, -1};
      // One call fills a count for each candidate table of the class.
      cls.count(cls, mags.data(), pairs, counts);
      if (cls.candidate_count == 0) {
        EXPECT_EQ(counts[0], 0);
        continue;
      }
      for (int c = 0; c < cls.candidate_count; ++c) {
        Ring ring;
        int32_t summed = 0;
        for (int i = 0; i < pairs; ++i) {
          // The signs are random because they must not affect the length: a nonzero value takes
          // one sign bit either way.
          const int32_t x = (rng() & 1) ? mags[2 * i] : -mags[2 * i];
          const int32_t y = (rng() & 1) ? mags[2 * i + 1] : -mags[2 * i + 1];
          ASSERT_EQ(mp3::huff_write_big_values(x, y, cls.candidates[c], ring.r), 0);
          summed += mp3::huff_pair_bits(cls.candidates[c], mags[2 * i], mags[2 * i + 1]);
        }
        EXPECT_EQ(mp3::bitring_total(ring.r), counts[c]) << "class " << cls.largest << " table " << cls.candidates[c];
        EXPECT_EQ(summed, counts[c]);
      }
    }
  }
}

TEST(Huffman, ClassesAreChosenByLargestValue) {
  EXPECT_EQ(mp3::huff_class_for(0)->candidate_count, 0);
  EXPECT_EQ(mp3::huff_class_for(4)->candidates[0], 7);
  EXPECT_EQ(mp3::huff_class_for(19)->candidates[0], 18);  // 20 would not fit table 17
  EXPECT_EQ(mp3::huff_class_for(20)->candidates[1], 24);
  // 8206 is the largest codable value: 15 plus the 13-bit extension of table 31, 15 + 8191.
  EXPECT_EQ(mp3::huff_class_for(8206)->candidates[1], 31);
  EXPECT_EQ(mp3::huff_class_for(8207), nullptr);
  // The escape candidates carry the class's largest value.
  for (const auto& cls : mp3::huff_class_table)
    for (int c = 0; c < cls.candidate_count; ++c)
      EXPECT_GE(mp3::huff_pair_bits(cls.candidates[c], cls.largest, cls.largest), 0) << cls.largest;
}

TEST(Huffman, HandWorkedCodes) {
  struct Case {
    int32_t x, y, table;
    const char* bits;
  };
  // A sign bit of 1 means negative, with x before y: (-1, 1) is 000, then 1, then 0. Rows with a
  // null pattern check just that the write succeeds.
  const Case cases[] = {
      {1, 1, 1, "00000"},      // 000 and two signs
      {-1, 1, 1, "00010"},
      {0, -1, 1, "0011"},      // 001 and one sign
      {0, 0, 1, "1"},
      {0, 0, 0, ""},
      // Table 16, linbits 1: (15, 0) is code(15, 0), a zero extension, then the sign of x.
      {15, 0, 16, nullptr},
      {-16, 0, 16, nullptr},
  };
  for (const Case& c : cases) {
    Ring ring;
    ASSERT_EQ(mp3::huff_write_big_values(c.x, c.y, c.table, ring.r), 0);
    if (c.bits != nullptr) {
      EXPECT_EQ(ring.bits(), c.bits) << c.x << "," << c.y;
    }
  }
  // Escape layout: code(15,0) then linbits field, then sign.
  Ring a, b;
  // The extension holds the value less 15. So 15 ends in extension 0 and sign 0, -16 in extension
  // 1 and sign 1, and the code in front is the same.
  mp3::huff_write_big_values(15, 0, 16, a.r);
  mp3::huff_write_big_values(-16, 0, 16, b.r);
  const std::string sa = a.bits(), sb = b.bits();
  ASSERT_EQ(sa.size(), sb.size());
  EXPECT_EQ(sa.substr(sa.size() - 2), "00");
  EXPECT_EQ(sb.substr(sb.size() - 2), "11");
  EXPECT_EQ(sa.substr(0, sa.size() - 2), sb.substr(0, sb.size() - 2));
}

TEST(Huffman, OutOfRangeValuesAreRefused) {
  Ring ring;
  // Each value is one above its table's limit: 1 for table 1, 15 for table 15, and 16 for table 16
  // with its one extension bit.
  EXPECT_EQ(mp3::huff_write_big_values(2, 0, 1, ring.r), 1);
  EXPECT_EQ(mp3::huff_write_big_values(16, 0, 15, ring.r), 1);
  EXPECT_EQ(mp3::huff_write_big_values(17, 0, 16, ring.r), 1);
  // Table 4 is refused even for a pair of zeros, and table 0 accepts nothing but zeros.
  EXPECT_EQ(mp3::huff_write_big_values(0, 0, 4, ring.r), 1);
  EXPECT_EQ(mp3::huff_write_big_values(1, 0, 0, ring.r), 1);
  EXPECT_EQ(mp3::huff_write_count1(2, 0, 0, 0, 0, ring.r), 1);
  EXPECT_EQ(mp3::huff_write_count1(0, 0, 0, 0, 2, ring.r), 1);
  // A refused call must leave the ring empty, without part of a code.
  EXPECT_EQ(mp3::bitring_total(ring.r), 0);
}

TEST(Huffman, Count1Quadruples) {
  Ring a;
  ASSERT_EQ(mp3::huff_write_count1(0, -1, 0, 1, 0, a.r), 0);
  // Index 5 in table A is 0101 (4 bits... whatever its code), followed by the signs 1 0.
  const std::string s = a.bits();
  EXPECT_EQ(int(s.size()), mp3::huff_count1_bits(0, 5));
  EXPECT_EQ(s.substr(s.size() - 2), "10");
  for (int index = 0; index < 16; ++index) {
    Ring b;
    // The first value is the highest bit of the index, so 0, -1, 0, 1 above gives 4 + 1 = 5.
    const int v = (index >> 3) & 1, w = (index >> 2) & 1, x = (index >> 1) & 1, y = index & 1;
    ASSERT_EQ(mp3::huff_write_count1(-v, w, -x, y, 1, b.r), 0);
    const int signs = v + w + x + y;
    EXPECT_EQ(mp3::bitring_total(b.r), 4 + signs);
    EXPECT_EQ(mp3::huff_count1_bits(1, index), 4 + signs);
    // Table 1 has a fixed four-bit code, the index inverted: index 5 is written as 10, or 1010.
    EXPECT_EQ(int(mp3::bitring_read(b.r, 4)), 15 - index);
  }
}

}  // namespace
