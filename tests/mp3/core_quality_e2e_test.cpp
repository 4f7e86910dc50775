// Quality of the whole core through mpg123 on deterministic test signals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/mp3/support/bitstream_decode.h"
#include "tests/mp3/support/bitstream_parse.h"
#include "tests/mp3/support/core_encode.h"
#include "tests/mp3/support/core_measure.h"
#include "tests/mp3/support/core_signals.h"

namespace mp3::test {
namespace {

std::vector<float> decode(const CoreRun& run) {
  const auto d = bitstream_test::decode_mpg123(run.mp3);
  EXPECT_EQ(d.exit_code, 0);
  EXPECT_EQ(d.messages, "");
  return d.samples;
}

TEST(CoreQualityE2e, SineAtMinus6dBFS) {
  const auto in = core_sine(44100, 2, 1000, 44100, 0.5);
  const CoreRun run = core_run(in, core_front_settings(44100, 128000, 2));
  const auto out = decode(run);
  ASSERT_GE(out.size(), in.size() + 2 * 1201);
  for (int32_t ch = 0; ch < 2; ++ch) EXPECT_GE(core_snr_db(in, out, 2, ch, 1201, 4000, 40000), 55.0) << ch;
  // The x87 build differs only in rounding.
  const auto x87 = decode(core_run(in, core_front_settings(44100, 128000, 2), true, false));
  ASSERT_GE(x87.size(), in.size() + 2 * 1201);
  for (int32_t ch = 0; ch < 2; ++ch) EXPECT_GE(core_snr_db(in, x87, 2, ch, 1201, 4000, 40000), 55.0) << ch;
}

TEST(CoreQualityE2e, NoiseBelowTheCodedBandwidth) {
  const auto in = core_noise(44100, 2, std::pow(10.0, -10.0 / 20), 99);
  const CoreRun run = core_run(in, core_front_settings(44100, 128000, 2));
  const auto out = decode(run);
  ASSERT_GE(out.size(), in.size() + 2 * 1201);
  const double cutoff = 15000.0;  // inside the coded bandwidth of 15804 Hz
  for (int32_t ch = 0; ch < 2; ++ch) {
    const auto x = core_lowpass(in, 2, ch, cutoff, 44100), y = core_lowpass(out, 2, ch, cutoff, 44100);
    double xx = 0, xy = 0, err = 0;
    for (int32_t i = 2000; i < 40000; ++i) {
      xx += x[i] / 32768 * x[i] / 32768;
      xy += x[i] / 32768 * y[i + 1201];
    }
    const double g = xy / xx;
    for (int32_t i = 2000; i < 40000; ++i) err += std::pow(g * x[i] / 32768 - y[i + 1201], 2);
    // The allocation spends about the mean granule bits on stationary noise, 1.7 bits per coded
    // line at this rate; this bound guards that level.
    EXPECT_GE(10 * std::log10(g * g * xx / err), 5.0) << ch;
  }
}

TEST(CoreQualityE2e, BurstsSwitchBlocksAndKeepPreEchoLow) {
  const int32_t rate = 44100, n = rate * 2, burst = rate / 100, period = rate / 4;
  const auto noise = core_noise(n, 2, 0.5, 5);
  std::vector<float> in(size_t(n) * 2, 0.0f);
  for (int32_t onset = period / 2; onset + burst < n; onset += period)
    for (int32_t i = onset; i < onset + burst; ++i) in[2 * i] = in[2 * i + 1] = noise[2 * i];
  const CoreRun run = core_run(in, core_front_settings(rate, 128000, 2));
  const auto out = decode(run);
  ASSERT_GE(out.size(), in.size() + 2 * 1201);
  int32_t onsets = 0;
  for (int32_t onset = period / 2; onset + burst < n; onset += period, ++onsets) {
    SCOPED_TRACE(onset);
    // Block types around the onset: start, then short, then stop.
    const int32_t g0 = onset / 576;
    int32_t start = -1, shortb = -1, stop = -1;
    for (int32_t g = std::max(g0 - 3, 0); g < std::min<int32_t>(g0 + 5, int32_t(run.block_types.size())); ++g) {
      if (run.block_types[g] == 1 && start < 0) start = g;
      if (run.block_types[g] == 2 && start >= 0 && shortb < 0) shortb = g;
      if (run.block_types[g] == 3 && shortb >= 0 && stop < 0) stop = g;
    }
    EXPECT_GE(start, 0);
    EXPECT_GT(shortb, start);
    EXPECT_GT(stop, shortb);
    // The detector reads the newest granule, which the filterbank reaches one call later: the
    // onset's own granule is the start block and the next one is short, at every onset phase.
    EXPECT_EQ(start, g0);
    EXPECT_EQ(shortb, g0 + 1);
    double pre = 0, body = 0;
    const int32_t before = rate / 200;
    for (int32_t i = onset - before; i < onset; ++i) pre += std::pow(out[2 * size_t(i + 1201)], 2);
    for (int32_t i = onset; i < onset + burst; ++i) body += std::pow(out[2 * size_t(i + 1201)], 2);
    // What reaches before the onset is the noise of the short windows that hold it (and, for
    // onsets in the last 170 samples of their granule, of the stop block's rising slope); its
    // level follows the bits the allocation gives short granules, not the onset's phase.
    // This bound guards the level the block switching and the allocation reach now.
    EXPECT_GE(10 * std::log10((body / burst) / (pre / before + 1e-30)), 18.0);
  }
  EXPECT_EQ(onsets, 8);
}

TEST(CoreQualityE2e, EqualChannelsDecodeIdentical) {
  auto in = core_noise(44100 / 2, 2, 0.3, 3);
  for (size_t i = 0; i < in.size(); i += 2) in[i + 1] = in[i];
  const auto out = decode(core_run(in, core_front_settings(44100, 128000, 2)));
  ASSERT_FALSE(out.empty());
  for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i;
}

TEST(CoreQualityE2e, ChirpLagIsTheCoreDelayAndLengthFollowsFrames) {
  for (int32_t rate : {44100, 22050, 11025}) {
    SCOPED_TRACE(rate);
    const auto in = core_chirp(rate, 1, 100, rate / 4.0, rate, 0.5);
    const CoreRun run = core_run(in, core_front_settings(rate, rate >= 32000 ? 96000 : 32000, 1));
    const auto out = decode(run);
    std::string error;
    const auto frames = bitstream_test::parse_frames(run.mp3, &error);
    EXPECT_EQ(out.size(), frames.size() * 576 * run.granules_per_frame);
    EXPECT_EQ(core_best_lag(in, out, 1, 2000, rate - 2000, 1000, 1400), 1201);
  }
}

}  // namespace
}  // namespace mp3::test
