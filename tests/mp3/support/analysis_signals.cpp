/*
 * Builds repeatable signals for analysis: a sine with a scaled copy on the right, and noise that
 * depends only on its count, amplitude and seed.
 */
#include "tests/mp3/support/analysis_signals.h"

#include <cmath>

namespace mp3::test {

std::vector<float> analysis_sine_pairs(int32_t pairs, double f, double rate, double amplitude, double right_gain) {
  std::vector<float> v(std::size_t(pairs) * 2);
  for (int32_t n = 0; n < pairs; ++n) {
    const double x = amplitude * std::sin(2 * M_PI * f * n / rate);
    v[2 * n] = float(x);
    v[2 * n + 1] = float(right_gain * x);
  }
  return v;
}

std::vector<float> analysis_noise(int32_t count, double amplitude, uint32_t seed) {
  std::vector<float> v(static_cast<std::size_t>(count));
  uint32_t s = seed;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits give a fraction in [0, 1), stretched to [-1, 1).
    x = float(amplitude * (double(s >> 8) / double(1u << 24) * 2.0 - 1.0));
  }
  return v;
}

}  // namespace mp3::test
