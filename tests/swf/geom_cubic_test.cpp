// Cubic-to-quadratic conversion: the worked example, the single-piece cases, the refusals and
// a sampled check that the pieces stay within the tolerance of the cubic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "swf/geometry/cubic_to_quadratic.h"
#include "swf/geometry/geometry_errors.h"
#include "swf/tags/swf_exception.h"

namespace {

// Checks how a cubic Bézier is cut into quadratic pieces, first against exact integer points and
// then by sampling. A piece holds its control point and its end but no start: the start is the
// previous piece's end, or the cubic's first point. Pieces cover equal steps of the cubic's
// parameter, which the expected values and the sampling both rely on. This helper flattens pieces
// to plain integer lists so that gtest can compare and print them.
std::vector<std::vector<int>> AsLists(const std::vector<SwfQuadPiece>& pieces) {
    std::vector<std::vector<int>> out;
    for (const auto& p : pieces) out.push_back({p.cx, p.cy, p.x, p.y});
    return out;
}

// The cubic is x = 1000t³, so cutting at fifths puts the ends at 8, 64, 216, 512 and 1000. With a
// piece's own cubic points, the control is (3·c1 + 3·c2 - start - end) / 4. The second piece has
// inner points 16 and 32, giving (48 + 96 - 8 - 64) / 4 = 18. The first gives (0 + 0 - 0 - 8) / 4
// = -2, so a control may lie outside the range of the ends.
TEST(GeomCubic, WorkedExampleGivesFivePiecesWithExactPoints) {
    const auto pieces = CubicToQuadratics({0, 0}, {0, 0}, {0, 0}, {1000, 0}, 1.0, nullptr);
    const std::vector<std::vector<int>> expected = {{-2, 0, 8, 0},    {18, 0, 64, 0},
                                                    {110, 0, 216, 0}, {322, 0, 512, 0},
                                                    {702, 0, 1000, 0}};
    EXPECT_EQ(AsLists(pieces), expected);
}

TEST(GeomCubic, ControlPointsOnTheThirdsGiveOneCurve) {
    // A straight cubic and a true quadratic raised to cubic degree both have d = 0.
    const auto line = CubicToQuadratics({0, 0}, {300, 600}, {600, 1200}, {900, 1800}, 1.0, nullptr);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(AsLists(line)[0], (std::vector<int>{450, 900, 900, 1800}));
    // Quadratic (0,0) (300,600) (600,0) as a cubic: controls at 2/3 towards the control point.
    const auto quad = CubicToQuadratics({0, 0}, {200, 400}, {400, 400}, {600, 0}, 1.0, nullptr);
    ASSERT_EQ(quad.size(), 1u);
    EXPECT_EQ(AsLists(quad)[0], (std::vector<int>{300, 600, 600, 0}));
}

// NaN compares false with everything, so a plain "tolerance <= 0" test would let it through;
// infinity passes that test too. Both are therefore listed beside zero and a negative value, and a
// coordinate of each kind is tried as well.
TEST(GeomCubic, RefusesToleranceThatIsNotPositiveAndPointsThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        SwfVector c1;
        SwfVector p3;
        double tolerance;
    } cases[] = {
        {{0, 0}, {100, 0}, 0.0},   {{0, 0}, {100, 0}, -1.0}, {{0, 0}, {100, 0}, nan},
        {{nan, 0}, {100, 0}, 1.0}, {{0, 0}, {inf, 0}, 1.0},  {{0, 0}, {100, 0}, inf},
    };
    // Its address stands for the object that asked for the conversion. The exception must hand
    // back that same pointer, so the value is never read.
    int marker = 0;
    for (const Case& c : cases) {
        try {
            CubicToQuadratics({0, 0}, c.c1, {0, 0}, c.p3, c.tolerance, &marker);
            ADD_FAILURE() << "accepted tolerance " << c.tolerance;
        } catch (const SwfException& e) {
            EXPECT_EQ(e.code, kSwfErrorInvalidGeometry);
            EXPECT_NE(e.message, nullptr);
            EXPECT_EQ(e.object, &marker);
        }
    }
}

// The distance divided by the tolerance can pass the range of a double, here 1e300 / 1e-300, so
// the count has to be limited without relying on a finite ratio.
TEST(GeomCubic, PieceCountIsBounded) {
    EXPECT_EQ(CubicPieceCount({0, 0}, {0, 0}, {0, 0}, {1e9, 0}, 1e-300), kMaxCubicPieces);
    EXPECT_EQ(CubicPieceCount({0, 0}, {0, 0}, {0, 0}, {1e300, 0}, 1e-300), kMaxCubicPieces);
    // At the cap the number of pieces no longer follows from the tolerance, but the last piece
    // must still end exactly on the cubic's end point.
    const auto pieces = CubicToQuadratics({0, 0}, {0, 0}, {0, 0}, {1e6, 0}, 1e-12, nullptr);
    EXPECT_EQ(pieces.size(), static_cast<size_t>(kMaxCubicPieces));
    EXPECT_EQ(pieces.back().x, 1000000);
}

// Evaluates the cubic directly from its Bernstein weights, independently of the conversion under
// test. The weights sum to 1, so t = 0 gives p[0] and t = 1 gives p[3].
SwfVector Cubic(const SwfVector (&p)[4], double t) {
    const double u = 1.0 - t;
    return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

TEST(GeomCubic, PiecesStayWithinToleranceOfTheCubic) {
    // Every point of a piece is rounded to whole twips, which moves the curve by at most half
    // a twip on each axis; the conversion's own error must stay within the tolerance.
    const double roundingSlack = std::sqrt(0.5);
    // A fixed seed repeats the same random sequence on each run, so a failure can be reproduced.
    std::mt19937 random(20261226);
    for (double sizePx : {1.0, 10.0, 100.0, 1000.0, 5000.0}) {
        std::uniform_real_distribution<double> coordinate(-sizePx * 20.0, sizePx * 20.0);
        for (double tolerance : {1.0, 4.0}) {
            for (int trial = 0; trial < 200; ++trial) {
                const SwfVector p[4] = {{coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)}};
                const auto pieces = CubicToQuadratics(p[0], p[1], p[2], p[3], tolerance, nullptr);
                const double n = static_cast<double>(pieces.size());
                SwfVector start = p[0];
                double worst = 0.0;
                for (size_t k = 0; k < pieces.size(); ++k) {
                    const SwfVector control(pieces[k].cx, pieces[k].cy);
                    const SwfVector end(pieces[k].x, pieces[k].y);
                    for (int s = 0; s <= 16; ++s) {
                        const double t = s / 16.0;
                        const double u = 1.0 - t;
                        const SwfVector q = start * (u * u) + control * (2 * u * t) + end * (t * t);
                        // Piece k covers the cubic's parameter from k/n to (k+1)/n. With five
                        // pieces, the middle of piece 2 is compared at 2.5 / 5 = 0.5. Comparing at
                        // equal parameters can overstate the distance between the curves but not
                        // understate it.
                        const SwfVector c = Cubic(p, (static_cast<double>(k) + t) / n);
                        worst = std::max(worst, std::hypot(q.x - c.x, q.y - c.y));
                    }
                    start = end;
                }
                ASSERT_LE(worst, tolerance + roundingSlack)
                    << "size " << sizePx << " px, " << pieces.size() << " pieces";
            }
        }
    }
}

}  // namespace
