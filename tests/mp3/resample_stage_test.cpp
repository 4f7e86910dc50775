// The encoder's resampler stage streamed block by block, as the encoder drives it, for every kind
// the exporter can reach: exact blocks, the reported delay, pass-band flatness and stop-band rejection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mp3/resample/resample_stage.h"
#include "tests/mp3/support/front_signals.h"

namespace mp3 {
namespace {

struct Case {
  int32_t in, out, channels;
  float cutoff;        // the encoder's bandwidth; 0: no specification
  int32_t kind;
  double pass_top;     // highest pass-band test frequency
  double stop_freq;    // a tone that must vanish (downsampling) or 0
};

int32_t frame_block(int32_t rate, int32_t channels) { return 576 * channels * (rate >= 32000 ? 2 : 1); }

struct StreamRun {
  std::vector<float> output;
  bool exact = true;
  int32_t delay = 0;
};

// Feeds `x` through a fresh stage exactly as the encoder does: the requested count at the slot.
StreamRun stream(const Case& c, const std::vector<float>& x, int32_t blocks) {
  StreamRun run;
  ResampleStage* stage = nullptr;
  float* slot = nullptr;
  int32_t count = 0;
  ResampleSpec spec{c.cutoff, 0.1f * c.cutoff, 75.0f};
  const int32_t block = frame_block(c.out, c.channels);
  EXPECT_EQ(encoder_resampler_setup(&stage, c.cutoff > 0 ? &spec : nullptr, c.in, c.out, c.channels, block, &slot,
                                    &count),
            0);
  if (stage == nullptr) return run;
  EXPECT_EQ(stage->kind, c.kind);
  run.delay = encoder_resampler_delay(stage);
  std::size_t read = 0;
  for (int32_t b = 0; b < blocks; ++b) {
    for (int32_t i = 0; i < count; ++i) slot[i] = read < x.size() ? x[read++] : 0.0f;
    float* out = nullptr;
    int32_t produced = 0;
    EXPECT_EQ(encoder_resampler_process(stage, slot, count, &out, &produced, &slot, &count), 0);
    if (produced != block) run.exact = false;
    run.output.insert(run.output.end(), out, out + produced);
  }
  encoder_resampler_free(&stage);
  EXPECT_EQ(stage, nullptr);
  return run;
}

const Case kCases[] = {
    {44100, 22050, 2, 10348, 2, 8000, 11600},   // the interpolator, 2:1 down
    {44100, 11025, 1, 4722, 2, 4000, 5900},     // 4:1 down
    {22050, 16000, 1, 6178, 2, 5500, 8500},     // irrational-looking ratio
    {11025, 22050, 2, 5174, 2, 4500, 0},        // the interpolator upsampling
    {22050, 22050, 1, 9090, 2, 9000, 0},        // copy mode
    {22050, 44100, 2, 11025, 16, 9000, 0},      // rational converter, mode 2
    {11025, 32000, 1, 5500, 16, 4500, 0},       // mode 3, interpolated phases
    {96000, 48000, 2, 20000, 11, 15000, 26000}, // mode 1, FFT convolution
    {44100, 44100, 2, 0, 0, 20000, 0},          // pass-through
};

class ResampleStageTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResampleStageTest, ExactBlocksDelayRippleAndRejection) {
  const Case c = GetParam();
  const int32_t blocks = 40;
  const int32_t out_block = frame_block(c.out, c.channels) / c.channels;
  const int32_t frames_in = static_cast<int32_t>(static_cast<int64_t>(blocks) * out_block * c.in / c.out) + 4096;
  const double ratio = static_cast<double>(c.out) / c.in;

  // Delay: a slow chirp, correlated against the input.
  std::vector<float> chirp(static_cast<std::size_t>(frames_in) * c.channels);
  for (int32_t i = 0; i < frames_in; ++i) {
    const double t = static_cast<double>(i) / c.in;
    const auto v = static_cast<float>(8000.0 * std::sin(2.0 * M_PI * (50.0 * t + 400.0 * t * t)));
    for (int32_t ch = 0; ch < c.channels; ++ch) chirp[static_cast<std::size_t>(i) * c.channels + ch] = v;
  }
  StreamRun run = stream(c, chirp, blocks);
  EXPECT_TRUE(run.exact);
  ASSERT_EQ(run.output.size(), static_cast<std::size_t>(blocks) * out_block * c.channels);
  const int32_t lag = test::front_best_lag(chirp, run.output, c.channels, ratio, 400);
  EXPECT_LE(std::abs(lag - run.delay), 1) << "measured " << lag << " reported " << run.delay;

  // Pass band: gains of tones from 200 Hz to the top lie within 0.1 dB of each other.
  const int32_t first = run.delay + 2000;
  const int32_t span = blocks * out_block - first - 10;
  double lo = 1e9, hi = -1e9;
  for (double f = 200.0; f <= c.pass_top + 1.0; f += (c.pass_top - 200.0) / 6.0) {
    StreamRun tone = stream(c, test::front_sine(f, c.in, 10000.0, frames_in, c.channels), blocks);
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      const auto fit = test::front_fit_tone(tone.output, c.channels, ch, f, c.out, first, span);
      const double gain = 20.0 * std::log10(fit.amplitude / 10000.0);
      lo = std::min(lo, gain);
      hi = std::max(hi, gain);
      // Nothing but the tone: images and aliases at least 70 dB down.
      EXPECT_LT(20.0 * std::log10(fit.residual_rms / (10000.0 / std::sqrt(2.0))), -70.0) << f << " Hz";
    }
  }
  EXPECT_LT(hi - lo, 0.1) << "ripple";
  EXPECT_GT(lo, -0.2);

  if (c.stop_freq > 0) {
    StreamRun tone = stream(c, test::front_sine(c.stop_freq, c.in, 10000.0, frames_in, c.channels), blocks);
    const double rms = test::front_rms(tone.output, c.channels, 0, first, span);
    EXPECT_LT(20.0 * std::log10(rms / (10000.0 / std::sqrt(2.0))), -70.0) << "stop band";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ResampleStageTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  const Case& c = info.param;
  return std::to_string(c.in) + "to" + std::to_string(c.out) + "x" + std::to_string(c.channels);
});

TEST(ResampleStageSetup, BlockSizesAndKinds) {
  struct Row {
    int32_t in, out, channels, kind, slot, delay;
  };
  const Row rows[] = {
      {44100, 22050, 2, 2, 2300, 38},  // the silent half-window makes the first two frames; delay (75 + 1) / 2
      {11025, 22050, 1, 2, -1, 76},
      {22050, 44100, 2, 16, 1154, 57},
  };
  for (const Row& r : rows) {
    ResampleStage* stage = nullptr;
    float* slot = nullptr;
    int32_t count = 0;
    const float bw = 0.5f * static_cast<float>(std::min(r.in, r.out));
    ResampleSpec spec{bw, 0.1f * bw, 75.0f};
    ASSERT_EQ(encoder_resampler_setup(&stage, &spec, r.in, r.out, r.channels, frame_block(r.out, r.channels), &slot,
                                      &count),
              0);
    EXPECT_EQ(stage->kind, r.kind);
    if (r.slot > 0) {
      EXPECT_EQ(count, r.slot);
    }
    EXPECT_EQ(encoder_resampler_delay(stage), r.delay) << r.in << " to " << r.out;
    encoder_resampler_free(&stage);
  }
  // Without a specification equal rates pass through, and the slot is the output itself.
  ResampleStage* stage = nullptr;
  float* slot = nullptr;
  int32_t count = 0;
  ASSERT_EQ(encoder_resampler_setup(&stage, nullptr, 44100, 44100, 2, 2304, &slot, &count), 0);
  EXPECT_EQ(stage->kind, 0);
  EXPECT_EQ(count, 2304);
  float* out = nullptr;
  int32_t produced = 0;
  float* next = nullptr;
  ASSERT_EQ(encoder_resampler_process(stage, slot, count, &out, &produced, &next, &count), 0);
  EXPECT_EQ(out, slot);
  EXPECT_EQ(produced, 2304);
  encoder_resampler_free(&stage);
}

TEST(ResampleStageSetup, BadParametersAreErrors) {
  ResampleStage* stage = nullptr;
  float* slot = nullptr;
  int32_t count = 0;
  EXPECT_NE(encoder_resampler_setup(&stage, nullptr, 0, 22050, 1, 576, &slot, &count), 0);
  EXPECT_EQ(stage, nullptr);
  EXPECT_EQ(resample_stage_create(nullptr, 44100, 22050, 2, 2304, 1152, 2, 9, nullptr), 2);
  EXPECT_EQ(resample_stage_create(&stage, 44100, 22050, 2, 2303, 1152, 2, 9, nullptr), 1);
  EXPECT_EQ(resample_stage_create(&stage, 44100, 22050, 2, 2304, 1152, 1005, 9, nullptr), 1);
  EXPECT_EQ(resample_stage_create(&stage, 22050, 44100, 2, 1152, 2304, 16, 3, nullptr), 1);
  EXPECT_EQ(stage, nullptr);
}

}  // namespace
}  // namespace mp3
