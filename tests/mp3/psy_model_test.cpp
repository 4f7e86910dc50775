/*
 * Feeds synthetic stereo signals through the psychoacoustic model granule by granule and checks
 * the thresholds, the stereo choice and the intensity positions that come out. The model tests
 * share one path: 576 interleaved pairs go in, the analysis runs, and the outcome is read from a
 * PsyResult that the GranuleRecord points to. One state serves all granules of a test, so the
 * order of the signals matters. The remaining tests call the stereo decision and table functions
 * directly with hand-worked numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mp3/core/psy_model.h"
#include "mp3/core/stereo_decisions.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

// Owns the model state; record refers to result without owning it. Both are built by their member
// initialisers before the constructor body runs, so result.get() is valid there. The checks are
// EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
struct Model {
  explicit Model(const PsySettings& s) {
    EXPECT_EQ(psy_create(&state, s), 0);
    EXPECT_EQ(psy_init(state, s), 0);
    record->psy = result.get();
  }
  ~Model() { psy_destroy(state); }
  // pairs must hold 1152 floats, left and right interleaved. The input has to go in before the
  // analysis that uses it.
  void granule(const float* pairs, int32_t g = 0) {
    psy_input(state, pairs, 576);
    psy_granule(state, g, record.get(), 0);
  }
  PsyState* state = nullptr;
  std::unique_ptr<PsyResult> result = std::make_unique<PsyResult>();
  std::unique_ptr<GranuleRecord> record = std::make_unique<GranuleRecord>();
};

PsySettings settings(int32_t rate, int32_t br, int32_t channels, float bw) {
  return PsySettings{rate, br, br, channels, bw, 0, 1, 0};
}

TEST(PsyModel, SilenceGivesTheAbsoluteThresholdAndNoiseNeverLess) {
  Model m(settings(44100, 128000, 2, 16000.0f));
  const PsyConfig& cfg = m.state->long_config;
  std::vector<float> zeros(2 * 576, 0.0f);
  // From the very first granule on: nothing before it may lower its thresholds.
  m.granule(zeros.data());
  for (int b = 0; b < cfg.bands_below_lowpass; ++b)
    EXPECT_FLOAT_EQ(m.result->channel[0].allowed_distortion[b], cfg.ath[b]) << b;
  for (int g = 0; g < 2; ++g) m.granule(zeros.data());
  const PsyChannelResult& r = m.result->channel[0];
  ASSERT_EQ(r.block_type, 0);
  ASSERT_EQ(r.coded_bands, cfg.bands_below_lowpass);
  for (int b = 0; b < r.coded_bands; ++b) EXPECT_FLOAT_EQ(r.allowed_distortion[b], cfg.ath[b]) << b;
  EXPECT_EQ(m.record->pe_total, 0.0f);
  // Granules of independent channels and of one signal in both (which codes as mid/side): the
  // floor holds for the thresholds of either coding.
  int ms_granules = 0, lr_granules = 0;
  for (int g = 0; g < 12; ++g) {
    auto noise = test::analysis_noise(2 * 576, g % 3 == 0 ? 20000.0 : 300.0, uint32_t(g + 1));
    // Odd granules copy left over right, which gives two identical channels.
    if (g % 2 == 1)
      for (int i = 0; i < 576; ++i) noise[2 * i + 1] = noise[2 * i];
    m.granule(noise.data());
    ++(m.result->mid_side ? ms_granules : lr_granules);
    for (int c = 0; c < 2; ++c) {
      const PsyChannelResult& rc = m.result->channel[c];
      const PsyConfig& k = rc.block_type == 2 ? m.state->short_config : cfg;
      for (int b = 0; b < rc.coded_bands; ++b) {
        // With three windows, three slots in a row share one entry of the threshold table: slots
        // 6, 7 and 8 are all held against band 2.
        const int band = rc.windows == 3 ? b / 3 : b;
        if (m.result->intensity && c == 1) continue;
        ASSERT_GE(rc.allowed_distortion[b], k.ath[band] * 0.999f)
            << "granule " << g << " channel " << c << " band " << b << " mid/side " << m.result->mid_side;
      }
    }
  }
  // Both codings must have occurred, or the loop would have tested the floor for one of them
  // alone.
  EXPECT_GT(ms_granules, 0);
  EXPECT_GT(lr_granules, 0);
}

// The balance a standard decoder derives from the positions and the intensity_scale of the stream.
TEST(PsyModel, IntensityPositionsDecodeToTheComputedBalanceAt22050) {
  Model m(settings(22050, 48000, 2, 9000.0f));
  ASSERT_EQ(m.state->long_config.intensity_enabled, 1);
  const double rate = 22050;
  std::vector<float> pairs(2 * 576);
  // Runs on across granules so that the tones stay continuous; restarting at 0 would put a phase
  // jump every 576 samples.
  int32_t n0 = 0;
  for (int g = 0; g < 10; ++g) {
    for (int n = 0; n < 576; ++n, ++n0) {
      double low = 0, high = 0;
      for (double f : {300.0, 700.0, 1500.0, 2500.0}) low += 3000 * std::sin(2 * M_PI * f * n0 / rate + f);
      for (double f : {4700.0, 5600.0, 6300.0, 7100.0, 8200.0}) high += 3000 * std::sin(2 * M_PI * f * n0 / rate + f);
      pairs[2 * n] = float(low + high);
      // Halving the high tones puts right 6.02 dB below left there, as 20 log10 0.5 = -6.02. The
      // nine tones add up to at most 27000, within the 16-bit range.
      pairs[2 * n + 1] = float(low + 0.5 * high);
    }
    m.granule(pairs.data());
  }
  ASSERT_EQ(m.result->intensity, 1);
  const int32_t scale = psy_intensity_scale(m.state);
  EXPECT_EQ(scale, 1);
  const PsyConfig& cfg = m.state->long_config;
  const int32_t bound = m.result->channel[1].band_limit[0];
  int32_t checked = 0;
  for (int b = bound; b < cfg.bands_below_lowpass; ++b) {
    const double lo = cfg.band_starts[b] * rate / 1152, hi = cfg.band_starts[b + 1] * rate / 1152;
    bool has_tone = false;
    for (double f : {4700.0, 5600.0, 6300.0, 7100.0, 8200.0}) has_tone = has_tone || (f >= lo && f < hi);
    // A band without a tone holds little but leakage, so its balance says nothing about the 0.5
    // mixed in above.
    if (!has_tone) continue;
    float l, r;
    intensity_decoder_gains(1, scale, m.result->intensity_position[b], &l, &r);
    // With scale 1 the positions lie 3.01 dB apart, so a tolerance of 1 dB accepts just the one
    // two steps down.
    EXPECT_NEAR(20 * std::log10(r / l), -6.02, 1.0) << "band " << b;
    ++checked;
  }
  EXPECT_GT(checked, 2);
}

TEST(PsyModel, IntensityTablesAgreeWithTheDecoderForBothScales) {
  for (int32_t scale : {0, 1}) {
    IntensityTable t;
    intensity_table_init(&t, 1, scale);
    for (int p = 0; p < t.count; ++p) {
      float l, r;
      intensity_decoder_gains(1, scale, p, &l, &r);
      // Ratios are compared because the table is normalised to unit power, which the decoder's
      // gains need not be.
      EXPECT_NEAR(t.right[p] / t.left[p], r / l, 1e-5) << p;
      EXPECT_NEAR(t.left[p] * t.left[p] + t.right[p] * t.right[p], 1.0, 1e-6);
    }
  }
  IntensityTable s1;
  intensity_table_init(&s1, 1, 1);
  // Position 1 weights left by 0.7071 against 1 for right: 0.7071 / sqrt(1.5) = 0.5774 and 1 /
  // sqrt(1.5) = 0.8165. Position 3 weights left by 0.5: 0.5 / sqrt(1.25) = 0.4472.
  EXPECT_NEAR(s1.left[1], 0.5774, 1e-4);
  EXPECT_NEAR(s1.right[1], 0.8165, 1e-4);
  EXPECT_NEAR(s1.left[3], 0.4472, 1e-4);
}

TEST(PsyModel, IdenticalLoudChannelsGoMidSide) {
  Model m(settings(44100, 128000, 2, 16000.0f));
  const auto noise = test::analysis_noise(576 * 6, 8000.0, 77);
  std::vector<float> pairs(2 * 576);
  for (int g = 0; g < 6; ++g) {
    for (int n = 0; n < 576; ++n) pairs[2 * n] = pairs[2 * n + 1] = noise[576 * g + n];
    m.granule(pairs.data(), 0);
  }
  ASSERT_EQ(m.result->mid_side, 1);
  for (int k = 0; k < 576; ++k) ASSERT_NEAR(m.result->channel[1].lines[k], 0.0f, 1e-3);
}

TEST(StereoDecisions, MidSideHysteresis) {
  // log2 LR = 10, so with the sticky flag mid/side holds below 11.4 and without it needs below 9.4.
  const double lr = std::exp2(-10.0);
  // log2 MS = 11 falls between the two limits, so this call and the next differ by the flag alone.
  EXPECT_EQ(ms_cost_compare(1, lr, std::exp2(-11.0), 0, 0), 1);
  EXPECT_EQ(ms_cost_compare(0, lr, std::exp2(-11.0), 0, 0), 0);
  EXPECT_EQ(ms_cost_compare(0, lr, std::exp2(-9.0), 0, 0), 1);
  // The same with the products carried as mantissa and an exponent of 58.
  // log2 LR = 68: mid/side needs log2 MS below 63.92 without the sticky flag, below 77.52 with it.
  EXPECT_EQ(ms_cost_compare(0, std::exp2(-10.0), std::exp2(-2.0), -58, -58), 1);
  // log2 MS = 8 + 58 = 66 lies between 63.92 and 77.52, so here too the flag decides.
  EXPECT_EQ(ms_cost_compare(0, std::exp2(-10.0), std::exp2(-8.0), -58, -58), 0);
  EXPECT_EQ(ms_cost_compare(1, std::exp2(-10.0), std::exp2(-8.0), -58, -58), 1);
}

TEST(StereoDecisions, PositionConversionLongToShortMpeg1) {
  int32_t positions[39] = {};
  positions[0] = 1;
  positions[1] = 2;
  positions[2] = 2;  // mean 5/3 rounds to 2
  int32_t out[39] = {};
  // Truncating 5/3 would give 1, so this case tells rounding from truncation.
  is_positions_convert(0, 0, 1, positions, out);
  EXPECT_EQ(out[0], 2);
}

}  // namespace
}  // namespace mp3
