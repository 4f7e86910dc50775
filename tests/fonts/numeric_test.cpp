// The numeric helpers: 16.16 conversions and rounding, matrices, processor features, decimal
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fonts/numeric/cpu_features.h"
#include "fonts/numeric/decimal_text.h"
#include "fonts/numeric/fixed_matrix.h"
#include "fonts/numeric/fixed_saturate.h"
#include "fonts/numeric/fp_mode_guard.h"

namespace {

// Checks the number helpers one group at a time, mostly by comparing exact values: conversions
// between float and 16.16, 2D affine matrices, processor feature bits and short decimal texts. The
// conversions treat awkward input differently, since some refuse it, some clamp it and one turns
// NaN into 0. RoundFloatToInt32 is called only while an FPModeGuard is alive, and the control word
// is compared once the guard is gone.
TEST(FixedConversions, MatrixFromFloatRoundsAndRefusesOutOfRange) {
  const float m[6] = {1, 0, 0, 1, 0.5f, -0.25f};
  int32_t out[6] = {};
  ASSERT_TRUE(FixedMatrixFromFloat(m, out));
  const int32_t expected[6] = {65536, 0, 0, 65536, 32768, -16384};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]);
  // In 16.16, 32768 would be 2147483648, one more than an int32_t holds. The negative limit would
  // fit but is refused as well, which keeps the range symmetric.
  for (float bad : {32768.0f, -32768.0f, std::numeric_limits<float>::quiet_NaN()}) {
    float b[6] = {1, 0, 0, 1, 0, bad};
    int32_t untouched[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(FixedMatrixFromFloat(b, untouched));
    EXPECT_EQ(untouched[5], 7);
  }
  float back[6];
  FloatMatrixFromFixed(expected, back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], m[i]);
}

TEST(FixedConversions, RoundingInsideTheGuardRoundsHalvesUpAndSaturates) {
  const uint16_t before = ReadX87ControlWord();
  {
    FPModeGuard guard(4, true, false);
    EXPECT_EQ(RoundFloatToInt32(2.5f), 3);
    EXPECT_EQ(RoundFloatToInt32(-2.5f), -2);
    EXPECT_EQ(RoundFloatToInt32(-0.75f), -1);
    EXPECT_EQ(RoundFloatToInt32(3e9f), 2147483647);
    EXPECT_EQ(RoundFloatToInt32(-3e9f), -2147483647);
    // Even the lowest int32_t, which a float holds exactly, comes back as -2147483647, the same
    // limit as for -3e9.
    EXPECT_EQ(RoundFloatToInt32(-2147483648.0f), -2147483647);
  }
  EXPECT_EQ(ReadX87ControlWord(), before);
}

TEST(FixedConversions, FixedFromFloatRoundsAwayFromZeroAndClamps) {
  struct {
    float in;
    int32_t out;
  } cases[] = {{1.5f, 98304},
               {-1.5f, -98304},
               {40000.0f, 0x7FFF0000},
               {-40000.0f, static_cast<int32_t>(0x80010000u)},
               {std::numeric_limits<float>::quiet_NaN(), 0x7FFF0000},
               {1.0f / 131072.0f, 1}};
  // The last case is half of the smallest step, 1/65536, and rounds up to 1. Clamping stops at the
  // whole numbers 32767 and -32767, and NaN takes the upper limit.
  for (const auto& c : cases) EXPECT_EQ(FixedFromFloat(c.in), c.out) << c.in;
}

TEST(FixedConversions, TruncationSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(FixedTruncFromFloat(-0.5f), -32768);
  EXPECT_EQ(FixedTruncFromFloat(1.00001f), 65536);
  EXPECT_EQ(FixedTruncFromFloat(-0.3f), -19660);
  EXPECT_EQ(FixedTruncFromFloat(1e9f), 2147483647);
  EXPECT_EQ(FixedTruncFromFloat(-std::numeric_limits<float>::infinity()), -2147483647);
  EXPECT_EQ(FixedTruncFromFloat(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(SaturatingAdd(2147483000, 1000), 2147483647);
}

TEST(Matrices, InvertConcatAndTransform) {
  float m[6] = {2, 0, 0, 2, 4, 6};
  InvertMatrix(m);
  // With the scale inverted to 0.5, the offset becomes -4 * 0.5 and -6 * 0.5.
  const float inverse[6] = {0.5f, 0, 0, 0.5f, -2, -3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m[i], inverse[i]);
  // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and the matrix stays as it was.
  float singular[6] = {1, 2, 2, 4, 5, 6};
  InvertMatrix(singular);
  EXPECT_EQ(singular[1], 2);
  EXPECT_EQ(singular[4], 5);
  // m followed by its inverse is the identity, also computed in place.
  float a[6] = {2, 0, 0, 2, 4, 6};
  ConcatMatrixInPlace(a, inverse);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], identity[i]);
  // A rotation by 90 degrees then a translation.
  const float rotate[6] = {0, 1, -1, 0, 0, 0}, move[6] = {1, 0, 0, 1, 10, 20};
  float both[6];
  ConcatMatrix(rotate, move, both);
  float p[2] = {1, 2};
  TransformPoint(both, p);
  EXPECT_EQ(p[0], 8);  // (1, 2) rotated is (-2, 1)
  EXPECT_EQ(p[1], 21);
  float v[2] = {1, 2};
  TransformVector(both, v);
  EXPECT_EQ(v[0], -2);
  EXPECT_EQ(v[1], 1);
  int32_t fp[2] = {65536, 2 * 65536};
  // The new y is the return value and the new x is left in the point.
  EXPECT_EQ(TransformFixedPoint(both, fp), 21 * 65536);
  EXPECT_EQ(fp[0], 8 * 65536);
  float r[4] = {0, 0, 1, 2};
  // The corners (0, 0) and (1, 2) land on (0, 0) and (-2, 1), so the result has to be put back in
  // minimum, maximum order.
  TransformRect(rotate, r);
  EXPECT_EQ(r[0], -2);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], 1);
  const float half[6] = {0.5f, 0, 0, 0.5f, 0.25f, 0};
  int32_t ir[4] = {-3, 0, 3, 3};
  TransformIntRectBounds(half, ir);
  EXPECT_EQ(ir[0], -2);  // -1.25 down
  EXPECT_EQ(ir[1], 0);
  EXPECT_EQ(ir[2], 2);  // 1.75 out
  EXPECT_EQ(ir[3], 2);  // 1.5 out
}

TEST(CPUFeatureProbe, DecodesIntelAndAMDOnly) {
  CPUIDLeaves intel{0x80000008u, "GenuineIntel", (1u << 23) | (1u << 25) | (1u << 26), 1u,
                    1u << 31};
  CPUFeatures f = DecodeCPUFeatures(intel, kCPUArchitectureAMD64);
  EXPECT_TRUE(f.mmx && f.sse && f.sse2 && f.sse3);
  EXPECT_FALSE(f.amd3DNow);
  EXPECT_EQ(f.architecture, kCPUArchitectureAMD64);
  CPUIDLeaves amd = intel;
  std::strcpy(amd.vendor, "AuthenticAMD");
  EXPECT_TRUE(DecodeCPUFeatures(amd, 0).amd3DNow);
  CPUIDLeaves other = intel;
  std::strcpy(other.vendor, "SomeoneElse!");
  EXPECT_FALSE(DecodeCPUFeatures(other, 0).sse);
  CPUIDLeaves old = intel;
  // Without extended leaves beyond the first the decoder reports no SSE, although the basic bits
  // are still set.
  old.maxExtendedLeaf = 0x80000000u;
  EXPECT_FALSE(DecodeCPUFeatures(old, 0).sse);
  // x86-64 always has SSE2.
  EXPECT_TRUE(ProcessCPUFeatures().sse2);
}

TEST(DecimalText, FourteenDigitTexts) {
  struct {
    double v;
    const char* text;
  } cases[] = {{1, "1"},         {0.5, ".5"},      {1000, "1e3"},        {1200, "1200"},
               {4096, "4096"},   {1.5e7, "1.5e7"}, {0.001, ".001"},      {0.0001, "1e-4"},
               {0.00012, ".00012"}, {-2.5, "-2.5"}, {0.0, "0"},         {-0.0, "0"},
               {1.0 / 3, ".33333333333333"},       {99999999999999.5, "1e14"},
               {1e-300, "1e-300"}, {123.456, "123.456"}};
  // The shorter form wins and a tie stays plain: 1000 becomes 1e3, but .001 is as long as 1e-3 and
  // is kept.
  for (const auto& c : cases) {
    char buffer[40];
    const int32_t n = FormatDoubleDecimal(buffer, c.v);
    EXPECT_STREQ(buffer, c.text) << c.v;
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text)));
  }
  char buffer[40];
  DoubleToDecimal(buffer, std::numeric_limits<double>::infinity(), 14);
  EXPECT_STREQ(buffer, "#1.INF");
  DoubleToDecimal(buffer, -std::numeric_limits<double>::infinity(), 14);
  EXPECT_STREQ(buffer, "#-1.INF");
  DoubleToDecimal(buffer, std::nan(""), 14);
  EXPECT_STREQ(buffer, "1.#NAN");
  // Widened to double, 0.1f is about 0.10000000149, so the float version must stop at fewer digits
  // than fourteen.
  FormatFloatDecimal(buffer, 0.1f);
  EXPECT_STREQ(buffer, ".1");
}

TEST(DecimalText, PowIntBySquaring) {
  EXPECT_EQ(PowInt(2, 10), 1024);
  EXPECT_EQ(PowInt(2, -2), 0.25);
  EXPECT_EQ(PowInt(10, 0), 1);
  // The lowest int32_t has no positive counterpart, so the exponent cannot simply be negated in 32
  // bits.
  EXPECT_EQ(PowInt(1, std::numeric_limits<int32_t>::min()), 1);
}

}  // namespace
