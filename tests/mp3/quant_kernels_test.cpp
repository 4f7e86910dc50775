// Quantiser kernels and tuning against values worked out another way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mp3/core/alloc_strategy.h"
#include "mp3/core/quant_kernels.h"
#include "mp3/core/quant_state.h"

namespace mp3 {
namespace {

// Both builds go through the same tests, so a new build added here is covered by each loop over
// this array.
const QuantKernels* const kBuilds[] = {&quant_kernels_x87, &quant_kernels_sse2};

TEST(QuantKernels, FastLog2) {
  // Powers of two must come out exact; other values may be off by 0.01.
  for (float x : {1.0f, 2.0f, 1024.0f, 0.125f}) EXPECT_EQ(fast_log2(x), std::log2(x));
  for (float x : {1.5f, 3.0f, 1e-5f, 123456.0f, 7.77e20f}) EXPECT_NEAR(fast_log2(x), std::log2(x), 0.01) << x;
}

TEST(QuantKernels, StepTablesClampToTheirRange) {
  // The multiplier is 2^(-3s/16), so step 16 gives 2^-3 = 0.125. The inverse is 2^(s/4), so step 8
  // gives 4. The two match through the power law: |x|^0.75 * 2^(-3s/16) equals (|x| *
  // 2^(-s/4))^0.75.
  EXPECT_FLOAT_EQ(step_multiplier(0), 1.0f);
  EXPECT_FLOAT_EQ(step_multiplier(16), 0.125f);
  EXPECT_NEAR(step_multiplier(-5), std::pow(2.0, 15.0 / 16), 1e-5);
  EXPECT_FLOAT_EQ(dequant_multiplier(8), 4.0f);
  // 143 is the highest step with a nonzero multiplier; from 144 on it is 0 and everything
  // quantises to silence.
  EXPECT_FLOAT_EQ(step_multiplier(143), float(std::pow(2.0, -3.0 * 143 / 16)));
  EXPECT_EQ(step_multiplier(144), 0.0f);
  EXPECT_EQ(dequant_multiplier(200), 0.0f);
  // Below the served range the tables would wrap; the step holds at the lowest served step.
  EXPECT_EQ(step_multiplier(-129), step_multiplier(-128));
  EXPECT_EQ(step_multiplier(-100000), step_multiplier(-128));
}

TEST(QuantKernels, DirectQuantisationOfBothBuilds) {
  // 37 is not a multiple of four, so a loop over four floats at a time leaves one line over.
  std::vector<float> x(37);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float((i % 2 ? -1 : 1) * (0.0 + 37.3 * i * i));
  // Puts a zero among nonzero neighbours, so that each build must handle it in the middle of a
  // run.
  x[5] = 0.0f;
  for (int32_t s : {-40, -3, 0, 7, 33}) {
    for (const QuantKernels* k : kBuilds) {
      // The prefill of 99 exposes an entry that the kernel fails to write.
      std::vector<int32_t> q(x.size(), 99);
      k->quant_band_direct(s, int32_t(x.size()), x.data(), q.data());
      for (size_t i = 0; i < x.size(); ++i) {
        // The reference follows the quantiser's definition in double precision. For x[1] = -37.3
        // at step 0, 37.3^0.75 = 15.09, plus 0.4054 is 15.50, which truncates to 15, so -15 is
        // expected.
        const double ref = std::trunc(std::pow(std::fabs(x[i]), 0.75) * std::pow(2.0, -3.0 * s / 16) + 0.4054);
        // The x87 form reads the power from nine mantissa bits: up to 0.15 % low.
        const double slack = k == &quant_kernels_x87 ? 1.0 + 0.0016 * ref : 1.0;
        EXPECT_LE(std::fabs(std::fabs(q[i]) - ref), slack) << s << " " << i;
        // A negative line may round to 0, which carries no sign, so the sign is checked on nonzero
        // results alone.
        if (x[i] < 0 && q[i] != 0) {
          EXPECT_LT(q[i], 0);
        }
      }
      EXPECT_EQ(q[5], 0);
    }
    std::vector<int32_t> zeros(x.size(), 5);
    // At step 144 the multiplier is 0, so each line becomes trunc(0.4054) = 0 however loud it is.
    quant_kernels_sse2.quant_band_direct(144, int32_t(x.size()), x.data(), zeros.data());
    for (int32_t v : zeros) EXPECT_EQ(v, 0);
  }
}

TEST(QuantKernels, BandNoiseStopsAt8192) {
  for (const QuantKernels* k : kBuilds) {
    const float* table = k->dequant_table();
    // Entry n holds n^(4/3), so entry 8 is 16. At 8191 the value is about 165000, and the
    // tolerance of 20 is roughly 0.01 % of it.
    EXPECT_NEAR(table[8], 16.0f, 1e-4);
    EXPECT_NEAR(table[8191], std::pow(8191.0, 4.0 / 3), 20.0);
    // Magnitudes given directly: at step 0 the multiplier is 1.
    float x[2] = {1.0f, -2.0f}, p[2] = {8191.0f, 3.0f};
    int32_t q[2];
    EXPECT_LT(k->quant_band_noise(x, p, q, 2, 0), kLargestFloat);
    EXPECT_EQ(q[0], 8191);
    // The size comes from p and the sign from x: p[1] is +3 but x[1] is negative.
    EXPECT_EQ(q[1], -3);
    // 8191.6 + 0.4054 passes 8192, one beyond the highest value allowed. The kernel then returns
    // kLargestFloat in place of a noise figure, though q[0] is still written.
    p[0] = 8191.6f;
    EXPECT_EQ(k->quant_band_noise(x, p, q, 2, 0), kLargestFloat);
    EXPECT_EQ(q[0], 8192);
  }
}

TEST(QuantKernels, MagnitudesAndFourthRoots) {
  float x[9] = {0.0f, 1.0f, -16.0f, 81.0f, 1e6f, -2.5f, 0.0f, 7.0f, 10000.0f}, p[9];
  PsyResult r{};
  // coded_bands tells the fourth-root kernel how many thresholds to convert.
  r.channel[0].coded_bands = 9;
  for (int32_t i = 0; i < 9; ++i) r.channel[0].allowed_distortion[i] = std::fabs(x[i]);
  for (const QuantKernels* k : kBuilds) {
    k->quant_band_magnitudes(p, x, 9);
    float roots[2 * kBandSlots] = {};
    k->quant_band_fourth_root(roots, &r, 0, 1);
    for (int32_t i = 0; i < 9; ++i) {
      // The magnitudes keep the sign of the line, so -16 becomes -8. The added 1e-6 keeps the
      // tolerance above zero for the lines that are zero.
      EXPECT_NEAR(p[i], std::copysign(std::pow(std::fabs(x[i]), 0.75), x[i]), 1e-4 * std::fabs(p[i]) + 1e-6);
      EXPECT_NEAR(roots[i], std::pow(std::fabs(x[i]), 0.25), 2e-3 * roots[i] + 1e-6);
    }
  }
}

TEST(QuantTuning, QualityAndRateTables) {
  // Each case needs its own state. The last row sets quality 0 and gives a bit rate instead; the
  // row at 22050 Hz expects twice the constant of 44100 Hz at the same quality.
  struct Case {
    int32_t quality, vbr_rate, sample_rate;
    float constant;
  } cases[] = {{100, 0, 44100, 3500.0f}, {110, 0, 44100, 4200.0f}, {50, 0, 44100, 1025.0f},
               {100, 0, 22050, 7000.0f}, {0, 128000, 48000, 5000.0f}};
  for (const Case& c : cases) {
    QuantState* s = nullptr;
    ASSERT_EQ(quant_state_create(&s), 0);
    QuantConfig q{};
    q.coded_channels = 2;
    q.quality = c.quality;
    q.vbr_bit_rate = c.vbr_rate;
    q.sample_rate = c.sample_rate;
    q.max_frame_bits = 4000;
    EXPECT_EQ(quant_configure(s, q), 0);
    EXPECT_NEAR(s->pe_constant, c.constant, 0.5f) << c.quality;
    quant_state_destroy(s);
  }
  quant_state_destroy(nullptr);
}

TEST(QuantTuning, MinimumSnrByRate) {
  AllocState a{};
  // The same AllocState is tuned three times, so each call must overwrite what the one before it
  // left.
  alloc_tune(&a, 1000.0f, 20000, 1.0f);
  for (int32_t b = 0; b <= 8; ++b) EXPECT_NEAR(a.minsnr_long[b], 0.2371f, 1e-4) << b;
  EXPECT_FLOAT_EQ(a.minsnr_long[9], 0.32f);
  EXPECT_FLOAT_EQ(a.minsnr_long[21], 0.63f);
  EXPECT_EQ(a.hole_start_long, 8);
  // 0.8 times the mean of 1000 passed in.
  EXPECT_FLOAT_EQ(a.pe_min, 800.0f);
  alloc_tune(&a, 1000.0f, 64000, 2.0f);
  for (int32_t b = 0; b <= 2; ++b) EXPECT_NEAR(a.minsnr_long[b], 0.01f, 1e-6);
  for (int32_t b = 11; b < 22; ++b) EXPECT_FLOAT_EQ(a.minsnr_long[b], 0.5f);
  EXPECT_EQ(a.hole_start_short, 39);
  alloc_tune(&a, 1000.0f, 64000, 0.5f);
  EXPECT_EQ(a.hole_start_long, 0);
}

TEST(QuantTuning, DualChannelBudgetsSplit) {
  QuantState* s = nullptr;
  ASSERT_EQ(quant_state_create(&s), 0);
  QuantConfig q{};
  q.coded_channels = 2;
  q.dual_channel = 1;
  q.mean_frame_bits = 4093;
  q.mean_granule_bits = 2046;
  q.max_frame_bits = 8000;
  quant_budget_setup(q, s);
  // 4093 is odd: the halves 2046 and 2047 differ by one so that no bit is lost.
  EXPECT_EQ(s->budget[0]->mean_frame_bits, 2046);
  EXPECT_EQ(s->budget[1]->mean_frame_bits, 2047);
  EXPECT_EQ(s->budget[0]->channels, 1);
  // Half the frame maximum, 8000 / 2 = 4000, over half the granule mean, 2046 / 2 = 1023.
  EXPECT_FLOAT_EQ(s->budget[0]->ratio, 4000.0f / 1023.0f);
  quant_state_destroy(s);
}

TEST(AllocStrategy, ReservoirCurvesAndAdaptation) {
  float lo = 800, hi = 1200;
  pe_range_adapt(1000, &lo, &hi);
  // A value inside the range draws both ends towards it at different speeds: lo moves 0.3 of its
  // distance of 200, to 860, and hi moves 0.07 of its own 200, to 1186.
  EXPECT_NEAR(lo, 860, 0.01);
  EXPECT_NEAR(hi, 1186, 0.01);
  lo = 800, hi = 1200;
  pe_range_adapt(2000, &lo, &hi);
  // A value above the range moves hi all the way to 2000, while lo rises by 240, which is 0.3 of
  // the 800 overshoot.
  EXPECT_NEAR(lo, 1040, 0.01);
  EXPECT_NEAR(hi, 2000, 0.01);
  AllocState a{};
  alloc_tune(&a, 1000.0f, 64000, 1.0f);
  // No reservoir: f = min(1, 0.95 fill / mean + 0.9, ratio).
  EXPECT_FLOAT_EQ(bitres_factor(0.0f, 0.0f, 1000.0f, 4.0f, 900.0f, 0, &a), 0.9f);
  // 0.95 + 0.9 = 1.85 is capped at 1; in the next call the ratio of 0.5 is the smallest term and
  // wins.
  EXPECT_FLOAT_EQ(bitres_factor(1000.0f, 0.0f, 1000.0f, 4.0f, 900.0f, 0, &a), 1.0f);
  EXPECT_FLOAT_EQ(bitres_factor(1000.0f, 0.0f, 1000.0f, 0.5f, 900.0f, 0, &a), 0.5f);
  // Starting from 1.1 makes a reset to 1 visible. It happens when no bits were spent before, and
  // when the expectation jumps.
  float s = 1.1f;
  alloc_scale_adapt(&s, 1000.0f, 1000.0f, 0);
  EXPECT_EQ(s, 1.0f);
  s = 1.1f;
  alloc_scale_adapt(&s, 1600.0f, 1000.0f, 847);  // expectation jumped by half
  EXPECT_EQ(s, 1.0f);
  s = 1.1f;
  alloc_scale_adapt(&s, 1000.0f, 1000.0f, 847);  // 1.18 x 847 = 999.5: on target
  // On target the factor is smoothed, not reset: 0.2 * 1.0005 + 0.8 * 1.1 = 1.0801.
  EXPECT_NEAR(s, 0.2f * 1000.0f / 999.46f + 0.8f * 1.1f, 1e-4);
}

TEST(AllocStrategy, SharesFollowPeWithinTheirFloor) {
  PsyResult r{};
  GranuleRecord node{};
  node.psy = &r;
  for (float mean : {1200.0f, 2400.0f}) {
    node.estimate[0].pe_sum = 300.0f;
    node.estimate[1].pe_sum = 100.0f;
    // The total has to equal the sum of the two channels, since the shares are taken from their
    // proportions.
    node.pe_total = 400.0f;
    AllocState a{};
    alloc_tune(&a, 400.0f, 64000, 1.0f);
    float shares[2];
    // Capacity 0 and a large fill give f = 1; the PE stays below the target, so nothing adapts.
    alloc_cbr(&a, &node, shares, 2, mean, 10 * mean, 0.0f, 10.0f, 0, 2, quant_kernels_sse2);
    // w is the least share of a channel. 60 / 1200 = 0.05 and 60 / 2400 = 0.025 are both raised to
    // 0.1, so the louder channel gets 0.8 * 0.75 + 0.1 = 0.7 and the other 0.3.
    const float w = std::clamp(60.0f / mean, 0.1f, 0.5f);
    EXPECT_NEAR(shares[0], (1 - 2 * w) * 0.75f + w, 1e-6);
    EXPECT_NEAR(shares[0] + shares[1], 1.0f, 1e-6);
  }
  // With no entropy at all the proportions would be 0 / 0, so the bits are split evenly.
  node.pe_total = 0.0f;
  AllocState a{};
  float shares[2];
  alloc_cbr(&a, &node, shares, 2, 1000.0f, 0.0f, 0.0f, 10.0f, 0, 2, quant_kernels_sse2);
  EXPECT_EQ(shares[0], 0.5f);
  EXPECT_EQ(shares[1], 0.5f);
}

TEST(AllocStrategy, RateStatisticsRoundTrip) {
  RateStats s{};
  ratestat_init(&s, 1000.0f, 0);
  EXPECT_EQ(s.split, 1);
  ratestat_add(&s, 1250.0f, 0);
  // 1250 lies midway between bins 2 and 3, so its weight is divided equally.
  EXPECT_FLOAT_EQ(s.histogram_long[2], 0.5f);
  EXPECT_FLOAT_EQ(s.histogram_long[3], 0.5f);
  ratestat_add(&s, 99999.0f, 2);  // held at the last bin, short histogram
  EXPECT_NEAR(s.histogram_short[19], 0.998f, 1e-4);
  ratestat_remove(&s, 99999.0f, 2);
  // The removal takes back the second entry, leaving the one at 1250.
  EXPECT_EQ(s.count, 1);
  const float y = ratestat_solve(&s, 800.0f);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_GE(y, 1.0f);
  EXPECT_LE(y, 30000.0f);
  ratestat_curve(&s, y);
  // The lookup interpolates as the histogram does: 1250 reads the mean of curve points 2 and 3.
  EXPECT_NEAR(ratestat_lookup(&s, 1250.0f, 0), 0.5f * (s.curve_long[2] + s.curve_long[3]), 1e-3);
}

}  // namespace
}  // namespace mp3
