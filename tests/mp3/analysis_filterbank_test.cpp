#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/core/tables/layer3_tables.h"
#include "tests/mp3/support/analysis_signals.h"

namespace mp3 {
namespace {

std::vector<float> window_c() {
  std::vector<float> c(512);
  for (int i = 0; i < 512; ++i) c[i] = float(tables::analysis_window_c[i]);
  return c;
}

// The standard's subband filter evaluated directly in double precision over a whole signal:
// subband m, sample t of block t, with the frequency inversion of odd subbands at odd slots.
double direct_subband(const std::vector<float>& x, const std::vector<float>& c, int block, int m) {
  double s = 0.0;
  for (int k = 0; k < 64; ++k) {
    double y = 0.0;
    for (int j = 0; j < 8; ++j) {
      const int i = k + 64 * j;               // X[i] is the sample i places before the newest
      const int n = block * 32 + 31 - i;      // index into the signal
      if (n >= 0) y += double(c[i]) * x[n];
    }
    s += std::cos((2 * m + 1) * (k - 16) * M_PI / 64) * y;
  }
  return ((m & 1) && (block & 1)) ? -s : s;
}

TEST(AnalysisFilterbank, MatchesDirectEvaluationOverTwoGranules) {
  const auto c = window_c();
  PolyphaseState state;
  polyphase_reset(&state, c.data());
  const auto noise = test::analysis_noise(1152, 20000.0, 5);
  std::vector<float> pairs(2 * 1152);
  for (int i = 0; i < 1152; ++i) pairs[2 * i] = noise[i];
  std::vector<float> rows(32 * 36, 123.0f);
  double worst = 0.0, peak = 0.0;
  for (int g = 0; g < 2; ++g) {
    polyphase_analysis(&state, pairs.data() + 2 * 576 * g, rows.data());
    for (int m = 0; m < 32; ++m) {
      for (int t = 0; t < 18; ++t) {
        const double want = direct_subband(noise, c, 18 * g + t, m);
        worst = std::max(worst, std::fabs(rows[m * 36 + 18 + t] - want));
        peak = std::max(peak, std::fabs(want));
      }
      if (g == 0) {
        for (int k = 0; k < 18; ++k) ASSERT_EQ(rows[m * 36 + k], 123.0f);  // the previous granule's place
      }
    }
  }
  EXPECT_LT(worst, 2e-6 * peak * 32) << "peak " << peak;
}

TEST(AnalysisFilterbank, ZerosGiveZeroRowsAndImpulseEntersThroughC31) {
  const auto c = window_c();
  PolyphaseState state;
  polyphase_reset(&state, c.data());
  std::vector<float> pairs(2 * 576, 0.0f), rows(32 * 36, 0.0f);
  polyphase_analysis(&state, pairs.data(), rows.data());
  for (float v : rows) ASSERT_EQ(v, 0.0f);
  pairs[0] = 1.0f;
  polyphase_reset(&state, c.data());
  polyphase_analysis(&state, pairs.data(), rows.data());
  // Block 0, subband 0: only X[31] = 1, weighted by C[31] and cos((31 - 16) pi / 64).
  EXPECT_NEAR(rows[18], c[31] * std::cos(15 * M_PI / 64), 1e-9);
}

TEST(AnalysisFilterbank, Dct32MatchesDefinition) {
  auto x = test::analysis_noise(32, 1.0, 9);
  std::vector<float> y = x;
  dct32(32, y.data());
  for (int k = 0; k < 32; ++k) {
    double s = 0.0;
    for (int n = 0; n < 32; ++n) s += x[n] * std::cos(n * (2 * k + 1) * M_PI / 64);
    EXPECT_NEAR(y[k], s, 1e-5);
  }
}

}  // namespace
}  // namespace mp3
