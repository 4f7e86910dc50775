/*
 * Generates repeatable sines, noise, chirps and a stress sequence as interleaved floats scaled to
 * 16-bit range. The random parts draw from a small generator seeded by the caller, so equal
 * arguments give equal noise.
 */
#include "tests/mp3/support/core_signals.h"

#include <cmath>

namespace mp3::test {
namespace {

// A small linear congruential generator: the same noise on every platform.
struct Lcg {
  uint32_t state;
  double uniform() {
    // Unsigned overflow wraps modulo 2^32, which the generator relies on.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random in such a generator, and maps the other 24 to [-1,
    // 1).
    return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
  }
};

}  // namespace

std::vector<float> core_sine(int32_t frames, int32_t channels, double freq, double rate, double amp) {
  std::vector<float> v(size_t(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int32_t c = 0; c < channels; ++c) v[size_t(i) * channels + c] = float(amp * 32767 * std::sin(2 * M_PI * freq * i / rate));
  return v;
}

std::vector<float> core_noise(int32_t frames, int32_t channels, double amp, uint32_t seed) {
  Lcg g{seed};
  std::vector<float> v(size_t(frames) * channels);
  // The generator advances for every value, so the channels carry different noise.
  for (float& x : v) x = float(amp * 32767 * g.uniform());
  return v;
}

std::vector<float> core_chirp(int32_t frames, int32_t channels, double f0, double f1, double rate, double amp) {
  std::vector<float> v(size_t(frames) * channels);
  const double T = frames / rate;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    // The phase is the integral of the frequency f0 + (f1 - f0) * t / T; putting that frequency
    // straight into the sine would sweep too far.
    const double phase = 2 * M_PI * (f0 * t + 0.5 * (f1 - f0) * t * t / T);
    for (int32_t c = 0; c < channels; ++c) v[size_t(i) * channels + c] = float(amp * 32767 * std::sin(phase));
  }
  return v;
}

std::vector<float> core_adversarial(int32_t n, int32_t channels, double rate, uint32_t seed) {
  // Five segments of n frames; the first is left at zero as the silence.
  std::vector<float> v(size_t(5) * n * channels, 0.0f);
  Lcg g{seed};
  // At 44100 Hz the period is 100 samples, 50 high and 50 low. The rate must be at least 882, or
  // half a period becomes 0 and the division below fails.
  const int32_t period = int32_t(rate / 441.0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t c = 0; c < channels; ++c) {
      const size_t k = size_t(i) * channels + c;
      v[size_t(1) * n * channels + k] = (i / (period / 2)) % 2 == 0 ? 32767.0f : -32768.0f;  // square
      v[size_t(2) * n * channels + k] = c == 0 ? 32767.0f : -32768.0f;                       // DC
      v[size_t(3) * n * channels + k] = float(32767 * g.uniform());                           // noise
      v[size_t(4) * n * channels + k] = i % 1000 == 0 ? 32767.0f : (i % 1000 == 1 ? -32768.0f : 0.0f);  // clicks
    }
  return v;
}

}  // namespace mp3::test
