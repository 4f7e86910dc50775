#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/core/dct32.h"
#include "mp3/core/tables/layer3_tables.h"
#include "tests/mp3/support/transform_reference.h"

namespace mp3 {
namespace {

using test::kInputCases;

std::vector<float> window_c() {  // the standard's order
  std::vector<float> c(512);
  for (int i = 0; i < 512; ++i) c[i] = float(tables::analysis_window_c[i]);
  return c;
}

TEST(AnalysisFilterbank, Dct32MatchesDefinitionOnEveryInputKind) {
  for (const auto& in : kInputCases) {
    for (uint32_t seed : {9u, 10u}) {
      const auto x = test::transform_input(in.kind, 32, seed);
      auto y = x;
      dct32(32, y.data());
      const auto want = test::linear_reference(x, 32, [](int32_t k, int32_t n) {
        return std::cos(n * (2 * k + 1) * M_PI / 64);
      });
      EXPECT_TRUE(test::matches_reference(y.data(), want)) << in.name << " " << seed;
    }
  }
  std::vector<float> x(32, 5.0f);
  dct32(16, x.data());
  EXPECT_EQ(x, std::vector<float>(32, 5.0f));
}

// The standard's subband filter evaluated directly over a whole signal: output (block b, subband m)
// takes sample n as X[i], i = 32 b + 31 - n places before the block's newest, with weight
// c[i] cos((2m + 1)(i mod 64 - 16) pi / 64), negated for odd m in odd slots of a granule.
TEST(AnalysisFilterbank, MatchesDirectEvaluationOverTwoGranulesOnEveryInputKind) {
  const auto c = window_c();
  for (const auto& in : kInputCases) {
    PolyphaseState state;
    polyphase_reset(&state);
    const auto signal = test::transform_input(in.kind, 1152, 5);
    std::vector<float> pairs(2 * 1152, -1.0f);
    for (int i = 0; i < 1152; ++i) pairs[2 * i] = signal[i];
    std::vector<float> rows(32 * 36, 123.0f), got;
    for (int g = 0; g < 2; ++g) {
      polyphase_analysis(&state, pairs.data() + 2 * 576 * g, rows.data());
      for (int m = 0; m < 32; ++m) {
        for (int t = 0; t < 18; ++t) got.push_back(rows[m * 36 + 18 + t]);
        if (g == 0) {
          for (int k = 0; k < 18; ++k) ASSERT_EQ(rows[m * 36 + k], 123.0f);  // the previous granule's place
        }
      }
    }
    const auto want = test::linear_reference(signal, 1152, [&](int32_t out, int32_t n) {
      const int32_t g = out / 576, m = out % 576 / 18, t = out % 18, block = 18 * g + t;
      const int32_t i = 32 * block + 31 - n;
      if (i < 0 || i >= 512) return 0.0;
      const double w = c[i] * std::cos((2 * m + 1) * (i % 64 - 16) * M_PI / 64);
      return ((m & 1) && (t & 1)) ? -w : w;
    });
    EXPECT_TRUE(test::matches_reference(got.data(), want)) << in.name;
  }
}

TEST(AnalysisFilterbank, ZerosGiveZeroRowsAndImpulseEntersThroughC31) {
  const auto c = window_c();
  PolyphaseState state;
  polyphase_reset(&state);
  std::vector<float> pairs(2 * 576, 0.0f), rows(32 * 36, 0.0f);
  polyphase_analysis(&state, pairs.data(), rows.data());
  for (float v : rows) ASSERT_EQ(v, 0.0f);
  pairs[0] = 1.0f;
  polyphase_reset(&state);
  polyphase_analysis(&state, pairs.data(), rows.data());
  // Block 0, subband 0: only X[31] = 1, weighted by C[31] and cos((31 - 16) pi / 64).
  EXPECT_NEAR(rows[18], c[31] * std::cos(15 * M_PI / 64), 1e-9);
  // Block 1 sees it as X[63]: C[63] cos((63 - 16) pi / 64), subtracted as Y[80 - 17] from a[17].
  EXPECT_NEAR(rows[19], c[63] * std::cos(47 * M_PI / 64), 1e-9);
}

TEST(AnalysisFilterbank, WindowReorderTurnsTheRunsOfEveryBlockOf64) {
  std::vector<float> w(512);
  std::iota(w.begin(), w.end(), 0.0f);
  window_reorder(w.data());
  for (int block = 0; block < 512; block += 64) {
    for (int i = 0; i < 64; ++i) {
      const int from = (i >= 17 && i <= 31) ? 48 - i : (i >= 49) ? 112 - i : i;
      ASSERT_EQ(w[block + i], float(block + from)) << block + i;
    }
  }
  PolyphaseState state;
  polyphase_reset(&state);
  const auto c = window_c();
  EXPECT_EQ(state.window[17], c[31]);
  EXPECT_EQ(state.window[16], c[16]);
  EXPECT_EQ(state.window[64 + 63], c[64 + 49]);
  EXPECT_EQ(state.position, 0);
}

}  // namespace
}  // namespace mp3
