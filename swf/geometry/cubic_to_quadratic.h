#pragma once
#include <cstdint>
#include <vector>

#include "swf/geometry/vector.h"

// One quadratic piece of an approximated cubic, in whole twips, as QuadTo receives it.
struct SwfQuadPiece {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// However small the tolerance, a cubic never becomes more pieces than this: beyond it the
// pieces are shorter than the twip rounding of their points, so more would add bytes only.
inline constexpr int32_t kMaxCubicPieces = 1024;

// Number of quadratics that keep the cubic (p0, c1, c2, p3) within `tolerance` twips.
int32_t CubicPieceCount(const SwfVector& p0, const SwfVector& c1, const SwfVector& c2,
                        const SwfVector& p3, double tolerance);

// Approximates the cubic by quadratics, each point rounded half away from zero. A tolerance
// that is not positive, or a point that is not finite, raises SwfException (invalid geometry)
// carrying `object`.
std::vector<SwfQuadPiece> CubicToQuadratics(const SwfVector& p0, const SwfVector& c1,
                                            const SwfVector& c2, const SwfVector& p3,
                                            double tolerance, const void* object);
