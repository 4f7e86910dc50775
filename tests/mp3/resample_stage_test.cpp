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
  float cutoff;        // the encoder's bandwidth; 0: no request
  int32_t kind;
  double pass_top;     // highest pass-band test frequency
  double stop_freq;    // a tone that must vanish (downsampling) or 0
  bool forced = false; // create the stage with this kind (no encoder setting chooses it)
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
  ResampleRequest request{c.cutoff, 0.1f * c.cutoff, 75.0f};
  const int32_t block = frame_block(c.out, c.channels);
  if (c.forced) {
    const auto per = static_cast<int32_t>(std::trunc(block / c.channels * (static_cast<double>(c.in) / c.out) + 0.5));
    const StageOptions options{request.attenuation, request.cutoff, request.transition, 1.0f, 0.0f};
    EXPECT_EQ(resample_stage_create(&stage, c.in, c.out, c.channels, per * c.channels, block, c.kind, 9, &options), 0);
    if (stage != nullptr) {
      EXPECT_EQ(resample_stage_query(stage, block, slot, count), 0);
    }
  } else {
    EXPECT_EQ(encoder_resampler_setup(&stage, c.cutoff > 0 ? &request : nullptr, c.in, c.out, c.channels, block, &slot,
                                      &count),
              0);
  }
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
    {48000, 32000, 2, 14000, 1, 12000, 17500, true},  // mode 1 with up and down above 1
    {32000, 48000, 1, 14000, 1, 12000, 0, true},
    {22050, 22050, 1, 9000, 16, 7000, 11000, true},   // equal rates with a real low-pass filter
};

// The checks every resampler meets, on a runner that turns input into at least `blocks` output
// blocks: the measured delay within one sample of the reported one, a flat pass band with nothing
// but the tone in it, and a stop-band tone gone.
struct Measured {
  int32_t in, out, channels;
  double pass_top, stop_freq;
};

template <typename Run>
void check_measured(const Measured& c, int32_t out_block, Run run) {
  const int32_t blocks = 24;
  const int32_t frames_in = static_cast<int32_t>(static_cast<int64_t>(blocks) * out_block * c.in / c.out) + 4096;
  const double ratio = static_cast<double>(c.out) / c.in;
  const auto wanted = static_cast<std::size_t>(blocks) * out_block * c.channels;

  // Delay: a slow chirp, correlated against the input.
  std::vector<float> chirp(static_cast<std::size_t>(frames_in) * c.channels);
  for (int32_t i = 0; i < frames_in; ++i) {
    const double t = static_cast<double>(i) / c.in;
    const auto v = static_cast<float>(8000.0 * std::sin(2.0 * M_PI * (50.0 * t + 400.0 * t * t)));
    for (int32_t ch = 0; ch < c.channels; ++ch) chirp[static_cast<std::size_t>(i) * c.channels + ch] = v;
  }
  StreamRun first_run = run(chirp, blocks);
  ASSERT_GE(first_run.output.size(), wanted);
  const int32_t lag = test::front_best_lag(chirp, first_run.output, c.channels, ratio, 400);
  EXPECT_LE(std::abs(lag - first_run.delay), 1) << "measured " << lag << " reported " << first_run.delay;

  // Pass band: gains of tones from 200 Hz to the top lie within 0.1 dB of each other.
  const int32_t first = first_run.delay + 2000;
  const int32_t span = blocks * out_block - first - 10;
  double lo = 1e9, hi = -1e9;
  for (double f = 200.0; f <= c.pass_top + 1.0; f += (c.pass_top - 200.0) / 4.0) {
    StreamRun tone = run(test::front_sine(f, c.in, 10000.0, frames_in, c.channels), blocks);
    ASSERT_GE(tone.output.size(), wanted);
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
    StreamRun tone = run(test::front_sine(c.stop_freq, c.in, 10000.0, frames_in, c.channels), blocks);
    ASSERT_GE(tone.output.size(), wanted);
    const double rms = test::front_rms(tone.output, c.channels, 0, first, span);
    EXPECT_LT(20.0 * std::log10(rms / (10000.0 / std::sqrt(2.0))), -70.0) << "stop band";
  }
}

class ResampleStageTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResampleStageTest, ExactBlocksDelayRippleAndRejection) {
  const Case c = GetParam();
  const int32_t out_block = frame_block(c.out, c.channels) / c.channels;
  check_measured({c.in, c.out, c.channels, c.pass_top, c.stop_freq}, out_block,
                 [&](const std::vector<float>& x, int32_t blocks) {
                   StreamRun run = stream(c, x, blocks);
                   EXPECT_TRUE(run.exact);
                   EXPECT_EQ(run.output.size(), static_cast<std::size_t>(blocks) * out_block * c.channels);
                   return run;
                 });
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ResampleStageTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  const Case& c = info.param;
  return std::to_string(c.in) + "to" + std::to_string(c.out) + "x" + std::to_string(c.channels) + "kind" +
         std::to_string(c.kind);
});

// The interpolator's streaming variant, driven as its callers would: the asked-for count at the
// slot (less when the input runs out), then nothing, until the stage has drained and ended.
struct StreamingCase {
  int32_t in, out, channels, quality;
  StageOptions design;  // quality 2: {attenuation, pass ratio, cut-off}
  double pass_top, stop_freq;
};

StreamRun stream_streaming(const StreamingCase& c, const std::vector<float>& x) {
  StreamRun run;
  ResampleStage* stage = nullptr;
  const int32_t block = 576 * c.channels;
  const auto per = static_cast<int32_t>(std::trunc(576.0 * c.in / c.out + 0.5));
  EXPECT_EQ(resample_stage_create(&stage, c.in, c.out, c.channels, per * c.channels, block, 2, c.quality, &c.design),
            0);
  if (stage == nullptr) return run;
  EXPECT_TRUE(resample_stage_streaming(stage));
  run.delay = resample_stage_delay(stage);
  std::size_t read = 0;
  for (int32_t calls = 0; stage->drain_state != 2 && calls < 100000; ++calls) {
    float* slot = nullptr;
    int32_t count = 0;
    EXPECT_EQ(resample_stage_query(stage, block, slot, count), 0);
    const auto n = static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(count), x.size() - read));
    std::memcpy(slot, x.data() + read, sizeof(float) * static_cast<std::size_t>(n));
    read += static_cast<std::size_t>(n);
    float* out = nullptr;
    int32_t produced = 0;
    EXPECT_EQ(resample_stage_process(stage, n, out, produced), 0);
    if (produced != block && stage->drain_state != 2) run.exact = false;
    run.output.insert(run.output.end(), out, out + produced);
  }
  EXPECT_EQ(stage->drain_state, 2);
  EXPECT_EQ(read, x.size());
  // Once ended the stage asks for nothing and gives nothing.
  float* slot = nullptr;
  int32_t count = -1;
  EXPECT_EQ(resample_stage_query(stage, block, slot, count), 0);
  EXPECT_EQ(count, 0);
  float* out = nullptr;
  int32_t produced = -1;
  EXPECT_EQ(resample_stage_process(stage, 0, out, produced), 0);
  EXPECT_EQ(produced, 0);
  resample_stage_free(stage);
  return run;
}

const StreamingCase kStreamingCases[] = {
    {44100, 22050, 2, 1, {}, 9000, 11600},
    {11025, 22050, 1, 1, {}, 4500, 0},
    {22050, 16000, 1, 1, {}, 6500, 8500},
    // A design of the caller's: 90 dB, pass band 10 % below the output Nyquist frequency.
    {44100, 22050, 2, 2, {90.0f, 0.9f, 0.45f, 0.0f, 0.0f}, 8500, 11600},
    {22050, 11025, 1, 2, {90.0f, 0.9f, 0.45f, 0.0f, 0.0f}, 4200, 5800},
};

class ResampleStreamingTest : public ::testing::TestWithParam<StreamingCase> {};

TEST_P(ResampleStreamingTest, DelayRippleAndRejection) {
  const StreamingCase c = GetParam();
  check_measured({c.in, c.out, c.channels, c.pass_top, c.stop_freq}, 576,
                 [&](const std::vector<float>& x, int32_t) { return stream_streaming(c, x); });
}

// Draining delivers the whole input: as many frames as the input makes at the output rate after
// the delay, and the tone's energy up to its last input frame.
TEST_P(ResampleStreamingTest, DrainDeliversEveryInputSample) {
  const StreamingCase c = GetParam();
  const double ratio = static_cast<double>(c.out) / c.in;
  for (const int32_t frames : {7, 1000, 10007}) {
    const std::vector<float> x = test::front_sine(1000.0, c.in, 10000.0, frames, c.channels);
    const StreamRun run = stream_streaming(c, x);
    const auto out_frames = static_cast<double>(run.output.size() / c.channels);
    EXPECT_LE(std::abs(out_frames - run.delay - frames * ratio), 1.5) << frames << " frames";
    if (frames < 10000) continue;
    double in_energy = 0.0, out_energy = 0.0;
    for (float v : x) in_energy += static_cast<double>(v) * v;
    for (float v : run.output) out_energy += static_cast<double>(v) * v;
    // The interpolator's filter passes 0.99 of the amplitude; one block lost would be 10 % here.
    EXPECT_NEAR(out_energy / (in_energy * ratio), 0.99 * 0.99, 0.003);
  }
}

INSTANTIATE_TEST_SUITE_P(BothQualities, ResampleStreamingTest, ::testing::ValuesIn(kStreamingCases),
                         [](const auto& info) {
                           const StreamingCase& c = info.param;
                           return std::to_string(c.in) + "to" + std::to_string(c.out) + "x" +
                                  std::to_string(c.channels) + "quality" + std::to_string(c.quality);
                         });

TEST(ResampleStreaming, QualityTwoNeedsItsDesignAndOtherQualitiesAreRefused) {
  ResampleStage* stage = nullptr;
  EXPECT_EQ(resample_stage_create(&stage, 44100, 22050, 2, 2304, 1152, 2, 2, nullptr), 1);
  EXPECT_EQ(resample_stage_create(&stage, 44100, 22050, 2, 2304, 1152, 2, 3, nullptr), 1);
  EXPECT_EQ(stage, nullptr);
  // The design read from the record: 90 dB gives beta 9.0003 and 28 zero crossings at 0.9.
  const StageOptions design{90.0f, 0.9f, 0.45f, 0.0f, 0.0f};
  ASSERT_EQ(resample_stage_create(&stage, 44100, 22050, 2, 2304, 1152, 2, 2, &design), 0);
  EXPECT_NEAR(stage->interpolator->design_beta, 9.0003, 1e-4);
  EXPECT_EQ(stage->interpolator->design_zero_crossings, 28);
  resample_stage_free(stage);
}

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
    ResampleRequest request{bw, 0.1f * bw, 75.0f};
    ASSERT_EQ(encoder_resampler_setup(&stage, &request, r.in, r.out, r.channels, frame_block(r.out, r.channels), &slot,
                                      &count),
              0);
    EXPECT_EQ(stage->kind, r.kind);
    if (r.slot > 0) {
      EXPECT_EQ(count, r.slot);
    }
    EXPECT_EQ(encoder_resampler_delay(stage), r.delay) << r.in << " to " << r.out;
    encoder_resampler_free(&stage);
  }
  // Without a request equal rates pass through, and the slot is the output itself.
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
