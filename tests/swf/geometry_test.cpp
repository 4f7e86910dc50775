/*
 * Checks the arithmetic of the matrix, vector, bounds and line types on small values worked out by
 * hand. The tests share no state. Results that pass through a rotation or a square root are
 * compared with a tolerance, the others mostly exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "swf/geometry/bounds.h"
#include "swf/geometry/line_equation.h"
#include "swf/geometry/matrix.h"
#include "swf/geometry/vector.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SwfMatrix, ProductOfScaleRotationTranslationMapsRowVectors) {
    // The leftmost factor acts first. In the reverse order (1, 1) would move to (11, 21), turn to
    // (-21, 11) and scale to (-42, 33).
    const SwfMatrix m = SwfMatrix::Scale(2, 3).Multiply(SwfMatrix::Rotation(kPi / 2)).Multiply(SwfMatrix::Translation(10, 20));
    // (1, 1) scaled to (2, 3), rotated a quarter turn to (-3, 2), moved to (7, 22).
    const float x = 1 * m[0] + 1 * m[3] + m[6];
    const float y = 1 * m[1] + 1 * m[4] + m[7];
    EXPECT_NEAR(x, 7.0f, 1e-5);
    EXPECT_NEAR(y, 22.0f, 1e-5);
    EXPECT_FLOAT_EQ(m[8], 1.0f);
    const SwfMatrix abcd(1, 2, 3, 4, 5, 6);
    const float expected[9] = {1, 2, 0, 3, 4, 0, 5, 6, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(abcd[i], expected[i]) << i;
    }
    EXPECT_EQ(SwfMatrix(expected)[6], 5.0f);
}

TEST(SwfVector, Arithmetic) {
    const SwfVector a(3, 4);
    const SwfVector b(1, -1);
    EXPECT_EQ(a + b, SwfVector(4, 3));
    EXPECT_EQ(a - b, SwfVector(2, 5));
    EXPECT_EQ(-a, SwfVector(-3, -4));
    EXPECT_EQ(a * 2.0, SwfVector(6, 8));
    EXPECT_TRUE(a.Rotate(kPi / 2).IsNear(SwfVector(-4, 3), 1e-12));
    EXPECT_TRUE(a.Normalize().IsNear(SwfVector(0.6, 0.8), 1e-12));
    // A zero vector has no direction, so it comes back unchanged instead of dividing by its
    // length.
    EXPECT_EQ(SwfVector().Normalize(), SwfVector());
    EXPECT_FALSE(a.IsNear(b, 1.0));
    EXPECT_EQ(SwfBounds(0, 0, 10, 4).Centre(), SwfVector(5, 2));
}

TEST(SwfLineEquation, Intersections) {
    const SwfLineEquation diagonal(SwfVector(0, 0), SwfVector(1, 1));
    const SwfLineEquation vertical(SwfVector(2, 0), SwfVector(2, 5));
    const SwfLineEquation flat(SwfVector(0, 3), SwfVector(1, 3));
    auto p = diagonal.Intersect(vertical);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, SwfVector(2, 2));
    p = flat.Intersect(diagonal);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, SwfVector(3, 3));
    // Parallel lines give no point, and neither does a line met with itself.
    EXPECT_FALSE(vertical.Intersect(vertical).has_value());
    EXPECT_FALSE(diagonal.Intersect(SwfLineEquation(SwfVector(0, 1), SwfVector(1, 2))).has_value());
}

}  // namespace
