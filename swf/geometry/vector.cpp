/*
 * Rotation, nearness test and normalization for outline vectors; none changes its operands.
 */
#include "swf/geometry/vector.h"

#include <cmath>

SwfVector SwfVector::Rotate(double angle) const {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {x * c - y * s, x * s + y * c};
}

bool SwfVector::IsNear(const SwfVector& o, double d) const {
    return std::fabs(x - o.x) <= d && std::fabs(y - o.y) <= d;
}

SwfVector SwfVector::Normalize() const {
    const double len = std::sqrt(x * x + y * y);
    if (len == 0) {
        return *this;
    }
    return {x / len, y / len};
}
