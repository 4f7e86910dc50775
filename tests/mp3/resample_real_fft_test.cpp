// The FFT convolution's 1024-point real transform pair against the transform computed directly in
// double precision, for random, impulse, full-scale and silent inputs: the packed spectrum of the
// forward transform, the inverse of a packed spectrum, and the round trip, each within 1e-5 of the
// transform's full scale (1024 times the input's).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "mp3/resample/real_fft.h"

namespace mp3 {
namespace {

constexpr int32_t kN = kRealFftSize;
constexpr double kTolerance = 1e-5 * kN;  // of an input whose full scale is 1

using Spectrum = std::vector<std::complex<double>>;  // bins 0 .. 512

Spectrum direct_dft(const std::vector<float>& x) {
  Spectrum s(kN / 2 + 1);
  for (int32_t k = 0; k <= kN / 2; ++k) {
    for (int32_t n = 0; n < kN; ++n) {
      const double angle = -2.0 * M_PI * double((int64_t{k} * n) % kN) / kN;
      s[size_t(k)] += double(x[size_t(n)]) * std::polar(1.0, angle);
    }
  }
  return s;
}

// Bins 1 .. 511 from the packed layout: X_0 at 0, X_512 at 1, Re X_k and -Im X_k where
// `real_fft_bin_positions` puts them.
Spectrum unpack(const std::vector<float>& packed) {
  Spectrum s(kN / 2 + 1);
  s[0] = packed[0];
  s[kN / 2] = packed[1];
  for (int32_t k = 1; k < kN / 2; ++k) {
    int32_t re = 0, im = 0;
    real_fft_bin_positions(k, re, im);
    s[size_t(k)] = {packed[size_t(re)], -packed[size_t(im)]};
  }
  return s;
}

struct Input {
  std::string name;
  std::vector<float> samples;
};

std::vector<Input> inputs() {
  std::vector<Input> v;
  std::mt19937 rng(1024);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(kN);
  for (float& s : x) s = uniform(rng);
  v.push_back({"random", x});
  for (const int32_t at : {0, 1, 511, 1023}) {
    x.assign(kN, 0.0f);
    x[size_t(at)] = 1.0f;
    v.push_back({"impulse at " + std::to_string(at), x});
  }
  x.assign(kN, 1.0f);
  v.push_back({"full-scale constant", x});
  for (int32_t n = 0; n < kN; ++n) x[size_t(n)] = n % 2 == 0 ? 1.0f : -1.0f;
  v.push_back({"full-scale alternation", x});
  for (int32_t n = 0; n < kN; ++n) x[size_t(n)] = (n / 37) % 2 == 0 ? 1.0f : -1.0f;
  v.push_back({"full-scale square", x});
  v.push_back({"silence", std::vector<float>(kN, 0.0f)});
  return v;
}

TEST(RealFft, ForwardEqualsTheDirectTransform) {
  for (const Input& in : inputs()) {
    std::vector<float> packed = in.samples;
    real_fft_forward(packed.data());
    const Spectrum got = unpack(packed), want = direct_dft(in.samples);
    double worst = 0.0;
    for (size_t k = 0; k < got.size(); ++k) worst = std::max(worst, std::abs(got[k] - want[k]));
    EXPECT_LE(worst, kTolerance) << in.name;
    if (in.name == "silence") {
      for (const float v : packed) EXPECT_EQ(v, 0.0f);
    }
  }
}

TEST(RealFft, InverseEqualsTheDirectSumAndUndoesTheForward) {
  for (const Input& in : inputs()) {
    std::vector<float> x = in.samples;
    real_fft_forward(x.data());
    real_fft_inverse(x.data());
    double worst = 0.0;
    for (int32_t n = 0; n < kN; ++n) {
      worst = std::max(worst, std::abs(double(x[size_t(n)]) - kN * in.samples[size_t(n)]));
    }
    EXPECT_LE(worst, kTolerance) << in.name;
  }
  // A packed spectrum of random values, transformed back and summed directly:
  // x_n = X_0 + (-1)^n X_512 + 2 sum over k of Re(X_k e^(2 pi i k n / 1024)).
  std::mt19937 rng(512);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> packed(kN);
  for (float& v : packed) v = uniform(rng);
  const Spectrum s = unpack(packed);
  real_fft_inverse(packed.data());
  double worst = 0.0;
  for (int32_t n = 0; n < kN; ++n) {
    double sum = s[0].real() + (n % 2 == 0 ? 1.0 : -1.0) * s[kN / 2].real();
    for (int32_t k = 1; k < kN / 2; ++k) {
      sum += 2.0 * (s[size_t(k)] * std::polar(1.0, 2.0 * M_PI * double((int64_t{k} * n) % kN) / kN)).real();
    }
    worst = std::max(worst, std::abs(double(packed[size_t(n)]) - sum));
  }
  EXPECT_LE(worst, kTolerance);
}

}  // namespace
}  // namespace mp3
