/*
 * Approximates a cubic curve by a run of quadratics in whole twips. CubicToQuadratics checks its
 * input, asks CubicPieceCount for the number of equal parameter steps, cuts the cubic at those
 * steps with Polar and turns each cut into one quadratic with Piece. The cuts are taken in doubles
 * from the original points, so rounding does not build up along the run.
 */
#include "swf/geometry/cubic_to_quadratic.h"

#include <algorithm>
#include <cmath>

#include "swf/geometry/geometry_errors.h"
#include "swf/tags/number_formats.h"

namespace {

bool IsFinite(const SwfVector& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Bernstein form of the cubic: the polar value f(a, b, c) of its control points.
SwfVector Polar(const SwfVector (&p)[4], double a, double b, double c) {
    // De Casteljau with a different parameter at each level gives the blossom.
    SwfVector l1[3];
    for (int i = 0; i < 3; ++i) l1[i] = p[i] * (1.0 - a) + p[i + 1] * a;
    SwfVector l2[2];
    for (int i = 0; i < 2; ++i) l2[i] = l1[i] * (1.0 - b) + l1[i + 1] * b;
    return l2[0] * (1.0 - c) + l2[1] * c;
}

SwfQuadPiece Piece(const SwfVector& q0, const SwfVector& q1, const SwfVector& q2,
                   const SwfVector& q3) {
    // Averages the controls that the two end tangents ask for, (3 q1 - q0) / 2 and (3 q2 - q3) /
    // 2; a cubic that is really a quadratic gets its own control point back.
    const SwfVector control = (q1 + q2) * 0.75 - (q0 + q3) * 0.25;
    return {RoundHalfAway(control.x), RoundHalfAway(control.y), RoundHalfAway(q3.x),
            RoundHalfAway(q3.y)};
}

}  // namespace

int32_t CubicPieceCount(const SwfVector& p0, const SwfVector& c1, const SwfVector& c2,
                        const SwfVector& p3, double tolerance) {
    const SwfVector d = p3 - c2 * 3.0 + c1 * 3.0 - p0;
    const double m = std::max(std::fabs(d.x), std::fabs(d.y));
    // The error falls with the cube of the piece count, hence the cube root: m = 100 and a
    // tolerance of 1 give 0.25 * 7.58 = 1.9, so 2 pieces.
    const double pieces = std::floor(0.25 * std::pow(4.3549 * m / tolerance, 1.0 / 3.0)) + 1.0;
    // Compared as a double so that a huge quotient never reaches an integer conversion.
    if (!(pieces < kMaxCubicPieces)) return kMaxCubicPieces;
    return static_cast<int32_t>(pieces);
}

std::vector<SwfQuadPiece> CubicToQuadratics(const SwfVector& p0, const SwfVector& c1,
                                            const SwfVector& c2, const SwfVector& p3,
                                            double tolerance, const void* object) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
        ThrowInvalidGeometry("The curve tolerance must be a positive number.", object);
    }
    if (!IsFinite(p0) || !IsFinite(c1) || !IsFinite(c2) || !IsFinite(p3)) {
        ThrowInvalidGeometry("A curve point is not a finite number.", object);
    }
    const int32_t n = CubicPieceCount(p0, c1, c2, p3, tolerance);
    std::vector<SwfQuadPiece> pieces;
    pieces.reserve(static_cast<size_t>(n));
    if (n <= 1) {
        pieces.push_back(Piece(p0, c1, c2, p3));
        return pieces;
    }
    const SwfVector p[4] = {p0, c1, c2, p3};
    // Each step starts at the parameter where the one before ended, so no gap opens; the last t1
    // is n / n = 1, which ends the run on the rounded p3.
    for (int32_t k = 0; k < n; ++k) {
        const double t0 = static_cast<double>(k) / n;
        const double t1 = static_cast<double>(k + 1) / n;
        pieces.push_back(Piece(Polar(p, t0, t0, t0), Polar(p, t0, t0, t1), Polar(p, t0, t1, t1),
                               Polar(p, t1, t1, t1)));
    }
    return pieces;
}
