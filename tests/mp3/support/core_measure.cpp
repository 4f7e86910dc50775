/*
 * Compares decoded audio with its source by correlation. The lag found by core_best_lag is what
 * core_snr_db takes to line the two signals up, while core_lowpass filters one channel without
 * shifting it. The ranges count frames, and `from + lag` to `to + lag` must lie inside y.
 */
#include "tests/mp3/support/core_measure.h"

#include <cmath>

namespace mp3::test {

double core_snr_db(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, int32_t ch,
                   int32_t lag, int32_t from, int32_t to) {
  double xx = 0, xy = 0;
  for (int32_t i = from; i < to; ++i) {
    const double a = x[size_t(i) * channels + ch] / 32768.0, b = y[size_t(i + lag) * channels + ch];
    xx += a * a;
    xy += a * b;
  }
  // The least-squares gain, so a plain change of level does not count as noise. x must not be
  // silent over the range, since its energy is the divisor.
  const double g = xy / xx;
  double err = 0;
  for (int32_t i = from; i < to; ++i) {
    const double a = g * x[size_t(i) * channels + ch] / 32768.0, b = y[size_t(i + lag) * channels + ch];
    err += (a - b) * (a - b);
  }
  return 10 * std::log10(g * g * xx / err);
}

std::vector<double> core_lowpass(const std::vector<float>& v, int32_t channels, int32_t ch, double cutoff,
                                 double rate) {
  constexpr int32_t half = 100;
  std::vector<double> h(2 * half + 1);
  const double fc = cutoff / rate;
  for (int32_t k = -half; k <= half; ++k) {
    // The sinc's limit at k = 0 is 2 * fc; the general formula would divide by zero there.
    const double sinc = k == 0 ? 2 * fc : std::sin(2 * M_PI * fc * k) / (M_PI * k);
    // A Blackman window: 1 at the centre and 0 at both ends.
    const double w = 0.42 + 0.5 * std::cos(M_PI * k / half) + 0.08 * std::cos(2 * M_PI * k / half);
    h[size_t(k + half)] = sinc * w;
  }
  const int32_t n = int32_t(v.size() / channels);
  std::vector<double> out(size_t(n), 0.0);
  for (int32_t i = 0; i < n; ++i) {
    double s = 0;
    for (int32_t k = -half; k <= half; ++k) {
      const int32_t j = i - k;
      // Samples beyond either end count as zero, so the first and last 100 outputs are not fully
      // settled.
      if (j >= 0 && j < n) s += h[size_t(k + half)] * v[size_t(j) * channels + ch];
    }
    out[size_t(i)] = s;
  }
  return out;
}

int32_t core_best_lag(const std::vector<float>& x, const std::vector<float>& y, int32_t channels, int32_t from,
                      int32_t to, int32_t lag_lo, int32_t lag_hi) {
  int32_t best = lag_lo;
  double best_value = -1e300;
  for (int32_t lag = lag_lo; lag <= lag_hi; ++lag) {
    double s = 0;
    for (int32_t i = from; i < to; ++i) s += double(x[size_t(i) * channels]) * y[size_t(i + lag) * channels];
    // On equal sums the smallest lag stays.
    if (s > best_value) {
      best_value = s;
      best = lag;
    }
  }
  return best;
}

}  // namespace mp3::test
