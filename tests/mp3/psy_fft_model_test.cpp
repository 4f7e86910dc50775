/*
 * Runs the FFT-based psychoacoustic model at 44100 Hz and checks its setup, its thresholds for
 * silence, and its tonality for a tone and for noise; two further tests call its helper functions
 * directly. The fixture creates and then initialises one state, and each granule is fed in before
 * it is analysed. The state carries over from granule to granule, so the signal tests run several
 * before looking at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "mp3/core/psy_masking.h"
#include "mp3/core/psy_model.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

class FftModel : public ::testing::Test {
 protected:
  void SetUp() override {
    const PsySettings s{44100, 320000, 320000, 1, 16000.0f, 0, 0, 1};
    ASSERT_EQ(psy_create(&state, s), 0);
    ASSERT_EQ(psy_init(state, s), 0);
    // The record only borrows the result; the fixture owns both, and they outlive every granule
    // call.
    record->psy = result.get();
  }
  void TearDown() override { psy_destroy(state); }
  // Takes 576 interleaved pairs, 1152 floats. The tests fill the even entries alone, so the signal
  // is in channel 0 and the other channel stays silent.
  void granule(const std::vector<float>& pairs) {
    psy_input(state, pairs.data(), 576);
    psy_granule(state, 0, record.get(), 0);
  }
  PsyState* state = nullptr;
  std::unique_ptr<PsyResult> result = std::make_unique<PsyResult>();
  std::unique_ptr<GranuleRecord> record = std::make_unique<GranuleRecord>();
};

TEST_F(FftModel, ConfigurationAt320k) {
  const PsyConfig& c = state->long_config;
  EXPECT_EQ(c.partition_count, 76);
  EXPECT_NEAR(c.nmt, 30.0f, 1e-3);
  EXPECT_NEAR(c.tmn, 30.0f, 1e-3);
  EXPECT_EQ(c.pre_echo_factor, 2.0f);
  EXPECT_EQ(c.loudness_reference, 1e7f);
  EXPECT_EQ(state->short_config.lowpass_line, std::min(state->short_config.band_starts[12],
                                                       int32_t(192 * 2 * 16000.0 / 44100)));
  EXPECT_EQ(psy_delay(state), 144);
  // The buffer is interleaved, so the write position is 752 sample pairs in, or 1504 floats.
  EXPECT_EQ(psy_input_ptr(state), state->ring.buffer + 2 * 752);
}

TEST_F(FftModel, SilenceGivesTheAbsoluteThreshold) {
  std::vector<float> zeros(2 * 576, 0.0f);
  for (int g = 0; g < 3; ++g) granule(zeros);
  const PsyConfig& c = state->long_config;
  const PsyChannel& ch = state->channel[0];
  for (int p = 0; p < c.partitions_below_lowpass; ++p) EXPECT_FLOAT_EQ(ch.threshold[p], c.ath[p]) << p;
  const PsyChannelResult& r = result->channel[0];
  int p = 0;
  for (int b = 0; b < r.coded_bands; ++b) {
    float m = 1e30f;
    int n = 0;
    // p runs on from band to band, so each partition is counted once, in the band where it ends.
    // The band's allowance is its lowest partition threshold times the number of partitions, plus
    // a tiny floor.
    for (; p < c.partitions_below_lowpass && c.partition_starts[p + 1] <= c.band_starts[b + 1]; ++p, ++n)
      m = std::min(m, c.ath[p]);
    EXPECT_FLOAT_EQ(r.allowed_distortion[b], m * n + 1e-7f) << b;
  }
}

TEST_F(FftModel, ToneIsTonalAndNoiseIsNot) {
  const double f = 44100.0 * 100.5 / 1024;  // the centre of bin 100
  std::vector<float> pairs(2 * 576);
  // The sample counter runs on across granules. A granule holds 576 * 100.5 / 1024 = 56.5 periods,
  // so restarting at zero would break the phase at each border and make the tone look less
  // predictable.
  int64_t n0 = 0;
  for (int g = 0; g < 6; ++g) {
    for (int n = 0; n < 576; ++n, ++n0) pairs[2 * n] = float(3000 * std::sin(2 * M_PI * f * n0 / 44100));
    granule(pairs);
  }
  const PsyConfig& c = state->long_config;
  const PsyChannel& ch = state->channel[0];
  int tone_partition = 0;
  for (int p = 0; p < c.partitions_below_lowpass; ++p)
    if (c.partition_starts[p] * 512 / 576 <= 100) tone_partition = p;
  EXPECT_GT(ch.tonality[tone_partition], 0.8f);
  const auto noise = test::analysis_noise(576 * 6, 3000.0, 3);
  // The same state goes on from the tone, so these granules also show that the old tonality fades
  // instead of sticking.
  for (int g = 0; g < 6; ++g) {
    for (int n = 0; n < 576; ++n) pairs[2 * n] = noise[576 * g + n];
    granule(pairs);
  }
  EXPECT_LT(ch.tonality[tone_partition], 0.3f);
}

TEST(FftModelParts, LocalUnpredictability) {
  std::vector<float> flat(40, 4.0f), c(40);
  unpredictability_local(flat.data(), 40, c.data());
  for (float v : c) EXPECT_FLOAT_EQ(v, 1.0f);
  // A lone peak 10^12 times its neighbours must come out near 0, the opposite end from the flat
  // spectrum's 1.
  std::vector<float> peak(40, 1e-6f);
  peak[20] = 1e6f;
  unpredictability_local(peak.data(), 40, c.data());
  EXPECT_LT(c[20], 0.01f);
}

TEST(FftModelParts, TransientOffsets) {
  segment_weights_init();
  float steady[12];
  std::fill(steady, steady + 12, 1e6f);
  EXPECT_EQ(nmt_offset_long(steady, 0), 0.0f);
  float jump[12];
  std::fill(jump, jump + 12, 1e3f);
  // The last of the twelve values jumps by a factor of 10^6. The offset must react yet stay within
  // its cap, 15 for long blocks and 10 for short ones.
  jump[11] = 1e9f;
  EXPECT_GT(nmt_offset_long(jump, 0), 0.0f);
  EXPECT_LE(nmt_offset_long(jump, 0), 15.0f);
  EXPECT_LE(nmt_offset_short(jump, 2), 10.0f);
  // All-zero energies must give a plain 0; a ratio of 0 to 0 would yield NaN, which fails the
  // comparison.
  float silent[12] = {};
  EXPECT_EQ(nmt_offset_long(silent, 0), 0.0f);
}

}  // namespace
}  // namespace mp3
