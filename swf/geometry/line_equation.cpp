/*
 * Builds a line from two points and finds where two lines cross; vertical lines are kept apart
 * because their slope would divide by zero.
 */
#include "swf/geometry/line_equation.h"

SwfLineEquation::SwfLineEquation(const SwfVector& p1, const SwfVector& p2) {
    if (p1.x == p2.x) {
        vertical = true;
        verticalX = p1.x;
    } else {
        slope = (p2.y - p1.y) / (p2.x - p1.x);
        intercept = p1.y - slope * p1.x;
    }
}

std::optional<SwfVector> SwfLineEquation::Intersect(const SwfLineEquation& o) const {
    if (vertical && o.vertical) {
        return std::nullopt;
    }
    if (!vertical && !o.vertical && slope == o.slope) {
        return std::nullopt;
    }
    if (vertical) {
        return SwfVector(verticalX, o.slope * verticalX + o.intercept);
    }
    if (o.vertical) {
        return SwfVector(o.verticalX, slope * o.verticalX + intercept);
    }
    // Equal slopes have returned above. Lines y = x and y = 4 - x give x = 4 / 2 = 2.
    const double x = (o.intercept - intercept) / (slope - o.slope);
    return SwfVector(x, slope * x + intercept);
}
