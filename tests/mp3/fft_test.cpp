#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "mp3/core/fft.h"
#include "tests/mp3/support/analysis_signals.h"
#include "tests/mp3/support/transform_reference.h"

namespace mp3 {
namespace {

// X[k] = sum over j of x[j] exp(sign 2 pi i jk / n) as a real transform of n interleaved pairs.
double dft_coefficient(int32_t n, int32_t out, int32_t in, int32_t sign) {
  const double angle = sign * 2 * M_PI * double(int64_t(out / 2) * (in / 2) % n) / n;
  if (out % 2 == 0) return in % 2 == 0 ? std::cos(angle) : -std::sin(angle);
  return in % 2 == 0 ? std::sin(angle) : std::cos(angle);
}

TEST(Fft, SingletonFactorisation) {
  int32_t f[kFftMaxFactors];
  ASSERT_EQ(fft_factorise(512, f), 5);
  EXPECT_EQ((std::vector<int32_t>(f, f + 5)), (std::vector<int32_t>{4, 4, 2, 4, 4}));
  ASSERT_EQ(fft_factorise(100, f), 3);
  EXPECT_EQ((std::vector<int32_t>(f, f + 3)), (std::vector<int32_t>{5, 4, 5}));
  EXPECT_EQ(fft_factorise(2 * 29, f), 0);
  EXPECT_EQ(fft_factorise(1, f), 0);
  EXPECT_EQ(fft_factorise(3 * 5 * 7, f), 3);
  EXPECT_EQ(fft_factorise(2 * 3 * 5 * 7, f), 0);  // middle product 210, above 209
}

// Lengths that take every butterfly: 2, 3, 4 and 5, the general odd one (7 to 23), square factors
// from both ends, and mixed products.
TEST(Fft, ComplexMatchesDftForEveryButterflyAndInputKind) {
  for (int32_t n : {2, 3, 4, 5, 7, 9, 11, 13, 16, 23, 25, 30, 45, 49, 64, 100, 105, 512}) {
    for (const auto& in : test::kInputCases) {
      for (int32_t sign : {-1, 1}) {
        const auto x = test::transform_input(in.kind, 2 * n, uint32_t(n));
        auto y = x;
        ASSERT_EQ(complex_fft_interleaved(y.data(), n, sign), 1) << n;
        const auto want =
            test::linear_reference(x, 2 * n, [n, sign](int32_t o, int32_t i) { return dft_coefficient(n, o, i, sign); });
        EXPECT_TRUE(test::matches_reference(y.data(), want)) << n << " " << in.name << " sign " << sign;
      }
    }
  }
}

// Two transforms in one call: back to back (total = 2 spans) and interleaved (span = 2 n, split
// arrays read with step 1).
TEST(Fft, SeveralTransformsInOneCall) {
  const int32_t n = 45;
  const auto x = test::analysis_noise(4 * n, test::kFullScale, 17);
  auto transform = [&](std::vector<float> pairs) {
    complex_fft_interleaved(pairs.data(), n, -1);
    return pairs;
  };
  const auto first = transform(std::vector<float>(x.begin(), x.begin() + 2 * n));
  const auto second = transform(std::vector<float>(x.begin() + 2 * n, x.end()));
  auto both = x;
  ASSERT_EQ(complex_fft(both.data(), both.data() + 1, 2 * n, n, n, -2), 1);
  EXPECT_EQ(std::vector<float>(both.begin(), both.begin() + 2 * n), first);
  EXPECT_EQ(std::vector<float>(both.begin() + 2 * n, both.end()), second);
  std::vector<float> re(2 * n), im(2 * n);
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t t = 0; t < 2; ++t) {  // element j of transform t
      re[2 * j + t] = x[2 * (t * n + j)];
      im[2 * j + t] = x[2 * (t * n + j) + 1];
    }
  }
  ASSERT_EQ(complex_fft(re.data(), im.data(), 2 * n, n, 2 * n, -1), 1);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(re[2 * k], first[2 * k]) << k;
    EXPECT_EQ(im[2 * k], first[2 * k + 1]) << k;
    EXPECT_EQ(re[2 * k + 1], second[2 * k]) << k;
    EXPECT_EQ(im[2 * k + 1], second[2 * k + 1]) << k;
  }
}

TEST(Fft, RefusedLengthLeavesDataUnchanged) {
  std::vector<float> x = test::analysis_noise(2 * 58, 1.0, 3), y = x;
  EXPECT_EQ(complex_fft_interleaved(y.data(), 58, -1), 0);
  EXPECT_EQ(x, y);
  y = test::analysis_noise(2 * 210, 1.0, 4);
  x = y;
  EXPECT_EQ(complex_fft_interleaved(y.data(), 210, 1), 0);
  EXPECT_EQ(x, y);
}

// real_fft's layout: element 0 = X[0], element 1 = 0, pair k = X[k] for k = 1 to n/2 - 1 except
// pair n/4, which is conj X[n/4].
TEST(Fft, RealFftMatchesDftOnEveryInputKind) {
  const int32_t n = 1024;
  for (const auto& in : test::kInputCases) {
    const auto x = test::transform_input(in.kind, n, 11);
    auto y = x;
    ASSERT_EQ(real_fft(y.data(), n), 1);
    const auto want = test::linear_reference(x, n, [n](int32_t o, int32_t j) {
      if (o == 0) return 1.0;
      if (o == 1) return 0.0;
      const int32_t k = o / 2;
      const double angle = 2 * M_PI * double(int64_t(j) * k % n) / n;
      if (o % 2 == 0) return std::cos(angle);
      return k == n / 4 ? std::sin(angle) : -std::sin(angle);
    });
    EXPECT_TRUE(test::matches_reference(y.data(), want)) << in.name;
  }
}

TEST(Fft, RealFftStatedValues) {
  const int32_t n = 1024;
  std::vector<float> ones(n, 1.0f);
  real_fft(ones.data(), n);
  EXPECT_FLOAT_EQ(ones[0], float(n));
  for (int32_t i = 1; i < n; ++i) ASSERT_NEAR(ones[i], 0.0f, 1e-3);
  std::vector<float> c(n);
  for (int32_t j = 0; j < n; ++j) c[j] = float(std::cos(2 * M_PI * 5 * j / n));
  real_fft(c.data(), n);
  EXPECT_NEAR(c[10], n / 2.0, 1e-3);
  EXPECT_NEAR(c[11], 0.0, 1e-3);
}

}  // namespace
}  // namespace mp3
