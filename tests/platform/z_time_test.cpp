// Exact time arithmetic of module Z.
#include <gtest/gtest.h>

#include "platform/tessary/mod_z.h"

namespace {

// Checks rational times, a value over a scale, against exact expected fractions. Sums and
// differences must come back in lowest terms, with zero as 0/1, and comparison goes by value
// rather than by scale. Results that do not fit and scales of zero are refused with different
// errors. Frame durations and frame counts are built on the same fractions.
TEST(ZTime, AddsSubtractsAndComparesExactly) {
  struct Case {
    Z_Time a, b, sum, difference;
    int32_t order;
  } cases[] = {
      {{1, 15}, {1, 15}, {2, 15}, {0, 1}, 0},
      {{1, 3}, {1, 6}, {1, 2}, {1, 6}, 1},
      {{-1, 2}, {1, 3}, {-1, 6}, {-5, 6}, -1},
      {{2, 4}, {1, 2}, {1, 1}, {0, 1}, 0},  // equal values under different scales
      {{1001, 30000}, {1001, 30000}, {1001, 15000}, {0, 1}, 0},
  };
  for (const Case& c : cases) {
    Z_Time r;
    ASSERT_EQ(Z_AddTime(&c.a, &c.b, &r), 0);
    EXPECT_EQ(r.value, c.sum.value);
    EXPECT_EQ(r.scale, c.sum.scale);
    ASSERT_EQ(Z_SubTime(&c.a, &c.b, &r), 0);
    EXPECT_EQ(r.value, c.difference.value);
    EXPECT_EQ(r.scale, c.difference.scale);
    // 7 is no possible order, so the call must have written the answer.
    int32_t order = 7;
    ASSERT_EQ(Z_CompareTime(&c.a, &c.b, &order), 0);
    EXPECT_EQ(order, c.order);
  }
}

TEST(ZTime, RefusesWhatItCannotHold) {
  // Both scales are prime, so their smallest common scale is the product 65537 * 65539 =
  // 4295229443, just above 4294967295.
  const Z_Time big{2147483647, 1}, one{1, 1}, zero_scale{1, 0}, prime1{1, 65537}, prime2{1, 65539};
  Z_Time r;
  EXPECT_EQ(Z_AddTime(&big, &one, &r), QX_ERR_RANGE);
  EXPECT_EQ(Z_AddTime(&one, &zero_scale, &r), QX_ERR_PARAMETER);
  EXPECT_EQ(Z_AddTime(&prime1, &prime2, &r), QX_ERR_RANGE);  // the common scale exceeds 32 bits
  int32_t order;
  EXPECT_EQ(Z_CompareTime(&zero_scale, &one, &order), QX_ERR_PARAMETER);
}

TEST(ZTime, FrameDurationsAndFrameCounts) {
  Z_Time frame;
  // The rate is 16.16 fixed point: 65536 / (15 * 65536) reduces to 1/15.
  ASSERT_EQ(Z_FrameRate2Duration(15 << 16, &frame), 0);
  EXPECT_EQ(frame.value, 1);
  EXPECT_EQ(frame.scale, 15u);
  // 1964113 is odd and shares no factor with 65536, so this fraction cannot be reduced.
  ASSERT_EQ(Z_FrameRate2Duration(1964113, &frame), 0);  // 29.97 fps as 16.16
  EXPECT_EQ(frame.value, 65536);
  EXPECT_EQ(frame.scale, 1964113u);
  EXPECT_EQ(Z_FrameRate2Duration(0, &frame), QX_ERR_PARAMETER);

  const Z_Time fifteenth{1, 15};
  // At 1/15 a frame, 1/20 is 0.75 frames and gives 0, 1 and 1, while 1/40 is 0.375 and gives 0, 1
  // and 0. A negative duration counts as no frames in each mode.
  struct Case {
    Z_Time duration;
    int32_t whole, up, nearest;
  } cases[] = {{{2, 1}, 30, 30, 30}, {{1, 20}, 0, 1, 1}, {{1, 40}, 0, 1, 0}, {{0, 1}, 0, 0, 0}, {{-1, 1}, 0, 0, 0}};
  for (const Case& c : cases) {
    int32_t n = -1;
    ASSERT_EQ(Z_CountFrames(&c.duration, &fifteenth, Z_Count_WHOLE, &n), 0);
    EXPECT_EQ(n, c.whole);
    ASSERT_EQ(Z_CountFrames(&c.duration, &fifteenth, Z_Count_UP, &n), 0);
    EXPECT_EQ(n, c.up);
    ASSERT_EQ(Z_CountFrames(&c.duration, &fifteenth, Z_Count_NEAREST, &n), 0);
    EXPECT_EQ(n, c.nearest);
  }
}

}  // namespace
