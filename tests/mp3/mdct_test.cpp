/*
 * Checks the MDCT routines against direct sums worked out in double precision from the textbook
 * formulas. Most tests describe a transform as a coefficient for one output and one input index;
 * test::linear_reference turns that into expected values, and test::matches_reference compares
 * them with the routine's output. The rest pin hand-derived values, exact agreement between
 * routines that share a result, and the identity of forward, inverse and overlap-add. The 32
 * subbands lie one after another, 36 entries each on input and 18 lines each on output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mp3/core/analysis_filterbank.h"
#include "mp3/core/mdct.h"
#include "tests/mp3/support/analysis_signals.h"
#include "tests/mp3/support/transform_reference.h"

namespace mp3 {
namespace {

// Callers keep k within the block: 0 to 35 for types 0, 1 and 3, 0 to 11 for type 2. Types 1 and 3
// mirror each other, so k = 24 in type 1 and k = 11 in type 3 both give sin(97.5 degrees), about
// 0.991.
double window_value(int bt, int k) {  // the standard's windows, computed here on their own
  const double normal = std::sin(M_PI / 36 * (k + 0.5));
  switch (bt) {
    case 0: return normal;
    case 1: return k < 18 ? normal : k < 24 ? 1 : k < 30 ? std::sin(M_PI / 12 * (k - 18 + 0.5)) : 0;
    case 3: return k < 6 ? 0 : k < 12 ? std::sin(M_PI / 12 * (k - 6 + 0.5)) : k < 18 ? 1 : normal;
    default: return k < 12 ? std::sin(M_PI / 12 * (k + 0.5)) : 0;
  }
}

// The DFT of n interleaved complex values as a real transform of the 2n floats.
double dft_coefficient(int32_t n, int32_t out, int32_t in, int32_t sign) {
  // Reducing the index product modulo n keeps the angle within one turn and so precise. For n = 9,
  // out = 10, in = 8 the complex indices are 5 and 4, and 20 % 9 = 2 gives 4 pi / 9 times the
  // sign.
  const double angle = sign * 2 * M_PI * double((out / 2) * (in / 2) % n) / n;
  const bool out_re = out % 2 == 0, in_re = in % 2 == 0;
  // Complex multiplication by e^(j angle) written as a real 2 by 2 block: re = cos re - sin im, im
  // = sin re + cos im.
  if (out_re) return in_re ? std::cos(angle) : -std::sin(angle);
  return in_re ? std::sin(angle) : std::cos(angle);
}

TEST(Mdct, Dft3AndDft9MatchTheDftOnEveryInputKind) {
  for (const auto& in : test::kInputCases) {
    for (int32_t n : {3, 9}) {
      // The DFTs work in place, so x is kept unchanged for the reference.
      const auto x = test::transform_input(in.kind, 2 * n, uint32_t(n));
      auto y = x;
      (n == 3 ? dft3 : dft9)(y.data());
      const auto want = test::linear_reference(x, 2 * n, [n](int32_t o, int32_t i) { return dft_coefficient(n, o, i, -1); });
      EXPECT_TRUE(test::matches_reference(y.data(), want)) << in.name << " " << n;
    }
  }
}

TEST(Mdct, CoreIsTheScaledDctIvOnEveryInputKind) {
  for (const auto& in : test::kInputCases) {
    const auto u = test::transform_input(in.kind, 18, 4);
    std::vector<float> lines(18);
    mdct36_core(u.data(), lines.data());
    const auto want = test::linear_reference(u, 18, [](int32_t i, int32_t n) {
      return std::cos(M_PI / 72 * (2 * n + 1) * (2 * i + 1)) / 9;
    });
    EXPECT_TRUE(test::matches_reference(lines.data(), want)) << in.name;
  }
}

TEST(Mdct, LongMatchesFormulaForEveryLongTypeAndInputKind) {
  for (const auto& in : test::kInputCases) {
    const auto rows = test::transform_input(in.kind, 32 * 36, 21);
    std::vector<float> lines(576);
    for (int bt : {0, 1, 3}) {
      mdct_long(rows.data(), lines.data(), bt);
      const auto want = test::linear_reference(rows, 576, [bt](int32_t line, int32_t at) {
        const int32_t sb = line / 18, i = line % 18, k = at - 36 * sb;
        if (k < 0 || k >= 36) return 0.0;
        return window_value(bt, k) * std::cos(M_PI / 72 * (2 * k + 1 + 18) * (2 * i + 1)) / 9;
      });
      EXPECT_TRUE(test::matches_reference(lines.data(), want)) << in.name << " block type " << bt;
      // The single-block routine must give exactly the lines mdct_long gives for subband 7, not
      // merely close ones, so a change in the order of float operations in just one of them can
      // fail here.
      std::vector<float> one(18);
      mdct36(rows.data() + 36 * 7, mdct_window(bt), one.data());
      EXPECT_EQ(one, std::vector<float>(lines.begin() + 18 * 7, lines.begin() + 18 * 8));
    }
  }
}

TEST(Mdct, ShortAndMdstMatchFormulaOnEveryInputKind) {
  for (const auto& in : test::kInputCases) {
    const auto rows = test::transform_input(in.kind, 32 * 36, 22);
    for (int w = 0; w < 3; ++w) {
      // The first 192 values are the cosine lines, 6 per subband, and the last 192 the sine lines
      // in the same layout.
      std::vector<float> out(384), plain(192);
      mdct_short_with_mdst(rows.data(), out.data(), w);
      mdct_short(rows.data(), plain.data(), w);
      const auto want = test::linear_reference(rows, 384, [w](int32_t line, int32_t at) {
        const bool sine = line >= 192;
        // Window w reads 12 entries of the row from 6 + 6w on: 6 to 17, 12 to 23 and 18 to 29.
        // Entries 0 to 5 and 30 to 35 belong to no short window.
        const int32_t sb = line % 192 / 6, i = line % 6, k = at - 36 * sb - 6 - 6 * w;
        if (k < 0 || k >= 12) return 0.0;
        const double angle = M_PI / 24 * (2 * k + 1 + 6) * (2 * i + 1);
        return window_value(2, k) * (sine ? -std::sin(angle) : std::cos(angle)) / 3;
      });
      EXPECT_TRUE(test::matches_reference(out.data(), want)) << in.name << " window " << w;
      EXPECT_EQ(plain, std::vector<float>(out.begin(), out.begin() + 192));
    }
  }
}

TEST(Mdct, StatedValuesAndUntouchedCases) {
  std::vector<float> rows(32 * 36, 0.0f), lines(576, 7.0f);
  for (int k = 0; k < 36; ++k) rows[k] = 1.0f;
  mdct_long(rows.data(), lines.data(), 0);
  // With the angle t = pi/36 (k + 0.5), each term is sin t cos(t + pi/4) = (sin(2t + pi/4) -
  // sin(pi/4)) / 2. The first part sums to zero over 36 entries, leaving -36 * 0.7071 / 2 / 9 =
  // -1.4142. For higher lines both parts run through whole periods and vanish.
  EXPECT_NEAR(lines[0], -std::sqrt(2.0), 1e-5);
  for (int i = 1; i < 576; ++i) ASSERT_NEAR(lines[i], 0.0f, 1e-5);
  // Block type 2 is not a long type: mdct_long must return without writing the output.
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
    // The shift comes before the new samples are written, as it makes the previous block's second
    // half the first half of this one. Written first, the new samples would be moved away.
    mdct_overlap_shift(rows.data());
    for (int t = 0; t < 18; ++t) rows[18 + t] = signal[18 * g + t];
    mdct_long(rows.data(), lines.data(), 0);
    for (int k = 0; k < 36; ++k) {
      double s = 0.0;
      // No further factor is needed: the 18 by 18 cosine matrix squared is 9 times the identity,
      // which the forward transform's 1/9 cancels.
      for (int i = 0; i < 18; ++i) s += lines[i] * std::cos(M_PI / 72 * (2 * k + 1 + 18) * (2 * i + 1));
      out[18 * g + k] += window_value(0, k) * s;  // block g covers samples 18(g-1) .. 18g+17
    }
  }
  // The output runs 18 samples behind the input. Each n checked lies in two blocks, n = 40 in
  // blocks 1 and 2, and only their sum cancels the aliasing.
  for (int n = 18; n < 18 * 5; ++n) ASSERT_NEAR(out[n], signal[n - 18], 1e-2) << n;
}

TEST(Mdct, AliasReductionButterflies) {
  std::vector<float> x(576, 0.0f);
  x[17] = 1.0f;  // a = line 17 of subband 0, b = line 18 (i = 0)
  alias_reduce(x.data());
  // The pair is rotated, so its energy stays: 1/d = 0.8575 and 0.6/d = 0.5145, whose squares add
  // up to 1.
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
