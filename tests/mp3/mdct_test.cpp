#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/core/mdct.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

double window_value(int bt, int k) {  // the standard's windows, computed here on their own
  const double normal = std::sin(M_PI / 36 * (k + 0.5));
  switch (bt) {
    case 0: return normal;
    case 1: return k < 18 ? normal : k < 24 ? 1 : k < 30 ? std::sin(M_PI / 12 * (k - 18 + 0.5)) : 0;
    case 3: return k < 6 ? 0 : k < 12 ? std::sin(M_PI / 12 * (k - 6 + 0.5)) : k < 18 ? 1 : normal;
    default: return k < 12 ? std::sin(M_PI / 12 * (k + 0.5)) : 0;
  }
}

TEST(Mdct, LongMatchesFormulaForEveryLongType) {
  const auto rows = test::analysis_noise(32 * 36, 1000.0, 21);
  std::vector<float> lines(576);
  for (int bt : {0, 1, 3}) {
    mdct_long(rows.data(), lines.data(), bt);
    for (int sb = 0; sb < 32; sb += 5)
      for (int i = 0; i < 18; ++i) {
        double s = 0.0;
        for (int k = 0; k < 36; ++k)
          s += rows[sb * 36 + k] * window_value(bt, k) * std::cos(M_PI / 72 * (2 * k + 1 + 18) * (2 * i + 1));
        ASSERT_NEAR(lines[18 * sb + i], s / 9, 2e-3) << bt;
      }
  }
}

TEST(Mdct, ShortAndMdstMatchFormula) {
  const auto rows = test::analysis_noise(32 * 36, 1000.0, 22);
  std::vector<float> out(384);
  for (int w = 0; w < 3; ++w) {
    mdct_short_with_mdst(rows.data(), out.data(), w);
    for (int sb = 0; sb < 32; sb += 7)
      for (int i = 0; i < 6; ++i) {
        double c = 0, s = 0;
        for (int k = 0; k < 12; ++k) {
          const double z = rows[sb * 36 + 6 + 6 * w + k] * window_value(2, k);
          c += z * std::cos(M_PI / 24 * (2 * k + 1 + 6) * (2 * i + 1));
          s += z * std::sin(M_PI / 24 * (2 * k + 1 + 6) * (2 * i + 1));
        }
        ASSERT_NEAR(out[6 * sb + i], c / 3, 1e-3);
        ASSERT_NEAR(out[192 + 6 * sb + i], -s / 3, 1e-3);
      }
  }
}

TEST(Mdct, StatedValuesAndUntouchedCases) {
  std::vector<float> rows(32 * 36, 0.0f), lines(576, 7.0f);
  for (int k = 0; k < 36; ++k) rows[k] = 1.0f;
  mdct_long(rows.data(), lines.data(), 0);
  EXPECT_NEAR(lines[0], -std::sqrt(2.0), 1e-5);
  for (int i = 1; i < 576; ++i) ASSERT_NEAR(lines[i], 0.0f, 1e-5);
  std::vector<float> keep(576, 7.0f);
  mdct_long(rows.data(), keep.data(), 2);
  for (float v : keep) ASSERT_EQ(v, 7.0f);
  // A start block ignores entries 30 to 35.
  auto r2 = rows;
  for (int k = 30; k < 36; ++k) r2[k] = 99.0f;
  std::vector<float> a(576), b(576);
  mdct_long(rows.data(), a.data(), 1);
  mdct_long(r2.data(), b.data(), 1);
  EXPECT_EQ(a, b);
}

// Inverse of the long MDCT with the same window, scaled so that forward then inverse with overlap-
// add gives back the subband samples: x_k = w_k sum_i X_i cos(pi/72 (2k + 1 + 18)(2i + 1)).
TEST(Mdct, ForwardInverseOverlapAddIsIdentity) {
  const auto signal = test::analysis_noise(18 * 6, 1000.0, 31);
  std::vector<float> rows(32 * 36, 0.0f), lines(576);
  std::vector<double> out(18 * 7, 0.0);
  for (int g = 0; g < 6; ++g) {
    mdct_overlap_shift(rows.data());
    for (int t = 0; t < 18; ++t) rows[18 + t] = signal[18 * g + t];
    mdct_long(rows.data(), lines.data(), 0);
    for (int k = 0; k < 36; ++k) {
      double s = 0.0;
      for (int i = 0; i < 18; ++i) s += lines[i] * std::cos(M_PI / 72 * (2 * k + 1 + 18) * (2 * i + 1));
      out[18 * g + k] += window_value(0, k) * s;  // block g covers samples 18(g-1) .. 18g+17
    }
  }
  for (int n = 18; n < 18 * 5; ++n) ASSERT_NEAR(out[n], signal[n - 18], 1e-2) << n;
}

TEST(Mdct, AliasReductionButterflies) {
  std::vector<float> x(576, 0.0f);
  x[17] = 1.0f;  // a = line 17 of subband 0, b = line 18 (i = 0)
  alias_reduce(x.data());
  const double c = -0.6, d = std::sqrt(1 + c * c);
  EXPECT_NEAR(x[17], 1 / d, 1e-6);
  EXPECT_NEAR(x[18], -c / d, 1e-6);
  std::vector<float> y(576, 0.0f);
  for (int i = 0; i < 8; ++i) y[18 * 5 + i] = 0;  // lines away from any border pair stay
  y[9] = 3.0f;
  alias_reduce(y.data());
  EXPECT_EQ(y[9], 3.0f);
}

}  // namespace
}  // namespace mp3
