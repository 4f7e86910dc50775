#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "mp3/core/fft.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

TEST(Fft, SingletonFactorisation) {
  int32_t f[kFftMaxFactors];
  ASSERT_EQ(fft_factorise(512, f), 5);
  EXPECT_EQ((std::vector<int32_t>(f, f + 5)), (std::vector<int32_t>{4, 4, 2, 4, 4}));
  EXPECT_EQ(fft_factorise(2 * 29, f), 0);
  EXPECT_EQ(fft_factorise(1, f), 0);
  EXPECT_EQ(fft_factorise(3 * 5 * 7, f), 3);
  EXPECT_EQ(fft_factorise(2 * 3 * 5 * 7, f), 0);  // middle product 210, above 209
}

TEST(Fft, ComplexMatchesDirectDftForMixedLengths) {
  for (int32_t n : {2, 3, 5, 12, 30, 45, 64, 100, 512}) {
    for (int32_t sign : {-1, 1}) {
      const auto x = test::analysis_noise(2 * n, 1.0, uint32_t(n));
      std::vector<float> y = x;
      ASSERT_EQ(complex_fft_interleaved(y.data(), n, sign), 1);
      for (int32_t k = 0; k < n; ++k) {
        std::complex<double> s = 0;
        for (int32_t j = 0; j < n; ++j)
          s += std::complex<double>(x[2 * j], x[2 * j + 1]) * std::polar(1.0, sign * 2 * M_PI * j * k / n);
        ASSERT_NEAR(y[2 * k], s.real(), 1e-4 * std::sqrt(n)) << n << " " << k;
        ASSERT_NEAR(y[2 * k + 1], s.imag(), 1e-4 * std::sqrt(n)) << n << " " << k;
      }
    }
  }
}

TEST(Fft, RefusedLengthLeavesDataUnchanged) {
  std::vector<float> x = test::analysis_noise(2 * 58, 1.0, 3), y = x;
  EXPECT_EQ(complex_fft_interleaved(y.data(), 58, -1), 0);
  EXPECT_EQ(x, y);
}

TEST(Fft, RealFftLayout) {
  const int32_t n = 1024;
  const auto x = test::analysis_noise(n, 1.0, 11);
  std::vector<float> y = x;
  real_fft(y.data(), n);
  EXPECT_EQ(y[1], 0.0f);
  for (int32_t k = 0; k < n / 2; k += 37) {
    std::complex<double> s = 0;
    for (int32_t j = 0; j < n; ++j) s += double(x[j]) * std::polar(1.0, -2 * M_PI * j * k / n);
    if (k == 0) {
      EXPECT_NEAR(y[0], s.real(), 1e-3);
      continue;
    }
    EXPECT_NEAR(y[2 * k], s.real(), 1e-3) << k;
    EXPECT_NEAR(y[2 * k + 1], s.imag(), 1e-3) << k;
  }
  std::vector<float> ones(n, 1.0f);
  real_fft(ones.data(), n);
  EXPECT_FLOAT_EQ(ones[0], float(n));
  for (int32_t i = 2; i < n; ++i) ASSERT_NEAR(ones[i], 0.0f, 1e-3);
  std::vector<float> c(n);
  for (int32_t j = 0; j < n; ++j) c[j] = float(std::cos(2 * M_PI * 5 * j / n));
  real_fft(c.data(), n);
  EXPECT_NEAR(c[10], n / 2.0, 1e-3);
  EXPECT_NEAR(c[11], 0.0, 1e-3);
}

}  // namespace
}  // namespace mp3
