// The six-channel analysis and downmix on signals whose outcome follows from the downmix gains
// and the parameter definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "mp3/surround/surround.h"
#include "tests/mp3/support/surround_signals.h"

namespace mp3 {
namespace {

using surround_test::new_context;
using surround_test::run_path;
using surround_test::six_channels;

constexpr int32_t kLatency = 1024 - 576;  // overlap-add: the downmix lags its input by N - hop

// Closes the context when the test body is left, also when a failed ASSERT returns early.
struct ContextCloser {
  SurroundContext* c;
  ~ContextCloser() { surround_close(&c); }
};

// Root mean square of one channel of an interleaved signal over frames from .. to - 1; frame i
// sits at i * stride + offset. The range must not be empty, since the sum is divided by its
// length.
double rms(const std::vector<float>& v, size_t from, size_t to, int32_t stride, int32_t offset) {
  double s = 0;
  size_t n = 0;
  for (size_t i = from; i < to; ++i, ++n) s += double(v[i * size_t(stride) + size_t(offset)]) * v[i * size_t(stride) + size_t(offset)];
  return std::sqrt(s / double(n));
}

TEST(SurroundAnalysis, SizesDelayAndFailures) {
  SurroundContext* c = new_context();
  ASSERT_NE(c, nullptr);
  ContextCloser closer{c};
  EXPECT_EQ(c->delay_blocks, 3);
  // The pad and the core delay of 1201 add up to 1728, which is the three blocks of 576 in
  // delay_blocks.
  EXPECT_EQ(c->pad, 527);
  EXPECT_EQ(c->history, 576 + 527);
  EXPECT_EQ(surround_delay(c), 2816);
  EXPECT_EQ(c->config.level_bit_budget, 261);
  EXPECT_EQ(c->parameter_bands.count, 20);
  EXPECT_EQ(surround_delay(nullptr), 0);
  std::vector<float> in(1152 * 6, 0.0f), out(2304);
  uint8_t packet[1024];
  int32_t size = 0, count = 0;
  EXPECT_EQ(surround_encode_frame(c, in.data(), 1152 * 6, 44100, 6, 2, 0, 1201, packet, &size, out.data(), &count), 1);
  // The count is in floats over both channels: 1152 frames x 2.
  EXPECT_EQ(count, 2304);
  EXPECT_GT(size, 4);
  EXPECT_EQ(surround_encode_frame(nullptr, in.data(), 1152 * 6, 44100, 6, 2, 0, 1201, packet, &size, out.data(), &count), 0);

  SurroundContext* other = nullptr;
  // Return values differ between the calls: creating and closing a context give 0 on success, init
  // and encoding give 1.
  ASSERT_EQ(surround_context_new(&other), 0);
  EXPECT_EQ(surround_init(other, 44100, 6, 2, 4 * 576, 0), 0);  // beyond the delay line
  EXPECT_EQ(surround_init(other, 44100, 6, 2, 1201, 7), 0);      // no such variant
  // The context that refused two setups accepts a valid one afterwards. Init succeeds for stereo
  // input, yet a six-channel encode call on it is turned down.
  ASSERT_EQ(surround_init(other, 48000, 2, 2, 1201, 0), 1);      // not enabled for stereo input
  EXPECT_EQ(surround_encode_frame(other, in.data(), 1152 * 6, 48000, 6, 2, 0, 1201, packet, &size, out.data(), &count), 0);
  EXPECT_EQ(surround_close(&other), 0);
  EXPECT_EQ(other, nullptr);
  // Closing has set the pointer to null, so a second close has nothing to free and reports -1.
  EXPECT_EQ(surround_close(&other), -1);
}

// With no energy in any channel the level and coherence ratios have no natural value, so the
// analysis must settle on neutral ones: difference 0, coherence 1, gain 1. The downmix must be
// exactly zero, not merely small.
TEST(SurroundAnalysis, SilenceGivesNeutralParametersAndSilence) {
  SurroundContext* c = new_context();
  ContextCloser closer{c};
  const auto run = run_path(c, std::vector<float>(1152 * 6 * 4, 0.0f));
  ASSERT_EQ(run.packets.size(), 4u);
  for (float v : run.downmix) EXPECT_EQ(v, 0.0f);
  for (int32_t box = 0; box < 5; ++box)
    for (int32_t b = 0; b < 20; ++b) EXPECT_EQ(c->level_difference[1][box][b], 0.0f);
  for (int32_t p = 0; p < 2; ++p)
    for (int32_t b = 0; b < 20; ++b) EXPECT_FLOAT_EQ(c->pair_coherence[1][p][b], 1.0f);
  for (int32_t o = 0; o < 2; ++o)
    for (int32_t b = 0; b < c->correction_bands.count; ++b) EXPECT_EQ(c->gain[o][b], 1.0f);
}

// A 997 Hz sine in channel 2 alone must come out in both downmix channels, bit for bit the same,
// scaled by 0.44 and late by kLatency.
TEST(SurroundAnalysis, CentreOnlyAppearsEquallyInLeftAndRightAtItsGain) {
  SurroundContext* c = new_context();
  ContextCloser closer{c};
  const auto input = six_channels(1152 * 20, [](int32_t ch, int32_t f) {
    return ch == 2 ? float(8000.0 * std::sin(2 * M_PI * 997.0 * f / 44100.0)) : 0.0f;
  });
  const auto run = run_path(c, input);
  const size_t frames = run.downmix.size() / 2;
  ASSERT_EQ(frames, 1152u * 20);
  double worst = 0;
  // The first 4000 frames are skipped to leave out the start of the signal; output frame 4000 is
  // compared with input frame 3552.
  for (size_t i = 4000; i < frames; ++i) {
    EXPECT_EQ(run.downmix[2 * i], run.downmix[2 * i + 1]);
    worst = std::max(worst, std::fabs(run.downmix[2 * i] - 0.44 * input[(i - kLatency) * 6 + 2]));
  }
  // The largest single error may reach 2% of the expected amplitude, 70.4 out of 3520.
  EXPECT_LT(worst, 0.02 * 0.44 * 8000);
  // A sine of amplitude 8000 has an RMS of 8000 / sqrt(2), so this quotient is the gain itself.
  EXPECT_NEAR(rms(run.downmix, 4000, frames, 2, 0) / (8000 / std::sqrt(2.0)), 0.44, 0.005);
}

// Noise in channel 4 alone drives the level difference of box 3 to 24, the top of the quantiser's
// range, while box 0, whose channels are both silent, stays at 0.
TEST(SurroundAnalysis, LeftSurroundOnlyGivesTheLargestLevelDifference) {
  SurroundContext* c = new_context();
  ContextCloser closer{c};
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.0f, 3000.0f);
  // The generator is drawn from for channel 4 only, once per frame in time order, so the noise
  // does not depend on how the other channels are filled.
  const auto input = six_channels(1152 * 12, [&](int32_t ch, int32_t) { return ch == 4 ? noise(rng) : 0.0f; });
  const auto run = run_path(c, input);
  for (int32_t b = 0; b < 20; ++b) {
    EXPECT_NEAR(c->level_difference[1][3][b], 24.0f, 1e-4f) << "band " << b;
    EXPECT_NEAR(c->level_difference[1][0][b], 0.0f, 1e-4f);
  }
  for (int32_t b = 0; b < c->correction_bands.count; ++b) {
    EXPECT_NEAR(c->gain[0][b], 1.0f, 0.1f) << "band " << b;
  }
  const size_t frames = run.downmix.size() / 2;
  // Error and signal energy are summed over the same frames; a ratio of 0.01 allows an RMS error
  // of a tenth of the signal. The right output gets nothing at all and must be exactly zero.
  double err = 0, sig = 0;
  for (size_t i = 4000; i < frames; ++i) {
    const double expected = 0.63 * input[(i - kLatency) * 6 + 4];
    err += (run.downmix[2 * i] - expected) * (run.downmix[2 * i] - expected);
    sig += expected * expected;
    EXPECT_EQ(run.downmix[2 * i + 1], 0.0f);
  }
  EXPECT_LT(err / sig, 0.01);
}

// Channel 3 passes at the gain 0.44 for a 100 Hz sine, but at 2000 Hz less than a thousandth may
// remain. Each frequency gets its own context, so nothing of the first signal carries over into
// the second.
TEST(SurroundAnalysis, LowFrequencyChannelAboveTheFirstBandDoesNotReachTheDownmix) {
  for (const double hz : {2000.0, 100.0}) {
    SurroundContext* c = new_context();
    ContextCloser closer{c};
    const auto input = six_channels(1152 * 10, [&](int32_t ch, int32_t f) {
      return ch == 3 ? float(8000.0 * std::sin(2 * M_PI * hz * f / 44100.0)) : 0.0f;
    });
    const auto run = run_path(c, input);
    const double level = rms(run.downmix, 4000, run.downmix.size() / 2, 2, 0) / (8000 / std::sqrt(2.0));
    if (hz > 1000) {
      EXPECT_LT(level, 1e-3) << hz;
    } else {
      EXPECT_NEAR(level, 0.44, 0.03) << hz;
    }
  }
}

}  // namespace
}  // namespace mp3

namespace mp3 {
namespace {

// The other sample layouts give the same downmix: planar floats in, 16-bit out rounded half away
// from zero and clipped, with the clipped samples counted.
TEST(SurroundAnalysisLayouts, PlanarInputAndSixteenBitOutput) {
  // Two contexts take the same samples in different layouts. Both must run through every block,
  // because each block's output also depends on the ones before it.
  SurroundContext* a = surround_test::new_context();
  SurroundContext* b = surround_test::new_context();
  ContextCloser ca{a}, cb{b};
  std::mt19937 rng(4);
  std::normal_distribution<float> noise(0.0f, 30000.0f);  // loud enough to clip the downmix
  std::vector<float> interleaved(576 * 6), planar(576 * 6), out(576 * 2);
  std::vector<int16_t> out16(576 * 2);
  int64_t clipped = 0;
  for (int block = 0; block < 6; ++block) {
    // The same draw goes to both buffers: interleaved at f * 6 + ch, planar at ch * 576 + f, which
    // is why the planar call passes a stride of 576.
    for (int32_t f = 0; f < 576; ++f)
      for (int32_t ch = 0; ch < 6; ++ch) planar[size_t(ch) * 576 + size_t(f)] = interleaved[size_t(f) * 6 + size_t(ch)] = noise(rng);
    ASSERT_EQ(surround_analyse_block(a, interleaved.data(), kSurroundInterleavedFloat, 0, out.data(), kSurroundInterleavedFloat, 0), 1);
    ASSERT_EQ(surround_analyse_block(b, planar.data(), kSurroundPlanarFloat, 576, out16.data(), kSurroundInterleavedInt16, 0), 1);
    for (size_t i = 0; i < out.size(); ++i) {
      // Half a step moves away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
      const double r = out[i] < 0 ? std::ceil(out[i] - 0.5) : std::floor(out[i] + 0.5);
      const double expected = std::clamp(r, -32768.0, 32767.0);
      // Clipping is judged after rounding, so 32767.25 becomes 32767 and does not count.
      if (r != expected) ++clipped;
      ASSERT_EQ(out16[i], int16_t(expected)) << out[i];
    }
  }
  // Without at least one clipped sample the counter comparison below would prove nothing.
  EXPECT_GT(clipped, 0);
  EXPECT_EQ(b->clip_count, clipped);
}

}  // namespace
}  // namespace mp3
