// The parameter quantisers and the building blocks of the parameter coding, against values
// worked out by hand from their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mp3/surround/code_books.h"
#include "mp3/surround/param_coding.h"
#include "mp3/surround/param_frame.h"
#include "tests/mp3/support/surround_payload_parser.h"

namespace mp3 {
namespace {

// Fine steps are 3 wide with 0 at index 8, coarse steps 6 wide with 0 at index 4. Halves round up:
// 3 is 4.5 coarse steps from the bottom and gives 5, -21 is 0.5 and gives 1. Values beyond +-24
// land on the end indices.
TEST(SurroundQuantisers, LevelAndCoherenceSteps) {
  struct Case {
    float x;
    int32_t fine, coarse;
  };
  const Case cases[] = {{0.0f, 8, 4},   {-24.0f, 0, 0},  {24.0f, 16, 8}, {3.0f, 9, 5},   {6.0f, 10, 5},
                        {-6.0f, 6, 3},  {-1.4f, 8, 4},   {-1.6f, 7, 4},  {30.0f, 16, 8}, {-1e30f, 0, 0},
                        {23.0f, 16, 8}, {-22.6f, 0, 0}, {-21.0f, 1, 1}};
  for (const Case& c : cases) {
    int32_t fine = -1, coarse = -1;
    surround_quantise_uniform(&fine, 24.0f, 1, 0, 17, &c.x);
    surround_quantise_uniform(&coarse, 24.0f, 1, 0, 9, &c.x);
    EXPECT_EQ(fine, c.fine) << c.x;
    EXPECT_EQ(coarse, c.coarse) << c.x;
  }
  // Coherence is scaled by 7 and rounded: 0.07 gives 0.49 and index 0, 0.08 gives 0.56 and index
  // 1. Values outside 0 .. 1 are clamped.
  const float coherence[] = {1.0f, 0.0f, 0.5f, 0.07f, 0.08f, 1.5f, -0.2f};
  const int32_t expected[] = {7, 0, 4, 0, 1, 7, 0};
  int32_t out[7] = {};
  surround_quantise_unipolar(out, 1.0f, 7, 0, 8, coherence);
  EXPECT_EQ(std::vector<int32_t>(out, out + 7), std::vector<int32_t>(expected, expected + 7));
  // Only bands start .. end - 1 are touched.
  int32_t partial[3] = {-5, -5, -5};
  surround_quantise_unipolar(partial, 1.0f, 2, 1, 8, coherence);
  EXPECT_EQ(partial[0], -5);
  // Band 1 takes its value from coherence[1], so input and output share the band index.
  EXPECT_EQ(partial[1], 0);
  EXPECT_EQ(partial[2], -5);
}

// Halves each fine index and keeps what was lost as one bit. Index 8, the neutral value, needs no
// bit, so 17 values give 16 bits.
TEST(SurroundCoding, RefinementSplitRestoresEveryFineValue) {
  std::vector<int32_t> fine(17);
  for (int32_t i = 0; i < 17; ++i) fine[size_t(i)] = i;
  std::vector<int32_t> coarse = fine;
  uint32_t word = 0;
  const int32_t count = cld_split_refinement(coarse.data(), 8, 17, &word);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(coarse[0], 0);
  EXPECT_EQ(coarse[8], 4);
  EXPECT_EQ(coarse[16], 8);
  // The first value's bit is the highest one in the word, so reading counts down.
  int32_t bit = count - 1;
  for (int32_t i = 0; i < 17; ++i) {
    const int32_t c = coarse[size_t(i)];
    ASSERT_GE(c, 0);
    ASSERT_LE(c, 8);
    if (i == 8) continue;
    const int32_t b = int32_t((word >> bit--) & 1u);
    // Coarse values lean towards the middle, so the bit moves them outwards below 4 only by adding
    // and above it by subtracting: fine 5 is 2 x 2 + 1, fine 11 is 2 x 6 - 1.
    EXPECT_EQ(c < 4 ? 2 * c + b : 2 * c - b, i);
  }
}

// Maps each pair of values within +-LAV to a cell and sign bits, then undoes it. Every cell must
// be hit, or part of the code block would be wasted.
TEST(SurroundCoding, SymmetricMapCoversTheBlockAndIsInvertible) {
  for (int32_t lav : {1, 2, 3, 4, 5, 6, 7, 8}) {
    std::vector<int32_t> seen(static_cast<size_t>((lav + 1) * (lav + 1)), 0);
    for (int32_t a = -lav; a <= lav; ++a)
      for (int32_t b = -lav; b <= lav; ++b) {
        const SymmetricPair p = pair_symmetric_map(a, b, lav);
        ASSERT_GE(p.s, 0);
        ASSERT_LE(p.s, lav);
        ASSERT_GE(p.d, 0);
        ASSERT_LE(p.d, lav);
        ++seen[size_t(p.s * (lav + 1) + p.d)];
        // Sum and difference of a pair have the same parity. Even ones are halved into s + d <=
        // LAV, odd ones are mirrored into the rest: with LAV 3, the pair (2, 1) has sum 3 and
        // difference 1 and lands on s = 2, d = 3.
        int32_t s = p.s + p.d <= lav ? 2 * p.s : 2 * (lav - p.s) + 1;
        int32_t d = p.s + p.d <= lav ? 2 * p.d : 2 * (lav - p.d) + 1;
        int32_t bits = p.sign_count;
        // The sum's sign comes first, then the difference's; a zero has no sign bit.
        const bool s_negative = s != 0 && ((p.sign_bits >> --bits) & 1u);
        const bool d_negative = d != 0 && ((p.sign_bits >> --bits) & 1u);
        EXPECT_EQ(bits, 0);
        if (d_negative) d = -d;
        // A negative sum flips the whole pair, so the difference's sign must be applied before
        // this: (-2, -1) is stored as (2, 1) with the first sign set.
        if (s_negative) s = -s, d = -d;
        EXPECT_EQ((s + d) / 2, a);
        EXPECT_EQ((s - d) / 2, b);
      }
    for (int32_t n : seen) EXPECT_GT(n, 0) << "LAV " << lav;
  }
  const SymmetricPair p = pair_symmetric_map(3, -3, 3);
  EXPECT_EQ(p.s, 0);
  EXPECT_EQ(p.d, 3);
  // The sum is 0 and carries no sign; the difference is +6, leaving one sign bit of 0.
  EXPECT_EQ(p.sign_count, 1);
  EXPECT_EQ(p.sign_bits, 0u);
}

// Values are packed in groups as digits of one number. Five ternary values have 243 combinations
// and fit 8 bits; a sixth needs 2 more, which makes 10.
TEST(SurroundCoding, GroupedPcmBits) {
  struct Case {
    int32_t m, alphabet, bits;
  };
  for (const Case& c : {Case{1, 3, 2}, Case{5, 3, 8}, Case{6, 3, 10}, Case{3, 5, 7}, Case{4, 5, 10},
                        Case{40, 9, 128}, Case{2, 9, 7}, Case{3, 11, 11}, Case{4, 13, 15}, Case{5, 13, 19},
                        Case{10, 17, 42}, Case{3, 8, 9}, Case{2, 7, 6}, Case{40, 8, 120}, Case{0, 9, 0},
                        Case{7, 15, 28}})
    EXPECT_EQ(pcm_group_bits(c.m, c.alphabet), c.bits) << c.m << " of " << c.alphabet;
  // Written in the same number of bits, first value most significant, and read back.
  const std::vector<int32_t> values = {8, 0, 3, 7, 5, 1, 2};
  BitWriter w;
  bitwriter_init(&w, nullptr);
  pcm_group_write(&w, values.data(), int32_t(values.size()), 9);
  EXPECT_EQ(w.total_bits, pcm_group_bits(7, 9));
  const int64_t bits = bitwriter_finish(&w);
  std::vector<uint8_t> bytes(w.buffer, w.buffer + bits / 8);
  surround_test::BitReader r{&bytes};
  // Five base-9 digits fit 16 bits, as 9^5 = 59049, and here make 52799. The last two digits take
  // 7 bits and make 11.
  uint32_t group = r.get(16);
  EXPECT_EQ(group, (((8u * 9 + 0) * 9 + 3) * 9 + 7) * 9 + 5);
  EXPECT_EQ(r.get(7), 1u * 9 + 2);
}

// The result is the smallest allowed LAV that covers the largest magnitude in both arrays: even
// values for levels, odd ones from 3 up for coherence.
TEST(SurroundCoding, LavChoice) {
  const int32_t zeros[4] = {0, 0, 0, 0}, small[4] = {1, -1, 0, 0}, three[4] = {0, -3, 2, 0}, big[4] = {0, 7, 0, -8};
  EXPECT_EQ(lav_choose(zeros, zeros, kParamLevels, 4), 2);
  EXPECT_EQ(lav_choose(small, zeros, kParamLevels, 4), 2);
  EXPECT_EQ(lav_choose(three, zeros, kParamLevels, 4), 4);
  EXPECT_EQ(lav_choose(zeros, big, kParamLevels, 4), 8);
  EXPECT_EQ(lav_choose(zeros, zeros, kParamCoherence, 4), 3);
  EXPECT_EQ(lav_choose(three, zeros, kParamCoherence, 4), 3);
  // Only three values are looked at, so the -8 in the fourth place does not count.
  EXPECT_EQ(lav_choose(big, zeros, kParamCoherence, 3), 7);
}

// The escape example: coherence time pairs, direction 0, LAV 3: (3, -3) is the escape 511 in
// 10 bits with no sign bit, and after the set its values 6 and 0 in 3 bits each.
TEST(SurroundCoding, EscapedPairGoesToGroupedPcm) {
  const int32_t a[1] = {3}, b[1] = {-3};
  BitWriter w;
  bitwriter_init(&w, nullptr);
  pairs_write_odd(&w, PairSet{a, b, 1, 1}, kTimePairsDirection0, 3);
  EXPECT_EQ(w.total_bits, 16);
  // The cost function has to predict the same size without writing anything.
  EXPECT_EQ(pairs_cost_odd(PairSet{a, b, 1, 1}, kTimePairsDirection0, 3), 16);
  bitwriter_finish(&w);
  std::vector<uint8_t> bytes(w.buffer, w.buffer + 2);
  surround_test::BitReader r{&bytes};
  EXPECT_EQ(r.get(10), 511u);
  EXPECT_EQ(r.get(3), 6u);
  EXPECT_EQ(r.get(3), 0u);
}

TEST(SurroundCoding, AllZeroDifferencesUseTheSmallestBlocks) {
  const int32_t zeros[20] = {};
  // Levels: LAV 2, frequency pairs of direction 0 code (0, 0) in 1 bit; time pairs of (0, 0) in 1.
  const PairModeCost level = pair_mode_cost(kParamLevels, zeros, zeros, 0, 0, 20, 2);
  EXPECT_EQ(level.pairing, 1);
  // The 40 values form 20 pairs of one bit each; the 3 extra bits are the pairing flag and the
  // 2-bit LAV code.
  EXPECT_EQ(level.bits, 20 * 1 + 3);
  // Coherence never uses LAV 1: LAV 3 with code 1, (0, 0) costs 2 bits in both pairings.
  const int32_t lav = lav_choose(zeros, zeros, kParamCoherence, 20);
  EXPECT_EQ(lav, 3);
  const PairModeCost coherence = pair_mode_cost(kParamCoherence, zeros, zeros, 0, 0, 20, lav);
  EXPECT_EQ(coherence.bits, 20 * 2 + 3);
  BitWriter w;
  bitwriter_init(&w, nullptr);
  pair_set_write(&w, kParamCoherence, zeros, zeros, 0, 0, 20, lav, coherence.pairing);
  EXPECT_EQ(w.total_bits, coherence.bits);
  bitwriter_finish(&w);
  std::vector<uint8_t> bytes(w.buffer, w.buffer + 1);
  surround_test::BitReader r{&bytes};
  EXPECT_EQ(r.get(1), uint32_t(coherence.pairing));
  EXPECT_EQ(r.get(2), 1u);
  // Odd band counts have only time pairs and no pairing flag.
  EXPECT_EQ(pair_mode_cost(kParamLevels, zeros, zeros, 0, 0, 1, 2).bits, 1 + 2);
}

// The coder chooses by predicted cost, so a prediction that differs from the written size would
// mislead it. Trials alternate between levels and coherence, every third has a single band, and
// multiples of 5 or 7 use the full value range to bring in large LAVs.
TEST(SurroundCoding, CostsMatchTheBitsWritten) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 300; ++trial) {
    const bool levels = trial % 2 == 0;
    const int32_t n = trial % 3 == 0 ? 1 : 20;
    const int32_t range = levels ? 8 : 7;
    std::vector<int32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    std::uniform_int_distribution<int32_t> small(-1, 1), wide(-range, range);
    for (int32_t i = 0; i < n; ++i) {
      a[size_t(i)] = trial % 5 == 0 ? wide(rng) : small(rng);
      b[size_t(i)] = trial % 7 == 0 ? wide(rng) : small(rng);
    }
    const int32_t kind = levels ? kParamLevels : kParamCoherence;
    const int32_t lav = lav_choose(a.data(), b.data(), kind, n);
    // The two directions run through (0, 0), (0, 1), (1, 0), (1, 1) as the trial number goes up.
    const int32_t da = trial % 4 / 2, db = trial % 2;
    const PairModeCost cost = pair_mode_cost(kind, a.data(), b.data(), da, db, n, lav);
    BitWriter w;
    bitwriter_init(&w, nullptr);
    // The writer is given the pairing that the cost was computed for; the other pairing could have
    // a different size.
    pair_set_write(&w, kind, a.data(), b.data(), da, db, n, lav, cost.pairing);
    EXPECT_EQ(w.total_bits, cost.bits) << "trial " << trial;
  }
}

}  // namespace
}  // namespace mp3

namespace mp3 {
namespace {

// Closing turns the collected counts into code lengths and averages, and the test reads them from
// the coder afterwards. Differences of 17 level indices run from -16 to 16, which makes 33
// symbols.
TEST(SurroundCoder, StatisticsCodesAtClose) {
  SurroundCoder coder;
  ASSERT_EQ(surround_coder_init(&coder, nullptr, nullptr), 1);
  EXPECT_EQ(coder.level_count, 17);
  EXPECT_EQ(coder.coherence_count, 8);
  EXPECT_EQ(coder.boxes, 5);
  // A symbol with count 0 gets no code and is marked with -2.
  coder.coherence_histogram.counts[3] = 0;
  surround_coder_close(&coder);
  // Equal counts of 33 symbols: lengths 5 and 6 with a Kraft sum of 1, average near log2 33.
  double kraft = 0;
  for (int32_t i = 0; i < 33; ++i) {
    EXPECT_TRUE(coder.level_histogram.code_lengths[i] == 5 || coder.level_histogram.code_lengths[i] == 6);
    kraft += std::ldexp(1.0, -coder.level_histogram.code_lengths[i]);
  }
  // A sum of 1 over 33 symbols means 31 codes of 5 bits and 2 of 6: 31/32 + 2/64.
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  EXPECT_NEAR(coder.level_histogram.entropy, std::log2(33.0), 1e-9);
  EXPECT_GE(coder.level_histogram.average_length, coder.level_histogram.entropy);
  EXPECT_EQ(coder.coherence_histogram.code_lengths[3], -2);
}

}  // namespace
}  // namespace mp3
