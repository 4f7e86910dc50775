/*
 * Checks the input ring and the perceptual entropy estimate apart from the full model. The ring
 * test repeats write, read and advance in that order, since the read offsets count from a position
 * that the advance moves. The entropy tests set up band energies, thresholds and line counts by
 * hand and compare the cost per band and the sum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/psy_model.h"
#include "mp3/core/psy_state.h"

namespace mp3 {
namespace {

TEST(InputRing, EveryRunOfASpanIsContiguousAcrossTheWrap) {
  InputRing ring{};
  ASSERT_EQ(input_ring_init(&ring, 144), 0);
  input_ring_reset(&ring);
  EXPECT_EQ(ring.span, 720);
  EXPECT_EQ(ring.length, 1872);
  std::vector<float> pairs(2 * 576);
  // Counting from 1 gives every pair its own value. Nine granules write 5184 pairs, more than
  // twice 1872, so the ring has to wrap.
  float next = 1.0f;
  // The newest granule always sits at offsets 144 to 719 from the read position.
  for (int g = 0; g < 9; ++g) {
    for (int i = 0; i < 576; ++i) pairs[2 * i] = pairs[2 * i + 1] = next++;
    input_ring_write(&ring, pairs.data(), 576);
    const float* p = input_ring_at(&ring, 144, 0);
    for (int i = 0; i < 576; ++i) ASSERT_EQ(p[2 * i], float(576 * g + i + 1)) << g << " " << i;
    const float* r = input_ring_at(&ring, 144, 1);
    ASSERT_EQ(r[0], float(576 * g + 1));
    input_ring_advance(&ring, 576);
  }
  input_ring_free(&ring);
}

TEST(PeEstimate, BandsAtOrBelowTheirThresholdCostNothingAndBothFormulasMeetAtThree) {
  BandEstimate est{};
  est.pe_offset = 0;
  // Band 0: E = T; band 1: L exactly 3 (E 8 times T in amplitude terms: ldE - log2 T = 3).
  const float energy[2] = {4.0f, 64.0f};
  const float allowed[2] = {4.0f, 8.0f};
  est.log2_energy[1] = 6.0f;  // log2 64
  est.estimated_lines[0] = est.estimated_lines[1] = 10;
  pe_estimate(&est, energy, allowed, 2);
  EXPECT_EQ(est.pe[0], 0.0f);
  EXPECT_EQ(est.active_lines[0], 0);
  EXPECT_NEAR(est.pe[1], 3.0f * 10, 1e-4);
  EXPECT_NEAR(1.3219281f + 0.5593573f * 3.0f, 3.0f, 1e-6);
  EXPECT_EQ(est.active_lines[1], 10);
  est.pe_offset = 125;
  // The second call must give 125 + 30 = 155 and not 185: the sum is rebuilt on each call instead
  // of growing.
  pe_estimate(&est, energy, allowed, 2);
  EXPECT_NEAR(est.pe_sum, 125 + 30, 1e-3);
}

TEST(PeEstimate, ApproximateLog2) {
  for (float x : {1.0f, 2.0f, 3.0f, 1000.0f, 1e-5f, 123456.0f}) EXPECT_NEAR(approx_log2(x), std::log2(x), 0.01) << x;
  EXPECT_EQ(approx_log2(8.0f), 3.0f);
}

}  // namespace
}  // namespace mp3
