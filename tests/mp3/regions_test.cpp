// Region split, table choice and scalefactor compression.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mp3/core/huffman_coder.h"
#include "mp3/core/region_coder.h"
#include "mp3/core/scalefactor_compress.h"
#include "support/bitstream_driver.h"

namespace {

// Wraps the work buffer that counting needs and keeps the outcome of the last count in info, which
// the next call overwrites. Copy the fields you need before counting again.
struct Counter {
  Counter() { EXPECT_EQ(mp3::count_work_create(&work), 0); }
  ~Counter() { mp3::work_buffer_free(work); }
  int32_t count(const int32_t* values, int32_t block = 0, int32_t rate = 44100) {
    starts = bitstream_test::band_starts(rate, block);
    const int32_t bands = block == 2 ? 39 : 22;
    // The counter takes the largest magnitude of each band from its caller, so this must match
    // values exactly. Sized for the 39 slots of short blocks; long blocks use the first 22.
    std::vector<int32_t> band_max(39, 0);
    for (int b = 0; b < bands; ++b)
      for (int i = starts[b]; i < starts[b + 1]; ++i) band_max[b] = std::max(band_max[b], std::abs(values[i]));
    return mp3::count_granule_bits(work, values, band_max.data(), block, bands, starts.data(), &info);
  }
  mp3::CountWork* work = nullptr;
  mp3::RegionInfo info{};
  std::vector<int32_t> starts;
};

TEST(Regions, EdgeCases) {
  Counter c;
  int32_t values[580] = {};
  EXPECT_EQ(c.count(values), 0);
  EXPECT_EQ(c.info.zero_lines, 576);
  EXPECT_EQ(c.info.count1, 0);
  EXPECT_EQ(c.info.big_values, 0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(c.info.region_pairs[r] + c.info.region_bits[r], 0);

  // With no magnitude above 1, all lines go into quadruples: 576 / 4 = 144, and no big-value pair
  // remains.
  for (int i = 0; i < 576; ++i) values[i] = (i % 3) ? 1 : -1;
  c.count(values);
  EXPECT_EQ(c.info.zero_lines, 0);
  EXPECT_EQ(c.info.count1, 144);
  EXPECT_EQ(c.info.big_values, 0);

  std::fill(values, values + 576, 0);
  values[0] = 2;
  c.count(values);
  EXPECT_EQ(c.info.zero_lines, 574);
  EXPECT_EQ(c.info.big_values, 1);
  EXPECT_EQ(c.info.count1, 0);
  EXPECT_EQ(c.info.region_pairs[0], 1);

  // A value above 1 in the highest quadruple ends the count1 region at once.
  std::fill(values, values + 576, 0);
  for (int i = 0; i < 100; ++i) values[i] = 1;
  values[99] = 2;
  c.count(values);
  EXPECT_EQ(c.info.count1, 0);
  EXPECT_EQ(c.info.big_values, 50);
}

TEST(Regions, CandidateSplits) {
  const std::vector<int32_t> starts = bitstream_test::band_starts(44100, 0);
  mp3::RegionCandidate out[mp3::kMaxRegionCandidates];
  ASSERT_EQ(mp3::region_candidates(starts[2] / 2, 0, starts.data(), 0, out), 1);  // 2 bands
  EXPECT_EQ(out[0].c0, 1);
  EXPECT_EQ(out[0].c1, 1);
  EXPECT_EQ(out[0].c2, 0);
  // 288 pairs cover all 576 lines, hence all 22 bands, which the standard split divides as 7 + 8 +
  // 7.
  ASSERT_EQ(mp3::region_candidates(288, 0, starts.data(), 0, out), 1);  // 22 bands
  EXPECT_EQ(out[0].c0, 7);
  EXPECT_EQ(out[0].c1, 8);
  EXPECT_EQ(out[0].c2, 7);
  EXPECT_EQ(mp3::region_candidates(10, 2, starts.data(), 0, out), 1);
  // c0 counts bands, one more than the region0_count field. 9 and the 8 below match the values 8
  // and 7 that the standard fixes for short and for other window-switched blocks.
  EXPECT_EQ(out[0].c0, 9);
  EXPECT_EQ(mp3::region_candidates(10, 3, starts.data(), 0, out), 1);
  EXPECT_EQ(out[0].c0, 8);
  const int32_t n = mp3::region_candidates(288, 0, starts.data(), 1, out);
  // Six of the 128 pairs drop out because c0 + c1 reaches 22: c1 = 8 with c0 = 14, c1 from 7 with
  // 15, and c1 from 6 with 16. That leaves 122.
  EXPECT_EQ(n, 16 * 8 - 8 * 0 - 0 - [] {  // every (c0, c1) with a third count of at least 1
    int32_t skipped = 0;
    for (int c0 = 1; c0 <= 16; ++c0)
      for (int c1 = 1; c1 <= 8; ++c1) skipped += 22 - c0 - c1 < 1;
    return skipped;
  }());
  // Two pairs are four lines, which fit into the first band, so even the exhaustive search has a
  // single candidate.
  EXPECT_EQ(mp3::region_candidates(2, 0, starts.data(), 1, out), 1);
  EXPECT_EQ(out[0].c2, 0);
}

// The chosen tables really are the cheapest of their class, and the exhaustive search never
// costs more than the standard split.
TEST(Regions, ChoiceIsTheCheapestCandidate) {
  // The fixed seed repeats the same 50 granules on each run, so a failing trial can be reproduced.
  std::mt19937 rng(4);
  Counter plain, exhaustive;
  mp3::count_set_exhaustive(exhaustive.work, 1);
  for (int trial = 0; trial < 50; ++trial) {
    bitstream_test::ChannelInput input;
    bitstream_test::random_channel(rng, input, 0, 1 + int32_t(rng() % 100));
    int32_t values[580] = {};
    std::copy(input.values, input.values + 576, values);
    const int32_t bits = plain.count(values);
    EXPECT_LE(exhaustive.count(values), bits);
    const mp3::RegionInfo& r = plain.info;
    // line is never reset: it walks the three regions and then the quadruples, so each line is
    // priced once, under the table chosen for its place.
    int32_t line = 0, total = 0;
    for (int k = 0; k < 3; ++k) {
      int32_t region = 0;
      for (int p = 0; p < r.region_pairs[k]; ++p, line += 2) {
        const int32_t b = mp3::huff_pair_bits(r.table_select[k], std::abs(values[line]), std::abs(values[line + 1]));
        // A negative cost means that the table cannot code the pair at all.
        ASSERT_GE(b, 0);
        region += b;
      }
      EXPECT_EQ(region, r.region_bits[k]);
      total += region;
    }
    // The pairs of the three regions must add up to the whole big-value part, or the quadruples
    // below would start at the wrong line.
    EXPECT_EQ(line, 2 * r.big_values);
    int32_t count1 = 0;
    for (int q = 0; q < r.count1; ++q, line += 4) {
      // The four magnitudes, each 0 or 1, form a binary number with the first line highest: 1, 0,
      // 1, 1 gives 11.
      const int32_t index = 8 * std::abs(values[line]) + 4 * std::abs(values[line + 1]) + 2 * std::abs(values[line + 2]) + std::abs(values[line + 3]);
      count1 += mp3::huff_count1_bits(r.count1_table, index);
    }
    EXPECT_EQ(count1, r.count1_bits);
    // The count covers the Huffman bits alone; scalefactor bits are not part of it.
    EXPECT_EQ(total + count1, bits);
  }
}

TEST(ScalefacCompress, Mpeg1PicksTheCheapestFeasiblePair) {
  int32_t sf[39] = {};
  sf[0] = 1;   // group 0 needs 1 bit
  sf[7] = 1;   // group 1 needs 1 bit
  int32_t counts[4], lengths[4];
  // k = 5 (1, 1) costs 21 bits, k = 4 (3, 0) 33.
  EXPECT_EQ(mp3::scalefac_compress_mpeg1(0, sf, counts, lengths), 5);
  EXPECT_EQ(lengths[0], 1);
  // This length is 1 although bands 11 to 20 are all zero: one bit for each of 21 bands is cheaper
  // than three bits for the first 11.
  EXPECT_EQ(lengths[2], 1);
  EXPECT_EQ(mp3::part2_bits(counts, lengths), 21);
  int32_t big[39];
  std::fill(big, big + 39, 15);
  // 15 needs 4 bits and 7 needs 3, which only the largest pair, k = 15, provides.
  for (int i = 11; i < 21; ++i) big[i] = 7;
  EXPECT_EQ(mp3::scalefac_compress_mpeg1(0, big, counts, lengths), 15);
  EXPECT_EQ(mp3::scalefac_compress_mpeg1(2, sf, counts, lengths), 5);
  EXPECT_EQ(counts[0], 9);
  EXPECT_EQ(mp3::scalefac_max(std::array{-9999, 3, -9999}.data(), 3), 3);
  // The maximum never falls below 0, so entries of -9999 do not get through even when there is
  // nothing else.
  EXPECT_EQ(mp3::scalefac_max(std::array{-9999}.data(), 1), 0);
}

TEST(ScalefacCompress, Mpeg2ClassesAndValues) {
  int32_t sf[39] = {};
  int32_t counts[4], lengths[4];
  const int32_t limits[3] = {22, 22, 22};
  // The value packs the four lengths as digits of mixed base: 4, 0, 0, 2 gives ((4 * 5 + 0) * 4 +
  // 0) * 4 + 2 = 322.
  sf[0] = 9;   // 4 bits in group 0
  sf[18] = 2;  // group 3 of class 0 (bands 16..20) needs 2 bits
  const int32_t v0 = mp3::scalefac_compress_mpeg2(0, 0, sf, 0, counts, lengths, limits, 21);
  EXPECT_EQ(v0, ((4 * 5 + 0) * 4 + 0) * 4 + 2);
  // Class 0 is cheaper here; class 1 (bands 11..17, then 18..20 without bits) wins only when
  // bands 16 and 17 need as many bits as 11..15 and bands 18..20 are zero.
  sf[18] = 0;
  sf[12] = 5;
  // 5 needs 3 bits. Class 0 spends 4 * 6 + 3 * 5 = 39 bits, while class 1 would spend 4 * 6 + 3 *
  // 7 = 45 because its third group has seven bands.
  const int32_t v1 = mp3::scalefac_compress_mpeg2(0, 0, sf, 0, counts, lengths, limits, 21);
  EXPECT_EQ(v1, ((4 * 5 + 0) * 4 + 3) * 4 + 0);
  EXPECT_EQ(counts[3], 5);
  EXPECT_EQ(mp3::part2_bits(counts, lengths), 4 * 6 + 3 * 5);
  // Now bands 16 and 17 need 3 bits too. Class 0 would pay for them across bands 16 to 20, 24 + 15
  // + 15 = 54 bits, so class 1 wins with 45 and its values start at 400.
  for (int b = 11; b < 18; ++b) sf[b] = 5;
  EXPECT_EQ(mp3::scalefac_compress_mpeg2(0, 0, sf, 0, counts, lengths, limits, 21), (4 * 5 + 0) * 4 + 3 + 400);
  EXPECT_EQ(counts[2], 7);
  EXPECT_EQ(mp3::part2_bits(counts, lengths), 4 * 6 + 3 * 7);
  // Preflag 1 admits class 2 only.
  int32_t small[39] = {};
  small[0] = 3;
  // 3 needs 2 bits, and the class starts at 500 with a weight of 3 for the first length: 506.
  EXPECT_EQ(mp3::scalefac_compress_mpeg2(0, 0, small, 1, counts, lengths, limits, 21), 500 + 2 * 3);
  // Intensity classes: the lowest bit (intensity_scale) is left 0, every group needs a bit.
  const int32_t bound[3] = {4, 4, 4};
  const int32_t vi = mp3::scalefac_compress_mpeg2(1, 0, small, 0, counts, lengths, bound, 21);
  EXPECT_EQ(vi % 2, 0);
  EXPECT_GE(lengths[0], 1);
  EXPECT_GE(lengths[2], 1);
  // A value no class can carry gives -1 and leaves the outputs alone.
  int32_t huge[39] = {};
  huge[0] = 40;
  // 77 is a marker that shows whether the failed call wrote to counts; a value of 40 would need 6
  // bits.
  counts[0] = 77;
  EXPECT_EQ(mp3::scalefac_compress_mpeg2(0, 0, huge, 0, counts, lengths, limits, 21), -1);
  EXPECT_EQ(counts[0], 77);
  const int32_t l[4] = {1, 2, 3, 1};
  // The same lengths packed by class. Classes 3 to 5 end in a factor of 2, which leaves the lowest
  // bit free, and they ignore the fourth length. Class 7 does not exist and gives 0.
  EXPECT_EQ(mp3::sfc_mpeg2_value(0, l), ((1 * 5 + 2) * 4 + 3) * 4 + 1);
  EXPECT_EQ(mp3::sfc_mpeg2_value(3, l), ((1 * 6 + 2) * 6 + 3) * 2);
  EXPECT_EQ(mp3::sfc_mpeg2_value(4, l), ((1 * 4 + 2) * 4 + 3) * 2 + 360);
  EXPECT_EQ(mp3::sfc_mpeg2_value(5, l), (1 * 3 + 2) * 2 + 488);
  EXPECT_EQ(mp3::sfc_mpeg2_value(7, l), 0);
}

}  // namespace
