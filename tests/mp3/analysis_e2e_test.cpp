// The analysis stages end to end through real decoders: the spectrum the model hands on, quantised
// with a fixed step, must decode to the same SNR in the time domain (any error of sign, order,
// window or scale in the filterbank, MDCT or block switching breaks that), and intensity stereo at
// MPEG-2 rates must decode to the balance the model computed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/psy_config.h"
#include "tests/mp3/support/analysis_signals.h"
#include "tests/mp3/support/analysis_test_encoder.h"

namespace mp3 {
namespace {

double tone(double f, double rate, int64_t n) { return std::sin(2 * M_PI * f * double(n) / rate + f); }

// Interleaved stereo: tones and noise, different in each channel, and a click every second so that
// the block switching runs start, short and stop granules too.
std::vector<float> busy_stereo(int32_t pairs, double rate) {
  const auto noise = test::analysis_noise(2 * pairs, 600.0, 17);
  std::vector<float> v(2 * size_t(pairs));
  for (int32_t n = 0; n < pairs; ++n) {
    double l = 5000 * tone(440, rate, n) + 2000 * tone(3100, rate, n) + noise[2 * n];
    double r = 4000 * tone(660, rate, n) + 2500 * tone(9000, rate, n) + noise[2 * n + 1];
    if (n % 44100 > 30000 && n % 44100 < 30008) l += 20000, r -= 20000;
    v[2 * n] = float(l);
    v[2 * n + 1] = float(r);
  }
  return v;
}

// Decoded time-domain SNR against the input, after finding the codec delay by correlation.
double time_domain_snr(const std::vector<float>& input, const std::vector<float>& decoded) {
  const int64_t pairs = int64_t(input.size() / 2), out = int64_t(decoded.size() / 2);
  int64_t best_delay = 0;
  double best = -1e300;
  for (int64_t d = 0; d < 3000; ++d) {
    double s = 0;
    for (int64_t n = 4000; n < 12000 && n + d < out; ++n) s += double(input[2 * n]) * decoded[2 * (n + d)];
    if (s > best) best = s, best_delay = d;
  }
  double signal = 0, noise = 0;
  for (int64_t n = 3000; n < pairs - 3000 && n + best_delay < out; ++n)
    for (int c = 0; c < 2; ++c) {
      const double x = input[2 * n + c], y = 32768.0 * decoded[2 * (n + best_delay) + c];
      signal += x * x;
      noise += (x - y) * (x - y);
    }
  return 10 * std::log10(signal / noise);
}

TEST(AnalysisEndToEnd, DecodedSnrEqualsSpectralSnrAt320k) {
  const double rate = 44100;
  const auto input = busy_stereo(int32_t(3 * rate), rate);
  const PsySettings settings{44100, 320000, 320000, 2, 22050.0f, 0, 0, 0};
  const auto encoded = test::analysis_encode(input, settings, 14, 1900);
  ASSERT_GT(encoded.frames, 100);
  EXPECT_GT(encoded.short_granules, 0);
  EXPECT_GT(encoded.spectral_snr_db, 15.0);
  for (const char* decoder : {"mpg123", "ffmpeg"}) {
    const auto decoded = test::analysis_decode(encoded.mp3, decoder);
    ASSERT_FALSE(decoded.empty()) << decoder;
    const double snr = time_domain_snr(input, decoded);
    EXPECT_NEAR(snr, encoded.spectral_snr_db, 1.0) << decoder;
  }
}

// Amplitude of a tone in one channel of the decoded stream, over its middle part.
double tone_amplitude(const std::vector<float>& decoded, int c, double f, double rate) {
  const int64_t pairs = int64_t(decoded.size() / 2);
  double re = 0, im = 0;
  int64_t count = 0;
  for (int64_t n = pairs / 4; n < 3 * pairs / 4; ++n, ++count) {
    re += decoded[2 * n + c] * std::cos(2 * M_PI * f * n / rate);
    im += decoded[2 * n + c] * std::sin(2 * M_PI * f * n / rate);
  }
  return 2 * std::hypot(re, im) / double(count);
}

TEST(AnalysisEndToEnd, IntensityStereoAt22050DecodesToTheComputedBalance) {
  const double rate = 22050;
  const int32_t pairs = int32_t(3 * rate);
  const double high[] = {4500, 5500, 6500, 7500};
  std::vector<float> input(2 * size_t(pairs));
  for (int32_t n = 0; n < pairs; ++n) {
    const double low = 3000 * tone(500, rate, n) + 2000 * tone(1200, rate, n);
    double h = 0;
    for (double f : high) h += 3000 * tone(f, rate, n);
    input[2 * n] = float(low + h);
    input[2 * n + 1] = float(low + 0.5 * h);  // right at half the left above 4 kHz
  }
  const PsySettings settings{22050, 48000, 48000, 2, 9000.0f, 0, 0, 0};
  const auto encoded = test::analysis_encode(input, settings, 6, 520);
  ASSERT_GT(encoded.frames, 100);
  ASSERT_GT(encoded.intensity_granules, encoded.frames / 2);
  for (const char* decoder : {"mpg123", "ffmpeg"}) {
    const auto decoded = test::analysis_decode(encoded.mp3, decoder);
    ASSERT_FALSE(decoded.empty()) << decoder;
    for (double f : high) {
      const double l = tone_amplitude(decoded, 0, f, rate), r = tone_amplitude(decoded, 1, f, rate);
      ASSERT_GT(l, 0.01) << decoder << " " << f;
      EXPECT_NEAR(20 * std::log10(r / l), -6.02, 1.0) << decoder << " " << f << " Hz";
    }
  }
}

}  // namespace
}  // namespace mp3
