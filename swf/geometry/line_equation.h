#pragma once
#include <optional>

#include "swf/geometry/vector.h"

// The line through two points: y = slope x + intercept, or x = vertical x.
struct SwfLineEquation {
    double slope = 0;
    double intercept = 0;
    bool vertical = false;
    double verticalX = 0;

    SwfLineEquation(const SwfVector& p1, const SwfVector& p2);

    // The crossing point; none for two vertical lines or two lines of equal slope.
    std::optional<SwfVector> Intersect(const SwfLineEquation& other) const;
};
