// The whole core against the black-box decoders: sine quality, decodability, delay and length.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/mp3/support/bitstream_decode.h"
#include "tests/mp3/support/core_encode.h"

namespace mp3::test {
namespace {

// Encodes a half-scale 1 kHz stereo sine, requires mpg123 and ffmpeg to decode it without a
// message, and measures how closely the mpg123 output follows the input once shifted by the delay
// the run reports. Input samples are interleaved on a 16-bit scale and decoded ones on a unit
// scale, hence the division by 32768.
std::vector<float> sine(int32_t frames, int32_t channels, double freq, double rate, double amp) {
  std::vector<float> v(size_t(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int32_t c = 0; c < channels; ++c) v[size_t(i) * channels + c] = float(amp * 32767 * std::sin(2 * M_PI * freq * i / rate));
  return v;
}

TEST(CoreE2e, SineDecodes) {
  const auto in = sine(44100, 2, 1000, 44100, 0.5);
  const CoreRun run = core_run(in, core_front_settings(44100, 128000, 2));
  ASSERT_TRUE(run.opened);
  ASSERT_FALSE(run.mp3.empty());
  const auto d = bitstream_test::decode_mpg123(run.mp3);
  EXPECT_EQ(d.exit_code, 0);
  EXPECT_EQ(d.messages, "");
  const auto f = bitstream_test::decode_ffmpeg(run.mp3);
  EXPECT_EQ(f.messages, "");
  // SNR after the delay.
  double sig = 0, err = 0, cross = 0;
  const int32_t delay = run.delay;
  // Compares the first channel only, clear of the signal's start and end.
  for (int32_t i = 4000; i < 40000; ++i) {
    const double x = in[size_t(i) * 2] / 32768.0;
    const double y = d.samples[size_t(i + delay) * 2];
    sig += x * x;
    cross += x * y;
  }
  // The least-squares gain: a plain level change is not counted as noise, only what no scaling of
  // the input explains.
  const double gain = cross / sig;
  for (int32_t i = 4000; i < 40000; ++i) {
    const double x = in[size_t(i) * 2] / 32768.0;
    const double y = d.samples[size_t(i + delay) * 2];
    err += (gain * x - y) * (gain * x - y);
  }
  const double snr = 10 * std::log10(gain * gain * sig / err);
  EXPECT_GE(snr, 55.0);
  printf("snr %.2f gain %.4f max part23 %d bytes %zu\n", snr, gain, run.max_part2_3_length, run.mp3.size());
}

}  // namespace
}  // namespace mp3::test
