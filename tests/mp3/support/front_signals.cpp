/*
 * Makes test sines and measures what the front end does to them: the level and leftover of a tone,
 * the rms of a stretch, and the delay between input and output at different rates. Signals are
 * interleaved, and positions and counts are in frames that the caller must keep inside the signal.
 */
#include "tests/mp3/support/front_signals.h"

#include <cmath>

namespace mp3::test {

std::vector<float> front_sine(double freq, double rate, double amplitude, int32_t frames, int32_t channels) {
  std::vector<float> x(static_cast<std::size_t>(frames) * channels);
  for (int32_t i = 0; i < frames; ++i) {
    // The amplitude is used as given, with no scaling to 16-bit range.
    const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * i / rate));
    for (int32_t c = 0; c < channels; ++c) x[static_cast<std::size_t>(i) * channels + c] = v;
  }
  return x;
}

ToneFit front_fit_tone(const std::vector<float>& x, int32_t channels, int32_t channel, double freq, double rate,
                       int32_t first, int32_t count) {
  // Least squares on sin and cos (nearly orthogonal over many periods; solved exactly here).
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double s = std::sin(2.0 * M_PI * freq * i / rate);
    const double c = std::cos(2.0 * M_PI * freq * i / rate);
    const double v = x[static_cast<std::size_t>(i) * channels + channel];
    ss += s * s;
    cc += c * c;
    sc += s * c;
    xs += v * s;
    xc += v * c;
  }
  // Solves the two normal equations by Cramer's rule. The determinant is zero when sine and cosine
  // cannot be told apart, as at frequency 0 where every sine is 0.
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det;
  const double b = (xc * ss - xs * sc) / det;
  double res = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double s = std::sin(2.0 * M_PI * freq * i / rate);
    const double c = std::cos(2.0 * M_PI * freq * i / rate);
    const double e = x[static_cast<std::size_t>(i) * channels + channel] - a * s - b * c;
    res += e * e;
  }
  // Combining both parts makes the amplitude independent of phase: a = 3 and b = 4 give 5.
  return ToneFit{std::sqrt(a * a + b * b), std::sqrt(res / count)};
}

double front_rms(const std::vector<float>& x, int32_t channels, int32_t channel, int32_t first, int32_t count) {
  double sum = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double v = x[static_cast<std::size_t>(i) * channels + channel];
    sum += v * v;
  }
  // The mean is not removed, so a constant offset counts towards the result.
  return std::sqrt(sum / count);
}

int32_t front_best_lag(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, double ratio,
                       int32_t max_lag) {
  const auto nx = static_cast<int32_t>(x.size() / channels);
  const auto ny = static_cast<int32_t>(y.size() / channels);
  double best = -1e300;
  int32_t best_lag = 0;
  for (int32_t lag = 0; lag <= max_lag; ++lag) {
    double sum = 0;
    for (int32_t j = lag; j < ny; ++j) {
      // The input sample nearest to output time j - lag.
      const auto i = static_cast<int32_t>(std::lround((j - lag) / ratio));
      // The input index only grows with j, so nothing later can match either.
      if (i >= nx) break;
      sum += static_cast<double>(y[static_cast<std::size_t>(j) * channels]) * x[static_cast<std::size_t>(i) * channels];
    }
    // Equal sums keep the smaller lag. The sum is not divided by its number of terms, so lags with
    // less overlap have less to add up.
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  return best_lag;
}

}  // namespace mp3::test
