// The threshold adaptation's edges on granules laid out by hand: bands at their threshold, the
// meeting point of the two PE formulas, the choice between correction and the minimum-SNR and
// hole steps at 1.15 times the target, and the hole start bands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mp3/core/psy_model.h"
#include "mp3/core/quant_kernels.h"
#include "mp3/core/threshold_adapt.h"

namespace mp3 {
namespace {

constexpr int32_t kBands = 22;

// One long-block channel of 22 coded bands, energies 1 + b, each band at its threshold (E = T),
// two estimated lines per band, and a PE offset that alone makes the PE total.
struct Granule {
  std::unique_ptr<PsyResult> result = std::make_unique<PsyResult>();
  std::unique_ptr<GranuleRecord> node = std::make_unique<GranuleRecord>();
  MinSnr current = {};
  float long_table[kBandSlots] = {};
  float short_table[kBandSlots] = {};

  explicit Granule(int32_t pe_offset) {
    node->psy = result.get();
    PsyChannelResult& ch = result->channel[0];
    ch.block_type = 0;
    ch.windows = 1;
    ch.band_count = kBands;
    ch.coded_bands = kBands;
    BandEstimate& est = node->estimate[0];
    est.pe_offset = pe_offset;
    for (int32_t b = 0; b < kBands; ++b) {
      ch.band_energy[b] = float(1 + b);
      ch.allowed_distortion[b] = ch.band_energy[b];
      est.log2_energy[b] = std::log2(ch.band_energy[b]);
      est.estimated_lines[b] = 2;
    }
    for (float& v : long_table) v = 0.5f;
    for (float& v : short_table) v = 0.5f;
    pe_recompute(node.get(), result.get(), 0, 1);
  }
  void adapt(float target, HoleStart holes) {
    thr_adapt(result.get(), node.get(), long_table, short_table, current, holes, 1, target, 0, 1,
              quant_kernels_sse2);
  }
  float T(int32_t b) const { return result->channel[0].allowed_distortion[b]; }
  float E(int32_t b) const { return result->channel[0].band_energy[b]; }
};

TEST(ThresholdAdaptEdges, ABandAtItsThresholdHasNoPEAndStaysMarked) {
  Granule g(0);
  EXPECT_EQ(g.node->pe_total, 0.0f);
  for (int32_t b = 0; b < kBands; ++b) {
    EXPECT_EQ(g.node->estimate[0].pe[b], 0.0f) << b;
    EXPECT_EQ(g.node->estimate[0].active_lines[b], 0) << b;
  }
  BandMarks marks = {};
  thr_active_mask(marks, g.result.get(), 1, 0, 1);
  for (int32_t b = 0; b < kBands; ++b) EXPECT_EQ(marks[0][b], 1) << b;
  // Just below its threshold a band is out of hole avoidance.
  g.result->channel[0].band_energy[5] = std::nextafter(g.T(5), 0.0f);
  thr_active_mask(marks, g.result.get(), 1, 0, 1);
  EXPECT_EQ(marks[0][5], 0);
}

TEST(ThresholdAdaptEdges, BothPEFormulasGiveThreeLinesAtLThree) {
  // ldE = 3 and T = 1 give L = 3 exactly; just above T = 1 the low formula applies.
  for (float allowed : {1.0f, std::nextafter(1.0f, 2.0f)}) {
    BandEstimate est{};
    est.log2_energy[0] = 3.0f;
    est.estimated_lines[0] = 10;
    const float energy[1] = {8.0f};
    const float distortion[1] = {allowed};
    pe_estimate(&est, energy, distortion, 1);
    EXPECT_NEAR(est.pe[0], 30.0f, 1e-4f) << allowed;
    EXPECT_NEAR(est.pe_sum, 30.0f, 1e-4f) << allowed;
  }
}

TEST(ThresholdAdaptEdges, AtOnePointOneFiveTimesTheTargetTheMinimumSNRStepsRun) {
  // With every band at its threshold no reduction changes anything, so the PE after the two
  // reductions is the offset: 115 = 1.15 x 100 exactly in floats.
  const float at = 100.0f, just_above = std::nextafter(100.0f, 200.0f);
  ASSERT_EQ(1.15f * at, 115.0f);
  ASSERT_GT(1.15f * just_above, 115.0f);

  Granule below(115);  // PE just below 1.15 x target: the correction, which has no active line
  below.adapt(just_above, HoleStart{22, 39});
  for (int32_t b = 0; b < kBands; ++b) {
    EXPECT_EQ(below.T(b), below.E(b)) << b;
    EXPECT_EQ(below.current[0][b], 0.5f) << b;
  }

  Granule raised(115);  // PE at 1.15 x target: every band's minimum SNR rises to 0.8
  raised.adapt(at, HoleStart{22, 39});
  for (int32_t b = 0; b < kBands; ++b) {
    EXPECT_EQ(raised.current[0][b], 0.8f) << b;
    EXPECT_EQ(raised.T(b), 0.8f * raised.E(b)) << b;  // and no band was given up
  }
  // The raise adds 1.5 estimated lines per band: 115 + 22 x 3, still above 1.05 x 100.
  EXPECT_FLOAT_EQ(raised.node->pe_total, 115.0f + 66.0f);
}

TEST(ThresholdAdaptEdges, HoleStartBandsBoundTheBandsGivenUp) {
  // From band 0 on, every band below the mean energy (11.5) may be given up (T = 2E) until the
  // running PE falls below 105; here it never does, so all eleven are.
  Granule open(115);
  open.adapt(100.0f, HoleStart{0, 0});
  for (int32_t b = 0; b < kBands; ++b)
    EXPECT_EQ(open.T(b), (open.E(b) < 11.5f ? 2.0f : 0.8f) * open.E(b)) << b;
  // Starting at band 22 of 22 the step finds no band.
  Granule closed(115);
  closed.adapt(100.0f, HoleStart{22, 39});
  for (int32_t b = 0; b < kBands; ++b) EXPECT_EQ(closed.T(b), 0.8f * closed.E(b)) << b;
}

}  // namespace
}  // namespace mp3
